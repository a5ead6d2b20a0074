// The scalar slot pool: creation in address order, last-in first-out reuse,
// and the leak check at destruction.
#include "engine/slot_pool.hpp"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>

#include "cmdline/ad_comm_base.hpp"
#include "cmdline/option_match.hpp"
#include "engine/gradient_structure.hpp"

// Hands out scalar slots from a single block whose capacity is fixed when the pool is built. New
// slots are cut from the block one after another and their addresses listed, so that the sweep can
// reach each one, free or in use. Freed slots are chained through their own prev fields, and at
// destruction the length of that chain is compared with the number created.
char* ddlist_space = nullptr;
char* ddlist_spacea = nullptr;

dlist::dlist() {
  int nopt = 0;
  int on = option_match(ad_comm_base::argc, ad_comm_base::argv, "-mdl", nopt);
  if (on > -1) {
    if (nopt != 1) {
      ad_fatal("Wrong number of options to -mdl -- must be 1 you have " + std::to_string(nopt) +
                   "\n",
               1);
    } else {
      // Stored in the shared maximum because create() checks against it and save_variables() sizes
      // its buffer by it.
      gradient_structure::MAX_DLINKS = std::atoi(ad_comm_base::argv[on + 1]);
    }
  }
  const unsigned int capacity = static_cast<unsigned int>(gradient_structure::MAX_DLINKS);
  dlink_addresses = new (std::nothrow) dlink*[capacity];
  memory_allocate_error("dlink_addresses", dlink_addresses);
  ddlist_space = new (std::nothrow) char[(capacity + 1) * sizeof(dlink)];
  memory_allocate_error("ddlist_space", ddlist_space);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(ddlist_space);
  // With start % 8 == 3 this skips 5 bytes; the outer % 8 makes an aligned start skip 0, not 8.
  // The one extra dlink allocated above covers the shift.
  ddlist_spacea = ddlist_space + ((8 - start % 8) % 8);
}

dlist::~dlist() {
  const unsigned int count = free_count();
  if (count != nlinks) {
    ad_fatal("In ~dlist() number of links destroyed not equal to number created\n"
             " The number created was " +
                 std::to_string(nlinks) + " The number destroyed was " + std::to_string(count) +
                 "\n",
             1);
  }
  delete[] ddlist_space;
  ddlist_space = ddlist_spacea = nullptr;
  delete[] dlink_addresses;
}

dlink* dlist::create() {
  // gradnew() comes here only when the free chain is empty, so the limit bounds the variables
  // alive at once.
  if (nlinks + 1 > static_cast<unsigned int>(gradient_structure::MAX_DLINKS)) {
    ad_fatal("Need to increase the maximum number of dlinks\n", 1);
  }
  dlink* p = reinterpret_cast<dlink*>(ddlist_spacea) + nlinks;
  dlink_addresses[nlinks++] = p;
  p->prev = nullptr;
  return p;
}

void dlist::null_append() { ad_fatal("NULL pointer passed to  dlist::append()\n", 1); }

unsigned int dlist::free_count() const {
  unsigned int count = 0;
  // Stops at nlinks + 1, so a cyclic chain still ends and gives a count that differs from nlinks.
  for (dlink* p = last; p && count <= nlinks; p = p->prev) ++count;
  return count;
}

void dlist::check_list() {
  unsigned int count = 0;
  for (dlink* p = last; p; p = p->prev) {
    if (++count > nlinks) {
      std::cerr << "In check_list() number of links > number created\n"
                << " The number created was " << nlinks << "\n";
      break;
    }
  }
  std::cerr << "In check_list() number of free links is " << count << "\n";
}

