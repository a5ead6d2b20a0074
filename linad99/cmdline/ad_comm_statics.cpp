// The command-line statics the engine reads; the framework defines the others.
#include "cmdline/ad_comm.hpp"

int ad_comm::argc = 0;
char** ad_comm::argv = nullptr;
std::ofstream* ad_comm::global_logfile = nullptr;
