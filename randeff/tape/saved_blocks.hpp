// What one replay pass leaves for the next. Pass 1 saves a result's bar parts
// on list2 before it clears them, and pass 2 pops them (last saved, first
// popped, since pass 2 runs the other way); pass 2 saves a variable's tilde
// values on list3 before it clears them, and pass 3 pops them. A block is an
// identifier and the parts; its byte count is the entry on nlist2 or nlist3.
// Most results save their bars in pass 1 and pop them in pass 2, so those two
// are inline: a call of their own cost a record more than their few words of
// copying.
#pragma once

#include "tape/tape_record.hpp"

namespace df1b2_recording {

namespace saved_block_layout {

inline int part_bytes() { return df1b2variable::nvar * static_cast<int>(sizeof(double)); }
inline int tilde_bytes() { return static_cast<int>(sizeof(double)) + part_bytes(); }

// Appends a block to list and its byte count to counts; fill stores the
// parts at the pointer it is given. The block's room is checked once, and
// the identifier and the parts are stored in it one after another. Always
// inlined: left to itself the compiler calls it, and the call and its
// spilled arguments cost more than the few words it stores.
template <class Fill>
[[gnu::always_inline]] inline void save_block(test_smartlist& list, fixed_smartlist2& counts, const char* id,
                                              int parts, Fill fill) {
  const int n = identifier_length + parts;
  list.check_buffer_size(n);
  const char* start = list.bptr;
  char* p = list.take(n);
  // An overrun was reported and nothing is written.
  if (list.bptr == p + n) {
    std::memcpy(p, id, identifier_length);
    fill(p + identifier_length);
  }
  *counts.bptr = adptr_diff(list.bptr, start);
  ++counts;
}

}  // namespace saved_block_layout

// Pass 1: v.u_bar[0..nvar) and v.u_dot_bar[0..nvar) as block id on list2,
// unless the tape keeps no bars (bars_kept_for_pass2).
inline void save_bars(const char* id, const df1b2_header& v) {
  using namespace saved_block_layout;
  if (!f1b2gradlist->bars_kept_for_pass2) return;
  const int n = part_bytes();
  save_block(f1b2gradlist->list2, f1b2gradlist->nlist2, id, 2 * n, [&](char* p) {
    tape_items::copy_doubles(tape_items::copy_doubles(p, v.u_bar, n), v.u_dot_bar, n);
  });
}

// Pass 2: the last block left on list2, which must be id.
struct saved_bars {
  saved_doubles u_bar;
  saved_doubles u_dot_bar;
};
inline saved_bars pop_bars(const char* id) {
  using namespace saved_block_layout;
  test_smartlist& list = f1b2gradlist->list2;
  fixed_smartlist2& counts = f1b2gradlist->nlist2;
  // Pass 2 starts with nlist2 at its last entry.
  const int c = *counts.bptr;
  --counts;
  list -= c;
  list.saveposition();
  checkidentiferstring(id, list);
  const int n = part_bytes();
  const char* const p = list.bptr;
  saved_bars bars{saved_doubles(p), saved_doubles(p + n)};
  // Parts that pass the buffer's end (a tape out of step) are taken one at
  // a time, which reports the overrun.
  if (p + (2 * n - 1) > list.buffend) {
    bars = saved_bars{saved_doubles(list.take(n)), saved_doubles(list.take(n))};
  }
  list.restoreposition();
  return bars;
}

// A variable's tilde values are one run of 1 + nvar doubles in its block:
// u_tilde, then u_dot_tilde[0..nvar) (df1b2variable::lay_out_parts).
// Pass 2: the run at u_tilde as block id on list3. Out of line, unlike the
// bars: most starts save nothing, and the room for a call they never make
// costs them more than the call costs those that do.
void save_tildes(const char* id, const double* u_tilde);

// Pass 3: the last block left on list3, which must be id, put back into the
// run at u_tilde.
void restore_tildes(const char* id, double* u_tilde);

}  // namespace df1b2_recording
