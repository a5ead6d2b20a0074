// Option search over an argument vector or over a string of blank-separated
// words. The string forms split a copy of the text, so the caller's string
// is never written.
#include "cmdline/option_match.hpp"

#include <cstring>
#include <vector>

#include "strings/adstring.hpp"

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

namespace {

// Cuts the copy into words in place: each run of blanks becomes terminators.
std::vector<char*> split_at_blanks(adstring& copy) {
  std::vector<char*> words;
  char* p = copy;
  while (*p != '\0') {
    if (*p == ' ') {
      *p++ = '\0';
      continue;
    }
    words.push_back(p);
    while (*p != '\0' && *p != ' ') ++p;
  }
  return words;
}

}  // namespace

int option_match(char* text, const char* option) {
  int nopt = 0;
  return option_match(text, option, nopt);
}

int option_match(char* text, const char* option, const int& nopt) {
  int& count = const_cast<int&>(nopt);
  count = 0;
  adstring copy(text);
  std::vector<char*> words = split_at_blanks(copy);
  int n = static_cast<int>(words.size());
  for (int i = 0; i < n; ++i) {
    if (std::strcmp(words[i], option) != 0) continue;
    for (int k = i + 1; k < n && words[k][0] != '-'; ++k) ++count;
    return i + 1;
  }
  return -1;
}
