// The command line of a model called as a library routine: the caller passes
// the options as one string of blank-separated words, and these routines turn
// it into an argument vector whose slot 0 is the program name followed by
// ".exe" (so the files are named after the program as on a command line).
// Only ' ' separates words: a tab belongs to a word. Errors go through the
// exit hook, which a library call binds to spdll_exit so that it returns:
// each routine then says what it hands back.
#pragma once

// The longest option string and the most options an argument vector made by
// parse_dll_options holds.
inline constexpr int max_option_string_length = 1000;
inline constexpr int max_dll_options = 200;

// Walks the words of a copy of a text.
class string_parser {
 public:
  // Copies s and finds its first word. When s is longer than max characters:
  // "string too long in string_parser" on standard error and the exit hook
  // with status 1; when the hook returns the parser holds no words and
  // accepted() is false.
  string_parser(const char* s, int max);
  ~string_parser();
  string_parser(const string_parser&) = delete;
  string_parser& operator=(const string_parser&) = delete;

  // n = the length of the current word, 0 when there are no more. Returns
  // its start (not terminated: read n characters) and moves to the next word.
  char* get_next_option(int& n);
  bool accepted() const { return text_copy != nullptr; }

 private:
  void find_item();

  char* text_copy;     // the owned copy; null when the text was refused
  char* next_pos;      // where the search for the next word starts
  char* item;          // the current word, inside text_copy
  int item_length;     // its length; 0 when there is none
};

// A new argument vector of max_dll_options + 2 slots from malloc: slot 0 =
// pname + ".exe", slots 1.. the words of sp (each echoed on its own line on
// standard output), the rest null; nopt (written through) = 1 + the number
// of words stored. A word past max_dll_options prints "maximum number of
// command lne arguemtns exceeded" on standard error and is dropped. An sp
// longer than max_option_string_length ends through the exit hook (see
// string_parser); when the hook returns the vector is empty: every slot null
// and nopt 0. Free it with cleanup_argv.
char** parse_dll_options(char* pname, const int& nopt, char* sp);

// Fills the caller's argument vector *pargv, which has slot_count slots each
// holding a string of slot_length bytes: slot 0 = pname + ".exe", slots 1..
// the words of sp; nopt = 1 + the number of words stored. Words that find no
// slot print the message of the form above and are dropped. When pname +
// ".exe" or a word does not fit its slot (with its terminator): "option too
// long for the caller's argument slot in parse_dll_options" on standard error
// and the exit hook with status 1; when the hook returns nothing was written
// and nopt is 0. The strings already in the slots are the caller's.
void parse_dll_options(char* pname, const int& nopt, char* sp, char*** pargv, int slot_count,
                       int slot_length);

// The caller's argument vector *pargv (of at least two slots, slot 0 holding
// slot_length bytes) for a call without options: slot 0 = pname + ".exe",
// slot 1 = null (the caller keeps its own pointer to any string it had
// there), nopt = 1. A name that does not fit slot 0 is refused as by the
// caller-vector form above.
void no_dll_options(char* pname, const int& nopt, char*** pargv, int slot_length);

// Frees the strings of slots 0..nopt and then the vector of an argument
// vector made by parse_dll_options, and sets *pargv to null. Nothing happens
// when pargv or *pargv is null.
void cleanup_argv(int nopt, char*** pargv);

// Copies at most n characters of src into dst (as strncpy) and stores a NUL
// at dst[n], which must exist; returns dst.
char* copy_option_text(char* dst, const char* src, int n);
