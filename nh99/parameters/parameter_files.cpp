// Writing the parameter files of the current phase. The text file opens with
// a comment line (number of active parameters, objective, largest gradient
// component), so the comment-skipping reader sees exactly the values; the
// binary file holds the values alone as 8-byte doubles. While the objects
// write, ad_comm::global_savefile and global_bsavefile point at the open
// files; they are null before and after. Each file replaces the earlier one
// only once it is complete, so a failed write leaves that one whole. A file
// that cannot be created or written is named on standard error with the
// system's reason and skipped, so the run goes on and the objects write
// nothing to it; the run then ends with a failure status once everything
// else it can write is written (see parameter_file_failed).
#include "parameters/parameter_files.hpp"

#include <fstream>
#include <iostream>
#include <string>

#include "io/binary_streams.hpp"
#include "parameters/objective_function_value.hpp"
#include "program/ad_comm.hpp"
#include "program/result_file.hpp"

std::ostream& operator<<(std::ostream& s, const label_class& label) {
  return s << "# " << label.mychar() << ":\n";
}

namespace {

// "ar" in the last phase, else the phase in two digits or more.
std::string phase_suffix() {
  const int phase = initial_params::current_phase;
  if (phase == initial_params::max_number_phases) return "ar";
  const std::string digits = std::to_string(phase);
  return phase > 9 ? digits : "0" + digits;
}

std::string program_name() { return static_cast<const char*>(ad_comm::adprogram_name); }

// Set once a parameter file of the run is lost.
bool file_lost = false;

// Without an objective object there is no value to report; 0 stands in.
double objective_value() {
  const objective_function_value* f = objective_function_value::pobjfun;
  return f ? value(*f) : 0.0;
}

// A parameter file replaced whole or not at all; a failure is named and
// remembered, and the run goes on.
template <class Stream>
void note_committed(result_file<Stream>& file) {
  if (!file.commit()) file_lost = true;
}

void write_text_file(const std::string& name) {
  result_file<std::ofstream> text(name, result_write::replace, write_failure::report, "parameter file");
  if (!text.is_open()) {
    file_lost = true;
    return;
  }
  ad_comm::global_savefile = &text;
  // The stream's precision stays at its default 6 until the first number
  // object sets 12, so the header's two reals always show 6 digits.
  text.setf(std::ios::showpoint);
  text << "# Number of parameters = " << initial_params::nvarcalc() << " "
       << " Objective function value = " << objective_value()
       << "  Maximum gradient component = " << objective_function_value::gmax << "\n";
  text.setf(std::ios::showpoint);
  for (int i = 0; i < initial_params::num_initial_params; ++i) initial_params::varsptr[i]->save_value();
  ad_comm::global_savefile = nullptr;
  note_committed(text);
}

void write_binary_file(const std::string& name) {
  result_file<uostream> binary(name, result_write::replace, write_failure::report, "parameter file");
  if (!binary.is_open()) {
    file_lost = true;
    return;
  }
  ad_comm::global_bsavefile = &binary;
  for (int i = 0; i < initial_params::num_initial_params; ++i) initial_params::varsptr[i]->bsave_value();
  ad_comm::global_bsavefile = nullptr;
  note_committed(binary);
}

}  // namespace

bool parameter_file_failed() { return file_lost; }

void forget_parameter_file_failure() { file_lost = false; }

void initial_params::save() {
  const std::string stem = program_name();
  const std::string suffix = phase_suffix();
  write_text_file(stem + ".p" + suffix);
  write_binary_file(stem + ".b" + suffix);
}

// The caller puts the program name in front.
adstring initial_params::get_reportfile_name() {
  const std::string suffix = phase_suffix();
  return adstring((suffix == "ar" ? std::string(".rep") : ".r" + suffix).c_str());
}
