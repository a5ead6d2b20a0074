// The program's command line and global files. The engine reads only the
// command line and the log file; the framework defines the rest of the class.
#pragma once

#include <fstream>

class ad_comm {
 public:
  // The command line as the framework stored it at start-up; 0 and null
  // before then, so option searches made earlier find nothing.
  static int argc;
  static char** argv;
  // The program's log file, null when none is open.
  static std::ofstream* global_logfile;
};
