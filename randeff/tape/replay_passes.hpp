// The three replay passes of the second-order tape and what a caller does
// around them. After recording f on the current tape:
//
//   set_dependent_variable(f);
//   df1b2_gradlist::set_no_derivatives();
//   df1b2variable::passnumber = 1; df1b2_gradcalc1();  // u_bar[k] of independent i: d2f/dx_i dx_k
//   (seed u_bar_tilde of the independent variables)
//   df1b2variable::passnumber = 2; df1b2_gradcalc1();  // bar-tilde parts, forwards
//   df1b2variable::passnumber = 3; df1b2_gradcalc1();  // u_tilde of the independents
//   clear_tape(*f1b2gradlist);                         // ready for the next recording
//
// The gradient is f's u_dot, computed while recording. The independent
// variables must carry no initialisation record (init_df1b2variable makes
// them so): a record's start resets the parts its variable's block held.
#pragma once

class df1b2_gradlist;
class df1b2variable;

// Marks f as the function pass 1 differentiates: f.u_dot_bar[k] = 1 and
// f.u_bar[k] = 0 for every k.
void set_dependent_variable(const df1b2variable& f);

// Runs the pass df1b2variable::passnumber names over the whole of
// f1b2gradlist: passes 1 and 3 from the last record to the first, pass 2
// from the first to the last, each record through its reader. Pass 2 after
// a pass 1 that kept no bars (bars_kept_for_pass2 0) ends the run.
void df1b2_gradcalc1();

// The tape's reset and the initialisation of its six lists.
void clear_tape(df1b2_gradlist& tape);
