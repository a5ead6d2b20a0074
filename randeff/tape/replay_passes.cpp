// The pass driver: it places the six lists where the record readers expect
// them at the start of each pass and calls the readers in the pass's order.
#include "tape/replay_passes.hpp"

#include <cstdlib>
#include <iostream>

#include "df1b2/df1b2variable.hpp"
#include "engine/exit_hooks.hpp"
#include "tape/df1b2_gradlist.hpp"
#include "tape/tape_record.hpp"

namespace {

// Passes 1 and 3: readers from the last record's entry to the first's, each
// entered with nlist at its own entry and list just past its record.
void run_backward(df1b2_gradlist& t) {
  for (int k = 0; k < t.ncount; ++k) {
    --t.nlist;
    t.nlist.bptr->reader();
  }
}

// Pass 2: readers from the first entry to the last, each entered with list
// at its record's start.
void run_forward(df1b2_gradlist& t) {
  for (int k = 0; k < t.ncount; ++k) {
    t.nlist.bptr->reader();
    ++t.nlist;
  }
}

// Ends the writing of a byte list and its entry list (if not yet ended) and
// places them at their end, going backwards: for a backward pass over them,
// or for popping their blocks last first.
template <class Entries>
void place_at_end(test_smartlist& bytes, Entries& entries) {
  bytes.save_end();
  entries.save_end();
  bytes.set_backword();
  entries.set_backword();
  bytes.restore_end();
  entries.restore_end();
}

// The records at their end; list2 and nlist2 emptied for the blocks pass 1 saves.
void prepare_pass1(df1b2_gradlist& t) {
  place_at_end(t.list, t.nlist);
  t.list2.initialize();
  t.nlist2.initialize();
}

// The records from their start, going forwards; nlist2 at its last entry
// and list2 just past its last block, for popping; list3 and nlist3 emptied
// and set to write out full buffers even though this is pass 2.
void prepare_pass2(df1b2_gradlist& t) {
  t.list.set_forward();
  t.nlist.set_forward();
  t.list.rewind();
  t.nlist.rewind();
  place_at_end(t.list2, t.nlist2);
  --t.nlist2;
  t.list3.initialize();
  t.nlist3.initialize();
  t.list3.set_noreadflag(1);
  t.nlist3.set_noreadflag(1);
  t.earlier_lives_saved = t.blocks_reused;
}

// The records at their end again; nlist3 just past its last entry and list3
// just past its last block.
void prepare_pass3(df1b2_gradlist& t) {
  place_at_end(t.list, t.nlist);
  place_at_end(t.list3, t.nlist3);
}

}  // namespace

void df1b2_recording::illegal_pass_number() {
  std::cerr << "illegal value for df1b2variable::pass = " << df1b2variable::passnumber << "\n" << std::flush;
  std::exit(1);
}

void set_dependent_variable(const df1b2variable& f) {
  for (int k = 0; k < df1b2variable::nvar; ++k) {
    f.u_bar[k] = 0.0;
    f.u_dot_bar[k] = 1.0;
  }
}

void df1b2_gradcalc1() {
  // Nothing was recorded while there was no tape.
  if (f1b2gradlist == nullptr) return;
  df1b2_gradlist& t = *f1b2gradlist;
  switch (df1b2variable::passnumber) {
    case 1:
      prepare_pass1(t);
      run_backward(t);
      break;
    case 2:
      if (!t.bars_kept_for_pass2) {
        ad_fatal("Error -- pass 2 of the second-order tape after a pass 1 that kept nothing for it\n", 1);
        return;
      }
      prepare_pass2(t);
      run_forward(t);
      t.list3.set_noreadflag(0);
      t.nlist3.set_noreadflag(0);
      break;
    case 3:
      prepare_pass3(t);
      run_backward(t);
      break;
    default:
      df1b2_recording::illegal_pass_number();
  }
}

void clear_tape(df1b2_gradlist& tape) {
  tape.reset();
  tape.list.initialize();
  tape.list2.initialize();
  tape.list3.initialize();
  tape.nlist.initialize();
  tape.nlist2.initialize();
  tape.nlist3.initialize();
}
