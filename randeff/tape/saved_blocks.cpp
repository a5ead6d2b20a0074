// Saving and popping the blocks that the replay passes hand on, as the
// records' readers do for their results (list2) and for overwritten
// variables (list3).
#include "tape/saved_blocks.hpp"

namespace df1b2_recording {

namespace {

using tape_items::copy_doubles;
using tape_items::copy_words;

int nvar() { return df1b2variable::nvar; }
int part_bytes() { return nvar() * static_cast<int>(sizeof(double)); }
int tilde_bytes() { return static_cast<int>(sizeof(double)) + part_bytes(); }

// Appends a block to list and its byte count to counts; fill stores the
// parts at the pointer it is given. The block's room is checked once, and
// the identifier and the parts are stored in it one after another.
template <class Fill>
void save_block(test_smartlist& list, fixed_smartlist2& counts, const char* id, int parts, Fill fill) {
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

}  // namespace

void save_bars(const char* id, const df1b2_header& v) {
  if (!f1b2gradlist->bars_kept_for_pass2) return;
  const int n = part_bytes();
  save_block(f1b2gradlist->list2, f1b2gradlist->nlist2, id, 2 * n,
             [&](char* p) { copy_doubles(copy_doubles(p, v.u_bar, n), v.u_dot_bar, n); });
}

saved_bars pop_bars(const char* id) {
  test_smartlist& list = f1b2gradlist->list2;
  fixed_smartlist2& counts = f1b2gradlist->nlist2;
  // Pass 2 starts with nlist2 at its last entry.
  const int c = *counts.bptr;
  --counts;
  list -= c;
  list.saveposition();
  checkidentiferstring(id, list);
  const int n = part_bytes();
  saved_bars bars{saved_doubles(list.take(n)), saved_doubles(list.take(n))};
  list.restoreposition();
  return bars;
}

void save_tildes(const char* id, const double* u_tilde) {
  const int n = tilde_bytes();
  save_block(f1b2gradlist->list3, f1b2gradlist->nlist3, id, n, [&](char* p) { copy_doubles(p, u_tilde, n); });
}

void restore_tildes(const char* id, double* u_tilde) {
  test_smartlist& list = f1b2gradlist->list3;
  fixed_smartlist2& counts = f1b2gradlist->nlist3;
  // Pass 3 starts with nlist3 just past its last entry.
  --counts;
  list -= *counts.bptr;
  list.saveposition();
  checkidentiferstring(id, list);
  const int n = tilde_bytes();
  const char* saved = list.take(n);
  // An overrun was reported and nothing is taken.
  if (list.bptr == saved + n) copy_words(reinterpret_cast<char*>(u_tilde), saved, 1 + nvar());
  list.restoreposition();
}

}  // namespace df1b2_recording
