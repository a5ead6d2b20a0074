// Option strings turned into argument vectors for a model called as a
// library routine. The vectors and their strings come from malloc, because
// the caller frees them with cleanup_argv or, for its own vector, itself.
#include "program/library_call_options.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "engine/exit_hooks.hpp"

namespace {

const char too_many_options[] = "maximum number of command lne arguemtns exceeded\n";
const char slot_too_short[] = "option too long for the caller's argument slot in parse_dll_options\n";

// The words of sp in order (sp is not limited in length here).
std::vector<std::string> words_of(const char* sp) {
  std::vector<std::string> words;
  // With INT_MAX as the limit, the caller-vector form is not held to max_option_string_length.
  string_parser parser(sp, INT_MAX);
  for (;;) {
    int n = 0;
    const char* word = parser.get_next_option(n);
    if (n == 0) break;
    words.emplace_back(word, static_cast<std::size_t>(n));
  }
  return words;
}

// A null name counts as empty and gives ".exe".
std::string program_slot_text(const char* pname) {
  return std::string(pname ? pname : "") + ".exe";
}

// Whether text and its terminator fit a caller's slot of slot_length bytes.
bool fits_slot(const char* slot, const std::string& text, int slot_length) {
  // The strict comparison leaves a byte for the terminator: a slot of 7 bytes takes "ab.exe" with
  // its 6 characters, a slot of 6 does not.
  return slot != nullptr && slot_length > 0 &&
         text.size() < static_cast<std::size_t>(slot_length);
}

void write_slot(char* slot, const std::string& text) {
  copy_option_text(slot, text.c_str(), static_cast<int>(text.size()));
}

// Frees what a new vector holds so far and leaves every slot null.
void empty_vector(char** argv) {
  for (int k = 0; k < max_dll_options + 2; ++k) {
    std::free(argv[k]);
    argv[k] = nullptr;
  }
}

char* new_string(const std::string& text) {
  char* s = static_cast<char*>(std::malloc(text.size() + 2));
  memory_allocate_error("an option of the argument vector", s);
  if (s) write_slot(s, text);
  return s;
}

}  // namespace

// A null text is treated as empty, so it is accepted and holds no words.
string_parser::string_parser(const char* s, int max)
    : text_copy(nullptr), next_pos(nullptr), item(nullptr), item_length(0) {
  if (s == nullptr) s = "";
  const std::size_t length = std::strlen(s);
  if (length > static_cast<std::size_t>(max)) {
    ad_fatal("string too long in string_parser\n", 1);
    return;
  }
  text_copy = new char[length + 20];
  std::memcpy(text_copy, s, length + 1);
  next_pos = text_copy;
  find_item();
}

string_parser::~string_parser() { delete[] text_copy; }

// At the end of the text the item is left on the terminator with length 0, which is the sign for
// no more words. In "-est  -nox" the first word is at offset 0 with length 4, and the next search
// skips two blanks to offset 6.
void string_parser::find_item() {
  while (*next_pos == ' ') ++next_pos;
  item = next_pos;
  while (*next_pos != ' ' && *next_pos != '\0') ++next_pos;
  item_length = static_cast<int>(next_pos - item);
}

char* string_parser::get_next_option(int& n) {
  n = item_length;
  char* start = item;
  // The parser is always one word ahead. The test also keeps a refused parser, whose pointers are
  // null, from searching.
  if (item_length > 0) find_item();
  return start;
}

char** parse_dll_options(char* pname, const int& nopt_c, char* sp) {
  // The count is written through a const reference, so the caller must pass a modifiable int
  // variable; with a literal the result would be lost in a temporary.
  int& nopt = const_cast<int&>(nopt_c);
  nopt = 0;
  // calloc makes every slot null. Of the 202 slots, words take at most 1 to 200, so the slot after
  // the last word is always null.
  char** argv = static_cast<char**>(std::calloc(max_dll_options + 2, sizeof(char*)));
  memory_allocate_error("the argument vector", argv);
  if (!argv) return nullptr;
  string_parser parser(sp, max_option_string_length);
  if (!parser.accepted()) return argv;  // refused through a hook that returned: empty

  int i = 1;
  for (;;) {
    int n = 0;
    const char* word = parser.get_next_option(n);
    if (n == 0) break;
    if (i > max_dll_options) {
      std::cerr << too_many_options;
      // Going on instead of stopping gives one message for each dropped word.
      continue;
    }
    argv[i] = new_string(std::string(word, static_cast<std::size_t>(n)));
    if (!argv[i]) {
      empty_vector(argv);
      return argv;
    }
    std::cout << argv[i] << '\n';
    ++i;
  }
  argv[0] = new_string(program_slot_text(pname));
  if (!argv[0]) {
    empty_vector(argv);
    return argv;
  }
  // Set last, so every earlier return leaves it 0. For "-est -nox" i ends at 3: the name and two
  // words.
  nopt = i;
  return argv;
}

void parse_dll_options(char* pname, const int& nopt_c, char* sp, char*** pargv, int slot_count,
                       int slot_length) {
  int& nopt = const_cast<int&>(nopt_c);
  nopt = 0;
  if (pargv == nullptr || *pargv == nullptr) return;
  char** argv = *pargv;
  std::vector<std::string> words = words_of(sp);
  // Slot 0 is kept for the name: 4 slots leave room for 3 words, and 5 words give 2 messages.
  // Counts below 2 give 0 rather than a negative number turned into a huge size.
  const std::size_t room = slot_count > 1 ? static_cast<std::size_t>(slot_count - 1) : 0;
  for (std::size_t k = room; k < words.size(); ++k) std::cerr << too_many_options;
  if (words.size() > room) words.resize(room);

  // Every text is checked before any is written, so a refusal leaves the
  // caller's strings as they were.
  const std::string name = program_slot_text(pname);
  bool fit = slot_count > 0 && fits_slot(argv[0], name, slot_length);
  for (std::size_t k = 0; fit && k < words.size(); ++k) {
    fit = fits_slot(argv[k + 1], words[k], slot_length);
  }
  if (!fit) {
    ad_fatal(slot_too_short, 1);
    return;
  }
  // Slots after the last word keep their old strings and no null is stored, so only nopt tells
  // where the arguments end.
  for (std::size_t k = 0; k < words.size(); ++k) write_slot(argv[k + 1], words[k]);
  write_slot(argv[0], name);
  nopt = 1 + static_cast<int>(words.size());
}

void no_dll_options(char* pname, const int& nopt_c, char*** pargv, int slot_length) {
  int& nopt = const_cast<int&>(nopt_c);
  nopt = 0;
  if (pargv == nullptr || *pargv == nullptr) return;
  char** argv = *pargv;
  const std::string name = program_slot_text(pname);
  if (!fits_slot(argv[0], name, slot_length)) {
    ad_fatal(slot_too_short, 1);
    return;
  }
  write_slot(argv[0], name);
  argv[1] = nullptr;
  nopt = 1;
}

void cleanup_argv(int nopt, char*** pargv) {
  if (pargv == nullptr || *pargv == nullptr) return;
  char** argv = *pargv;
  // Slot nopt itself is null in a vector from parse_dll_options, and freeing null does nothing. A
  // full vector has nopt 201, its last slot.
  for (int k = 0; k <= nopt; ++k) std::free(argv[k]);
  std::free(argv);
  *pargv = nullptr;
}

// dst needs n + 1 bytes, and n must not be negative. A shorter src is padded with NULs up to n.
char* copy_option_text(char* dst, const char* src, int n) {
  std::strncpy(dst, src, static_cast<std::size_t>(n));
  dst[n] = '\0';
  return dst;
}
