// Option search over an argument vector.
#include "cmdline/option_match.hpp"

#include <cstring>

int option_match(int argc, char** argv, const char* option) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], option) == 0) return i;
  }
  return -1;
}

int option_match(int argc, char** argv, const char* option, const int& nopt) {
  int& count = const_cast<int&>(nopt);
  count = 0;
  int found = option_match(argc, argv, option);
  if (found < 0) return -1;
  for (int i = found + 1; i < argc && argv[i][0] != '-'; ++i) ++count;
  return found;
}
