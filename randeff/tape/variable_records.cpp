// The records of a variable's own life on the tape: its start ("AZ", written
// by every recorded allocation and by the assignment of a double) and the end
// of a value it is about to lose ("YS", written before an overwrite). A
// block outlives the variables that hold it in turn: an overwritten variable
// keeps its block, and a freed block is handed to the next new variable. So
// where one life of a block begins, each pass closes the later life and
// hands the block back to the earlier one as that life left it: pass 1 starts
// the earlier life's adjoints from zero, and pass 2 saves the earlier life's
// tilde values, which pass 3 puts back once the later life is replayed.
// A result computed by the very next record starts without "AZ", and that
// record's readers do the same (tape/result_start.hpp). A start hands back
// only on a tape where freed blocks were reused: elsewhere a block's earlier
// lives lie on tapes already replayed (tape/freed_blocks.hpp). The end of a
// value before an overwrite always hands back, since its block goes on.
#include "tape/part_clearing.hpp"
#include "tape/result_start.hpp"
#include "tape/saved_blocks.hpp"
#include "tape/tape_record.hpp"

using namespace df1b2_recording;

namespace {

constexpr tape_record initialize_record{"AZ", header, integer};  // v, an int 0
constexpr tape_record tilde_save_record{"YS", header};  // v

// A block lays its parts out in one run (df1b2variable::lay_out_parts):
// u_bar, u_dot_bar, then u_tilde, u_dot_tilde, u_bar_tilde, u_dot_bar_tilde.
// So each pass clears its parts as one span: these records are a third of
// the tape, and a clearing call per part was a tenth of a replay's cost.
void clear_bars(const df1b2_header& v) { zero_it(v.u_bar, 2 * df1b2variable::nvar); }

// Every part pass 2 writes, from u_tilde.
int pass2_parts() { return 1 + 3 * df1b2variable::nvar; }

// Pass 2 has no use for the later life's bar parts, so pass 1 saves none
// for it: a start record leaves nothing on list2.
void read_pass1_init_1() {
  const auto [v, unused] = initialize_record.read_backward();
  clear_bars(v);
}

void read_pass1_init_2() {
  const auto [v, unused] = initialize_record.read_forward();
  open_later_life(v.u_tilde, pass2_parts());
}

void read_pass1_init_3() {
  const auto [v, unused] = initialize_record.read_backward();
  close_later_life(v.u_tilde);
}

void ad_read_pass1_initialize() { replay_pass(read_pass1_init_1, read_pass1_init_2, read_pass1_init_3); }

void read_tilde_values_1() {
  const auto [v] = tilde_save_record.read_backward();
  clear_bars(v);
}

void read_tilde_values_2() {
  const auto [v] = tilde_save_record.read_forward();
  save_tildes(earlier_life_id, v.u_tilde);
  zero_it(v.u_tilde, pass2_parts());
}

void read_tilde_values_3() {
  const auto [v] = tilde_save_record.read_backward();
  restore_tildes(earlier_life_id, v.u_tilde);
}

void ad_read_write_tilde_values() { replay_pass(read_tilde_values_1, read_tilde_values_2, read_tilde_values_3); }

}  // namespace

int df1b2_gradlist::write_pass1_initialize(df1b2variable* v) {
  initialize_record.write(*this, ad_read_pass1_initialize, *v, 0);
  return 0;
}

int df1b2_gradlist::write_save_pass2_tilde_values(const df1b2variable* v) {
  tilde_save_record.write(*this, ad_read_write_tilde_values, *v);
  return 0;
}
