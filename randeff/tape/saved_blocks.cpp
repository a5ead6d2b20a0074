// The tilde values that pass 2 saves for pass 3 where a block's earlier
// life must be handed back.
#include "tape/saved_blocks.hpp"

namespace df1b2_recording {

using namespace saved_block_layout;

void save_tildes(const char* id, const double* u_tilde) {
  const int n = tilde_bytes();
  save_block(f1b2gradlist->list3, f1b2gradlist->nlist3, id, n,
             [&](char* p) { tape_items::copy_doubles(p, u_tilde, n); });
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
  if (list.bptr == saved + n) {
    tape_items::copy_words(reinterpret_cast<char*>(u_tilde), saved, 1 + df1b2variable::nvar);
  }
  list.restoreposition();
}

}  // namespace df1b2_recording
