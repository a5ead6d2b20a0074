// A result's start done by the record that computes it. Most results begin
// as a new variable whose very next record is the operation that computes
// it; such a variable is made without its "AZ" (started_by_its_record), and
// that record's readers take over the start's duties: hand the block's
// earlier life its tilde values back across the later life, as the "AZ"
// readers do (tape/variable_records.cpp). Pass 1 needs nothing extra: the
// operation zeroes its result's bar parts, as the start would.
#pragma once

#include "df1b2/df1b2variable.hpp"
#include "tape/df1b2_gradlist.hpp"
#include "tape/part_clearing.hpp"
#include "tape/saved_blocks.hpp"

namespace df1b2_recording {

// The identifier of an earlier life's tilde values on list3.
inline constexpr char earlier_life_id[] = "WF";

// Pass 2, where a later life of a block begins: the earlier life's tilde
// values saved as "WF", then the first parts doubles of the run from u_tilde
// (u_tilde, u_dot_tilde, u_bar_tilde, u_dot_bar_tilde) cleared. Only a
// tape on which freed blocks were reused holds a block's earlier life
// (tape/freed_blocks.hpp): elsewhere nothing is saved.
inline void open_later_life(double* u_tilde, int parts) {
  if (f1b2gradlist->earlier_lives_saved) save_tildes(earlier_life_id, u_tilde);
  zero_it(u_tilde, parts);
}
// Pass 3, once the later life is replayed: "WF" put back, if it was saved.
inline void close_later_life(double* u_tilde) {
  if (f1b2gradlist->earlier_lives_saved) restore_tildes(earlier_life_id, u_tilde);
}

// Before pass `pass` of a record whose reader starts its result z: pass 2
// clears only the tilde values, since every such record assigns z's bar
// tilde parts rather than adding to them.
template <bool starts, int pass>
void before_result_pass(const df1b2_header& z) {
  if constexpr (starts && pass == 2) open_later_life(z.u_tilde, 1 + df1b2variable::nvar);
}
// After it: pass 3 has zeroed z's tilde values and puts the earlier life's
// back.
template <bool starts, int pass>
void after_result_pass(const df1b2_header& z) {
  if constexpr (starts && pass == 3) close_later_life(z.u_tilde);
}

}  // namespace df1b2_recording
