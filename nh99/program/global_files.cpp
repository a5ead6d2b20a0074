// ad_comm::allocate: the program name, the working directory and the global
// files of a run. The data file is P.dat (or -ind), the log P.log, and the
// initial-value files P.bin and P.pin (or -binp, -ainp), where P is the
// program name behind the -wd directory. A missing data file or default
// initial-value file lets the run go on; a named initial-value file that
// cannot be opened ends it.
#include <iostream>
#include <string>

#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "io/binary_streams.hpp"
#include "io/cifstream.hpp"
#include "program/ad_comm.hpp"
#include "program/result_file.hpp"
#include "parallel/message_transport.hpp"
#include "program/program_name.hpp"

namespace {

const char invalid_data_option[] = "Invalid input data command line option -- ignored\n";
const char invalid_parameter_option[] = "Invalid input parameter file command line option -- ignored\n";

// The argument that follows the option at index on, or null when the option
// is absent, last, or followed by an option or an empty word.
const char* option_argument(int on) {
  if (on < 0 || on + 1 >= ad_comm::argc) return nullptr;
  const char* next = ad_comm::argv[on + 1];
  return (next[0] == '-' || next[0] == '\0') ? nullptr : next;
}

// The name an option gives, or fallback when the option is absent; an option
// without a usable argument prints message and is ignored.
std::string named_or_default(int on, const std::string& fallback, const char* message, bool& named) {
  named = false;
  if (on < 0) return fallback;
  const char* argument = option_argument(on);
  if (argument == nullptr) {
    std::cerr << message;
    return fallback;
  }
  named = true;
  return argument;
}

// The name before -wd, derived afresh so that a second allocate() does not
// put the directory in front twice.
std::string base_program_name() {
  if (ad_comm::argc > 0 && ad_comm::argv != nullptr) {
    return cut_program_extension(lower_case_program_name(ad_comm::argv[0]));
  }
  return cut_program_extension(static_cast<const char*>(ad_comm::adprogram_name));
}

std::string apply_working_directory(const std::string& name) {
  ad_comm::wd_flag = 0;
  ad_comm::working_directory_path = adstring("");
  if (ad_comm::argc <= 1) return name;
  int on = option_match(ad_comm::argc, ad_comm::argv, "-wd");
  if (on < 0) return name;
  const char* argument = option_argument(on);
  if (argument == nullptr) {
    std::cerr << invalid_data_option;
    return name;
  }
  std::string directory = argument;
  if (directory.back() != '/') directory += '/';
  ad_comm::wd_flag = 1;
  ad_comm::working_directory_path = adstring(directory.c_str());
  return directory + name;
}

void open_data_file(const std::string& program) {
  std::string name = program + ".dat";
  if (ad_comm::argc > 1) {
    bool named = false;
    name = named_or_default(option_match(ad_comm::argc, ad_comm::argv, "-ind"), name, invalid_data_option,
                            named);
  }
  delete ad_comm::global_datafile;
  ad_comm::global_datafile = new cifstream(name.c_str(), static_cast<int>(std::ios::in), '#');
  if (!ad_comm::global_datafile->is_open() || !*ad_comm::global_datafile) {
    std::cerr << "Error trying to open data input file " << name << "\n";
    delete ad_comm::global_datafile;
    ad_comm::global_datafile = nullptr;
  }
}

void open_log_file(const std::string& program) {
  std::string name = program + ".log";
  delete ad_comm::global_logfile;
  ad_comm::global_logfile = nullptr;
  // Checked as it is written; a failure only warns.
  auto* log = new result_file<std::ofstream>(name, result_write::in_place, write_failure::warn, "log file");
  if (!log->is_open()) {
    std::cerr << "Error trying to open log file " << name << "\n";
    delete log;
    return;
  }
  ad_comm::global_logfile = log;
}

// The binary file is tried first and only when no text file is named; which
// of the two supplies the start values is the parameter objects' choice.
void open_initial_value_files(const std::string& program) {
  const int binp = option_match(ad_comm::argc, ad_comm::argv, "-binp");
  const int ainp = option_match(ad_comm::argc, ad_comm::argv, "-ainp");
  const bool ascii_named = option_argument(ainp) != nullptr;

  if (ad_comm::global_bparfile == nullptr && !ascii_named) {
    bool named = false;
    std::string name = named_or_default(binp, program + ".bin", invalid_parameter_option, named);
    ad_comm::global_bparfile = new uistream(name.c_str());
    if (!ad_comm::global_bparfile->is_open() || !*ad_comm::global_bparfile) {
      delete ad_comm::global_bparfile;
      ad_comm::global_bparfile = nullptr;
      if (named) {
        ad_fatal("Error trying to open binary inoput par file " + name + "\n", 1);
        return;
      }
    }
  }

  if (ad_comm::global_parfile == nullptr) {
    bool named = false;
    std::string name = named_or_default(ainp, program + ".pin", invalid_parameter_option, named);
    ad_comm::global_parfile = new cifstream(name.c_str(), static_cast<int>(std::ios::in), '#');
    if (!ad_comm::global_parfile->is_open() || !*ad_comm::global_parfile) {
      delete ad_comm::global_parfile;
      ad_comm::global_parfile = nullptr;
      if (named) ad_fatal("Error trying to open ascii inoput par file " + name + "\n", 1);
    }
  }
}

}  // namespace

void ad_comm::allocate() {
  directory_prefix = '/';
  const std::string program = apply_working_directory(base_program_name());
  adprogram_name = adstring(program.c_str());
  open_data_file(program);
  // A slave of a parallel run writes no file: the master writes them all.
  if (ad_comm::pvm_manager != parallel_slave) open_log_file(program);
  open_initial_value_files(program);
}
