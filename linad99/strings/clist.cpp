// Ring walking for clist: the ring is singly linked, so finding the
// predecessor (to unlink a member) walks the whole ring once.
#include "strings/clist.hpp"

clist::~clist() {
  if (next == this) {
    next = nullptr;
    return;
  }
  prev()->next = next;
}

clist* clist::prev() const {
  const clist* p = this;
  while (p->next != this) p = p->next;
  return const_cast<clist*>(p);
}

int clist::length(const int& max) const {
  int count = 1;
  for (const clist* p = next; p != this; p = p->next) {
    if (++count > max) return -1;
  }
  return count;
}
