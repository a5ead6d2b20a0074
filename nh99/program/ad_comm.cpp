// Construction and destruction of ad_comm and the statics the framework owns
// (the engine's three live in the AD library). The constructor runs first in
// every model program: it keeps the command line, installs the signal
// handlers, answers the help options before any file exists, then opens the
// run's files through allocate().
#include "program/ad_comm.hpp"

#include <string>

#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "io/binary_streams.hpp"
#include "io/cifstream.hpp"
#include "parallel/message_transport.hpp"
#include "program/help_text.hpp"
#include "program/program_name.hpp"
#include "tools/adtimer.hpp"

adstring ad_comm::adprogram_name;
adstring ad_comm::working_directory_path;
adstring ad_comm::subdir;
char ad_comm::directory_prefix = '\\';
int ad_comm::wd_flag = 0;
int ad_comm::time_flag = 0;
adtimer* ad_comm::ptm = nullptr;
adtimer* ad_comm::ptm1 = nullptr;
int ad_comm::no_atlas_flag = 0;
int ad_comm::bandwidth = 0;
int ad_comm::pvm_manager = 0;
int ad_comm::no_ln_det_choleski_flag = 0;
cifstream* ad_comm::global_datafile = nullptr;
cifstream* ad_comm::global_parfile = nullptr;
uistream* ad_comm::global_bparfile = nullptr;
std::ofstream* ad_comm::global_savefile = nullptr;
uostream* ad_comm::global_bsavefile = nullptr;

namespace {

bool has_option(const char* option) { return option_match(ad_comm::argc, ad_comm::argv, option) > -1; }

}  // namespace

ad_comm::ad_comm(int argc_, char** argv_) {
  argc = argc_;
  argv = argv_;

  time_flag = has_option("-time") ? 1 : 0;
  if (time_flag) {
    if (ptm == nullptr) ptm = new adtimer;
    if (ptm1 == nullptr) ptm1 = new adtimer;
  }
  no_atlas_flag = has_option("-noatlas") ? 1 : 0;
  // A parallel run is a property of the program (it installs a transport
  // before its model); -master and -slave are accepted and change nothing.
  pvm_manager = current_parallel_mode();

  set_signal_handlers();

  const char* argv0 = (argc > 0 && argv != nullptr) ? argv[0] : nullptr;
  adprogram_name = adstring(lower_case_program_name(argv0).c_str());

  if (argc > 1 && (has_option("-?") || has_option("-help"))) {
    print_help_text(usage_program_name(argv0).c_str());
    ad_exit(0);
    return;  // a hook that returns still leaves no file behind
  }
  allocate();
}

ad_comm::ad_comm() { allocate(); }

ad_comm::~ad_comm() {
  delete ptm;
  ptm = nullptr;
  delete ptm1;
  ptm1 = nullptr;
  delete global_datafile;
  global_datafile = nullptr;
  delete global_parfile;
  global_parfile = nullptr;
  delete global_bparfile;
  global_bparfile = nullptr;
  delete global_logfile;
  global_logfile = nullptr;
}

void ad_comm::get_slave_assignments() {}
