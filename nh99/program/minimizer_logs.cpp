// The trace file "adtrace" and the value log "fmin.log". The trace opens and
// closes its file on every line, so each tag is on disk even if the program
// dies right after; the value log stays open for the run and is flushed
// after every call for the same reason. A log that cannot take its lines
// is worth a warning, once, but never the run.
#include "program/minimizer_logs.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "containers/dvector.hpp"
#include "io/text_array_io.hpp"

int traceflag = 0;
int log_values_switch = 0;

namespace {

const char trace_file_name[] = "adtrace";
const char value_log_name[] = "fmin.log";

bool trace_warned = false;
bool value_log_warned = false;

// Called right after the flush or close that would have failed, so errno
// still holds the system's reason.
void warn_if_failed(const std::ios& log, const char* name, bool& warned) {
  if (log.good() || warned) return;
  warned = true;
  std::cerr << "Warning -- could not write log file " << name << ": " << std::strerror(errno) << "\n";
}

// Writes one line to the trace file built by write(stream).
template <class Writer>
void append_trace_line(Writer write) {
  std::ofstream trace(trace_file_name, std::ios::out | std::ios::app);
  if (!trace) {
    std::cerr << "Error trying to open trace file " << trace_file_name << "\n";
    return;
  }
  write(trace);
  trace << "\n";
  trace.close();
  warn_if_failed(trace, trace_file_name, trace_warned);
}

}  // namespace

void tracing_message(int flag, const char* s) {
  if (flag) append_trace_line([&](std::ostream& out) { out << s; });
}

void tracing_message(int flag, const char* s, int* p) {
  if (flag) append_trace_line([&](std::ostream& out) { out << s << " " << *p; });
}

void tracing_message(int flag, const char* s, double d) {
  if (flag) append_trace_line([&](std::ostream& out) { out << s << " " << d; });
}

void tracing_message(int flag, const char* s, double* p) {
  if (flag) append_trace_line([&](std::ostream& out) { out << s << " " << *p; });
}

std::ofstream& value_log() {
  static std::ofstream log;
  return log;
}

void open_value_log() {
  std::ofstream& log = value_log();
  if (log.is_open()) log.close();
  log.clear();
  log.open(value_log_name, std::ios::out | std::ios::trunc);
  value_log_warned = false;
  if (!log.is_open()) std::cerr << "Error trying to open value log file " << value_log_name << "\n";
}

void print_values(const double& f, const dvector& x, const dvector& g) {
  std::ofstream& log = value_log();
  if (!log.is_open()) open_value_log();
  log.precision(13);
  log << f << "\n";
  log.precision(13);
  log << x << "\n";
  log.precision(13);
  log << g << "\n";
  log.flush();
  warn_if_failed(log, value_log_name, value_log_warned);
}
