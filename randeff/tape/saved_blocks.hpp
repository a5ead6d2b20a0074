// What one replay pass leaves for the next. Pass 1 saves a result's bar parts
// on list2 before it clears them, and pass 2 pops them (last saved, first
// popped, since pass 2 runs the other way); pass 2 saves a variable's tilde
// values on list3 before it clears them, and pass 3 pops them. A block is an
// identifier and the parts; its byte count is the entry on nlist2 or nlist3.
#pragma once

#include "tape/tape_record.hpp"

namespace df1b2_recording {

// Pass 1: v.u_bar[0..nvar) and v.u_dot_bar[0..nvar) as block id on list2,
// unless the tape keeps no bars (bars_kept_for_pass2).
void save_bars(const char* id, const df1b2_header& v);

// Pass 2: the last block left on list2, which must be id.
struct saved_bars {
  saved_doubles u_bar;
  saved_doubles u_dot_bar;
};
saved_bars pop_bars(const char* id);

// A variable's tilde values are one run of 1 + nvar doubles in its block:
// u_tilde, then u_dot_tilde[0..nvar) (df1b2variable::lay_out_parts).
// Pass 2: the run at u_tilde as block id on list3.
void save_tildes(const char* id, const double* u_tilde);

// Pass 3: the last block left on list3, which must be id, put back into the
// run at u_tilde.
void restore_tildes(const char* id, double* u_tilde);

}  // namespace df1b2_recording
