// A link of a circular singly linked ring. Objects that share one buffer by
// shallow copying (strings, string arrays) derive from it: the ring tells the
// last holder that it is the last, so the buffer is freed exactly once.
#pragma once

class clist {
 protected:
  clist* next;  // the next member; a lone member points to itself

 public:
  // A ring of one.
  clist() : next(this) {}
  // Joins the source's ring directly after the source. The source is changed
  // although it is passed as a constant, as a copy constructor must take it.
  clist(const clist& t) : next(t.next) { const_cast<clist&>(t).next = this; }
  // Leaves the ring: the predecessor is linked to the successor.
  ~clist();

  // Ring membership never changes by assignment; holders assign their data.
  clist& operator=(const clist&) = delete;

  // The member whose successor is this one; a lone member returns itself.
  clist* prev() const;
  // The number of members, this one included, or -1 as soon as the count
  // would exceed max. A lone member gives 1.
  int length(const int& max) const;
  // Whether this is the only member of its ring.
  bool alone() const { return next == this; }
};
