// The second-order tape. While an objective is evaluated on df1b2variables,
// every operation appends one record to the current tape: two identifier
// letters, header copies of the variables involved and whatever values the
// replay needs (tape_record.hpp); its entry in nlist gives the record's byte
// count and its reader. The tape is then replayed three times
// (replay_passes.hpp): pass 1 backwards (the bar parts: the Hessian), pass 2
// forwards (the bar-tilde parts), pass 3 backwards (the tilde parts: the
// third-order terms). Pass 1 saves on list2 what pass 2 needs, pass 2 on
// list3 what pass 3 needs; each saved block's byte count goes to nlist2 or
// nlist3.
#pragma once

#include "df1b2/df1b2variable.hpp"
#include "strings/adstring.hpp"
#include "tape/fixed_smartlist.hpp"
#include "tape/freed_blocks.hpp"
#include "tape/test_smartlist.hpp"

class adpool;
class df1b2function1;
class df1b2function2;
class df1b2function2c;

class df1b2_gradlist {
 public:
  int ncount = 0;  // records written since the tape was last reset
  // 0 while a pass 1 that neither pass 2 nor pass 3 follows is run: its
  // readers then save no bar parts on list2. Back to 1 at the reset.
  int bars_kept_for_pass2 = 1;
  // 1 once a block freed during this recording may be handed out again on
  // it (the kept blocks' budget was spent), or when a test sets it to make
  // the tape reuse its blocks at once; 0 at the reset.
  int blocks_reused = 0;
  // blocks_reused as pass 2 began: whether this replay's result starts save
  // the block's earlier life for pass 3. Passes 2 and 3 must agree on it.
  int earlier_lives_saved = 1;
  // Blocks freed during this recording, back to their pools at the reset.
  freed_blocks freed;
  test_smartlist list;
  fixed_smartlist nlist;
  test_smartlist list2;
  fixed_smartlist2 nlist2;
  test_smartlist list3;
  fixed_smartlist2 nlist3;

  // When 1, operations compute values and first derivatives and record nothing.
  static int no_derivatives;
  static void set_no_derivatives() { no_derivatives = 1; }
  static void set_yes_derivatives() { no_derivatives = 0; }

  // The six lists with these buffer sizes in bytes, each with a spill file
  // named after name.
  df1b2_gradlist(unsigned int list_size, unsigned int nlist_size, unsigned int list2_size,
                 unsigned int nlist2_size, unsigned int list3_size, unsigned int nlist3_size,
                 const adstring& name);
  df1b2_gradlist(const df1b2_gradlist&) = delete;
  df1b2_gradlist& operator=(const df1b2_gradlist&) = delete;

  // The tape's own state after the passes; the caller then initialises the
  // six lists before the next recording. No record of the next recording
  // can refer to a block freed during this one: those go back to their pools.
  void reset() {
    ncount = 0;
    bars_kept_for_pass2 = 1;
    freed.give_back();
    blocks_reused = 0;
  }

  // block, freed now while this tape records, kept from its pool until the
  // next recording; false when the budget is spent: the tape then reuses
  // blocks, and keeping more would spare it nothing.
  bool keep_freed_block(double* block, adpool* owner) {
    if (blocks_reused == 0 && freed.keep(block, owner)) return true;
    blocks_reused = 1;
    return false;
  }

  // The writers of the records; each returns 0.
  // A variable's start on the tape ("AZ").
  int write_pass1_initialize(df1b2variable* v);
  // A variable's tilde values, just before the variable is overwritten ("YS").
  int write_save_pass2_tilde_values(const df1b2variable* v);
  // z = x ("GV"), z += x ("JK"), z -= x ("LC").
  int write_pass1_eq(const df1b2variable* x, df1b2variable* z);
  int write_pass1_pluseq(const df1b2variable* x, df1b2variable* z);
  int write_pass1_minuseq(const df1b2variable* x, df1b2variable* z);
  // z = f(x) by a function object ("CX"); write_pass1x writes the same
  // record with a reader of its own.
  int write_pass1(const df1b2variable* px, df1b2variable* pz, df1b2function1* pf);
  int write_pass1x(const df1b2variable* px, df1b2variable* pz, df1b2function1* pf);
  // z = f(x) with f', f'' and f''' at x ("HU").
  int write_pass1(const df1b2variable* px, df1b2variable* pz, double df, double d2f, double d3f);
  // z = f(x, y) by a function object ("BY").
  int write_pass1(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz, df1b2function2* pf);
  // z = f(x, y) with f_x, f_y, f_xx, f_xy, f_yy, f_xxx, f_xxy, f_xyy, f_yyy ("UZ").
  int write_pass1(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz, double fx, double fy,
                  double fxx, double fxy, double fyy, double fxxx, double fxxy, double fxyy, double fyyy);
  // z = f(x, y, w) with its partials in the order f_x, f_y, f_w, f_xx, f_xy,
  // f_xw, f_yy, f_yw, f_ww, f_xxx, f_xxy, f_xxw, f_xyy, f_xyw, f_xww, f_yyy,
  // f_yyw, f_yww, f_www ("U8").
  int write_pass1(const df1b2variable* px, const df1b2variable* py, const df1b2variable* pw, df1b2variable* pz,
                  double fx, double fy, double fw, double fxx, double fxy, double fxw, double fyy, double fyw,
                  double fww, double fxxx, double fxxy, double fxxw, double fxyy, double fxyw, double fxww,
                  double fyyy, double fyyw, double fyww, double fwww);
  // z = f(x, c) and z = f(c, y) by a function object ("BY").
  int write_pass1c(const df1b2variable* px, double c, df1b2variable* pz, df1b2function2c* pf);
  int write_pass1c(double c, const df1b2variable* py, df1b2variable* pz, df1b2function2c* pf);
  // z = x + y, z = x - y, z = c + x ("TU").
  int write_pass1_sum(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz);
  int write_pass1_minus(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz);
  int write_pass1_sum(double c, const df1b2variable* px, df1b2variable* pz);
  // z = x y, z = c x, z = x c ("DL").
  int write_pass1_prod(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz);
  int write_pass1_prod(double c, const df1b2variable* px, df1b2variable* pz);
  int write_pass1_prod(const df1b2variable* px, double c, df1b2variable* pz);
};

// The tape operations record to and readers replay.
extern df1b2_gradlist* f1b2gradlist;
// The main tape, set aside while a local calculation records to its own.
extern df1b2_gradlist* globalf1b2gradlist;
// The tape of local calculations.
extern df1b2_gradlist* localf1b2gradlist;

// Whether the current tape keeps a block freed now (its owner's free then
// waits for the tape's next recording). A tape with no record yet refers to
// no block, and blocks freed while nothing records (the replay passes,
// values without derivatives) go back at once. Such a block freed between
// the records of one recording, outside the passes, may have a life on the
// tape and be handed out again when the recording goes on: the tape then
// counts as one that reuses its blocks.
inline bool kept_by_recording_tape(double* block, adpool* owner) {
  df1b2_gradlist* const tape = f1b2gradlist;
  if (tape == nullptr || tape->ncount == 0) return false;
  if (df1b2_gradlist::no_derivatives) {
    if (df1b2variable::passnumber == 0) tape->blocks_reused = 1;
    return false;
  }
  return tape->keep_freed_block(block, owner);
}

// A check of a tape's record count that checks nothing; nothing calls it.
inline void ncount_checker(int, int) {}

// The distance p - q in bytes.
inline int adptr_diff(const void* p, const void* q) {
  return static_cast<int>(static_cast<const char*>(p) - static_cast<const char*>(q));
}
