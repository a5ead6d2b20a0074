// The command-line statics the engine reads.
#include "cmdline/ad_comm_base.hpp"

int ad_comm_base::argc = 0;
char** ad_comm_base::argv = nullptr;
std::ofstream* ad_comm_base::global_logfile = nullptr;
