// What the engine reads of the program's command line: the words themselves
// and the program's log file, kept in statics so the engine's options
// (searched with option_match) and its file reports reach them without a
// pointer to the model. The framework's ad_comm derives from this base and
// stores them at start-up, so there they read as ad_comm::argc and so on.
#pragma once

#include <fstream>

class ad_comm_base {
 public:
  // The command line as the framework stored it at start-up; 0 and null
  // before then, so option searches made earlier find nothing.
  static int argc;
  static char** argv;
  // The program's log file, null when none is open.
  static std::ofstream* global_logfile;

 protected:
  ad_comm_base() = default;
  ~ad_comm_base() = default;
};
