// Diagnostics a model author places in an objective to find where adjoints blow
// up or where the derivative-information stack goes out of step. Each call
// records a marker (and sometimes numbers) plus one gradient-stack entry whose
// routine, reached during the reverse sweep, reads them back and reports on
// standard output: adjoints above 1e8 in the array memory block and the slot
// pool at that point of the sweep, an identifier, or a flag text.
#pragma once

// When not 0, a check that finds a large adjoint ends the process with status 1
// after its report.
extern int ad_kill_flag;

// Markers passed to the checks and to insert_identifier_string are read back as
// exactly 5 characters, so they must be 5 characters long.
void check_derivative_values(const char* s);
void check_derivative_values(const char* s, int i);
// Also prints "break condition" in the sweep when j >= i: a place for a breakpoint.
void check_derivative_values_break(const char* s, int i, int j);
// Prints "GS = " and the marker when the sweep reaches this point.
void insert_identifier_string(const char* s);

// Flag texts printed back in the sweep. A text must be shorter than
// max_gradstack_flag_length + 1 characters; a longer one is refused with a
// warning and nothing is recorded. Both do nothing in the optimised build.
constexpr int max_gradstack_flag_length = 99;
void set_gradstack_flag(const char* s);
// The text is s, i and j separated by blanks.
void set_gradstack_flag(const char* s, int i, int j);

// The reporting routines the entries above name.
void df_check_derivative_values();
void df_check_derivative_values_indexed();
void df_check_derivative_values_indexed_break();
void df_print_identifier_string();
void report_gradstack_flag();
void report_gradstack_flag2();
