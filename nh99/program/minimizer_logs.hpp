// Two debugging aids of the estimation driver. The trace appends short tags
// marking progress through the driver and the minimiser to "adtrace" while
// traceflag is set; the value log writes the function value, point and
// gradient of every call of the quasi-Newton minimiser to "fmin.log" while
// log_values_switch is set. Nothing in the system sets either switch.
#pragma once

#include <fstream>

class dvector;

// Passed as the flag of every tracing_message call made by the framework.
extern int traceflag;
// When set, the quasi-Newton minimiser calls print_values at each call.
extern int log_values_switch;

// When flag is non-zero, opens "adtrace" for appending, writes one line and
// closes it again: s; s, a blank and *p; s, a blank and d; s, a blank and *p.
// With flag 0 nothing at all happens (no file is created).
void tracing_message(int flag, const char* s);
void tracing_message(int flag, const char* s, int* p);
void tracing_message(int flag, const char* s, double d);
void tracing_message(int flag, const char* s, double* p);

// Opens (truncating) "fmin.log" in the working directory. The function
// minimizer's constructor calls it, so every estimation run leaves the log
// (normally empty) while a run that only prints its help creates none.
void open_value_log();
// The value log; it is closed when the program ends.
std::ofstream& value_log();
// Three lines on the value log, each written at 13 significant digits: f,
// then x and g in the vector text form (a blank before every element). The
// log is opened first if it is not open yet.
void print_values(const double& f, const dvector& x, const dvector& g);
