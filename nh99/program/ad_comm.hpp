// The program's command line, its name and its global files, kept in statics
// so every part of the system reads them without a pointer to the model. The
// engine's part (argc, argv, the log file) is the AD library's ad_comm_base;
// everything else lives here, with the framework.
#pragma once

#include <fstream>
#include <ios>

#include "cmdline/ad_comm_base.hpp"
#include "strings/adstring.hpp"

class adtimer;
class cifstream;
class uistream;
class uostream;

class ad_comm : public ad_comm_base {
 public:
  // Stores the command line, installs the signal handlers, derives the
  // program name, answers -? and -help (help text, then the exit hook with
  // status 0, before any file is opened), then calls allocate().
  ad_comm(int argc, char** argv);
  // allocate() on the command line stored before.
  ad_comm();
  // Deletes the timers and the files allocate() opened; pointers become null.
  virtual ~ad_comm();

  // Program name, working directory (-wd), data file (-ind), log file and the
  // initial-value files (-binp, -ainp). The name is derived afresh from
  // argv[0] each time, so a second call gives the same name; the data and
  // log files are opened again, an initial-value file only while none is open.
  void allocate();
  // Has nothing to do in a single-process run.
  virtual void get_slave_assignments();
  // Replaces a path by the text after its last "\\", "/" or ":" (the last
  // character is not examined, so "dir/" stays whole).
  static void strip_full_path(adstring& path);
  // Switches the data file part way through a data section: the file open
  // (if any) is closed and the position reached in it returned (0 when none
  // was open); s, behind the -wd directory, is opened as the new data file and
  // moved to pos when pos is not 0, so that passing back a returned position
  // goes on where the earlier file stopped. A file that cannot be opened:
  // "Error trying to open data input file " and s on standard error and the
  // exit hook with status 1; when the hook returns, the file open before is
  // left as it was and the result is -1.
  static std::streampos change_datafile_name(const adstring& s, const std::streampos& pos = 0);
  // The same for the text initial-value file, with s used as it is (no -wd
  // directory) and "Error trying to open parameter input file ".
  static std::streampos change_pinfile_name(const adstring& s, const std::streampos& pos = 0);
  // exit_handler for SIGFPE, SIGSEGV, SIGILL and SIGINT, and for the signals
  // that end a process from outside (SIGTERM, SIGHUP, SIGQUIT, SIGABRT, ...).
  static void set_signal_handlers();

  // The stem every file of the run is named after: argv[0] with its last
  // component lower-cased and its extension cut, behind the -wd directory.
  static adstring adprogram_name;
  // The -wd directory with a trailing "/", empty without -wd.
  static adstring working_directory_path;
  // A sub-directory name for modules that use one; not set here.
  static adstring subdir;
  // The path separator: "\\" until allocate() sets "/".
  static char directory_prefix;
  // 1 once -wd was accepted; fixed-name files are then named after the program.
  static int wd_flag;
  // 1 when -time was given; ptm and ptm1 are then two running timers.
  static int time_flag;
  static adtimer* ptm;
  static adtimer* ptm1;
  // 1 when -noatlas was given; nothing reads it.
  static int no_atlas_flag;
  // Band width of banded random-effects Hessians (-bw).
  static int bandwidth;
  // Handle of a parallel-evaluation manager: always 0, there is none here.
  static int pvm_manager;
  // A switch of the random-effects modules; not set here.
  static int no_ln_det_choleski_flag;

  // The data file (comment-skipping text), null when it could not be opened.
  static cifstream* global_datafile;
  // The text and binary initial-value files, null when absent.
  static cifstream* global_parfile;
  static uistream* global_bparfile;
  // The text and binary parameter files while the parameters are saved.
  static std::ofstream* global_savefile;
  static uostream* global_bsavefile;
};
