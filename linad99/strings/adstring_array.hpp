// A vector of strings with any integer bounds, for lists of names and labels.
// Like adstring, its shallow copies form a ring (clist) and share one table of
// elements and one shape record; appending or reallocating gives the whole
// ring a new table, and the last member of the ring frees the elements.
#pragma once

#include <fstream>
#include <iosfwd>

#include "containers/vector_shape.hpp"
#include "strings/adstring.hpp"
#include "strings/clist.hpp"

class cifstream;

class adstring_array : public clist {
  // The bounds; its ncopies is 0 and unused, as the ring records sharing.
  // Null (with ptr) while unallocated. Taken from vector_shape's pool.
  vector_shape* shape;
  // The element table biased so that ptr[index_min] is the first entry; each
  // entry points to an adstring of its own on the free store.
  adstring** ptr;

  // Points every member of the ring at this member's shape and table.
  void share_with_ring();
  // Deletes the elements, the table and the shape (the caller is the last
  // holder), leaving shape and ptr null.
  void release();
  // The messages of a bad index or an unallocated array; ends the run.
  [[noreturn]] void index_error(int i) const;

  adstring& element(int i) const {
    if (shape == nullptr || i < shape->index_min || i > shape->index_max) index_error(i);
    return *ptr[i];
  }

 public:
  // Unallocated, a ring of one.
  adstring_array() : shape(nullptr), ptr(nullptr) {}
  // A ring of one holding max - min + 1 empty strings.
  adstring_array(int min, int max);
  // Shallow copy: joins t's ring right after t and shares its table.
  adstring_array(const adstring_array& t);
  // Leaves the ring; the last member frees everything.
  ~adstring_array();

  // Members of a ring share their table; copying by assignment is not offered.
  adstring_array& operator=(const adstring_array&) = delete;

  // A new table of max - min + 1 empty strings for the whole ring; max < min
  // ends the run. An earlier table of the ring is freed.
  void allocate(int min, int max);

  // Element i; an unallocated array or an index outside the bounds ends the
  // run with exit(1).
  adstring& operator[](int i) { return element(i); }
  adstring& operator()(int i) { return element(i); }
  const adstring& operator[](int i) const { return element(i); }
  const adstring& operator()(int i) const { return element(i); }

  // Appends a copy of t (a buffer of its own) as a new last element, for the
  // whole ring; an unallocated array becomes one with the single index 1.
  adstring_array& operator+=(const adstring& t);
  // The same as +=: appends even when an equal element is present.
  adstring_array& append_distinct(const adstring& t);

  // The number of elements and the bounds; 0 and 1..0 while unallocated.
  int size() const { return shape ? shape->index_max - shape->index_min + 1 : 0; }
  int indexmin() const { return shape ? shape->index_min : 1; }
  int indexmax() const { return shape ? shape->index_max : 0; }
  bool allocated() const { return shape != nullptr; }
};

// Read every element in index order, one word each: from a plain file with
// the word input of adstring, from a comment-skipping stream with its string
// input. An unallocated array reads nothing.
std::ifstream& operator>>(std::ifstream& is, adstring_array& a);
cifstream& operator>>(cifstream& is, adstring_array& a);
// Writes the elements with a line end between two of them and none after the
// last; an unallocated array writes nothing.
std::ostream& operator<<(std::ostream& os, const adstring_array& a);
