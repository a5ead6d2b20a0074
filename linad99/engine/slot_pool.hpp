// The pool of scalar-variable slots. A slot is an 8-byte cell that holds a
// variable's value during an evaluation and its adjoint during the reverse
// sweep. Slots live in one block, 16 bytes apart and created in address order;
// free slots form an intrusive chain reused last in, first out.
#pragma once

#include "engine/gradient_structure.hpp"

class double_and_int {
 public:
  double x;
  double& xvalue() { return x; }
};

class dlink {
 public:
  double_and_int di;
  dlink* prev;

  dlink* previous() const { return prev; }
  double_and_int* get_address() { return &di; }
};

class dlist {
 public:
  dlink* last = nullptr;
  unsigned int nlinks = 0;
  dlink** dlink_addresses = nullptr;

  // Reads -mdl (the pool's capacity) and allocates the slot block.
  dlist();
  // Checks that every slot created came back.
  ~dlist();
  dlist(const dlist&) = delete;
  dlist& operator=(const dlist&) = delete;

  // A new slot, next in address order; its value is not initialised.
  dlink* create();
  dlink* last_remove() {
    dlink* p = last;
    if (p) last = p->prev;
    return p;
  }
  // Puts p on the free chain; a null p ends the run.
  dlink* append(dlink* p) {
    if (p == nullptr) {
      null_append();
      return last;
    }
    relink(p);
    return last;
  }
  // The same for a slot known to be one of the pool's: every destruction of a
  // variable comes through here.
  void relink(dlink* p) {
    p->prev = last;
    last = p;
  }
  void check_list();
  // Number of slots on the free chain, counted no further than one past the
  // number created (a doubly freed slot can make the chain a cycle).
  unsigned int free_count() const;

 private:
  static void null_append();
};

// The slot block as allocated, and its first 8-aligned address.
extern char* ddlist_space;
extern char* ddlist_spacea;

// A slot for a new variable: the most recently freed one, else a new one.
inline dlink* gradnew() {
  dlist* pool = gradient_structure::GRAD_LIST;
  dlink* p = pool->last_remove();
  return p ? p : pool->create();
}
// Returns a variable's slot to the pool; does nothing once the engine is
// gone, since the slot block has been freed with it.
inline void gradfree(dlink* p) {
  if (gradient_structure::GRAD_LIST) gradient_structure::GRAD_LIST->relink(p);
}
