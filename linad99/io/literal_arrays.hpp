// Parsing of the texts that give arrays their values: vector literals such as
// "{1,2.5,-3}", matrix literals (one braced vector literal per row) and value
// files (words separated by white space). Every constructor and fill that
// takes a text goes through these; each passes the names its messages carry.
// Words are held in std::string, so an over-long word is reported, never overflows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The longest word a literal or a value file may hold.
constexpr std::size_t max_literal_word_length = 500;
// The most rows a matrix literal may give.
constexpr int max_literal_rows = 5050;

// A vector text once its braces and commas have been counted and blanked.
struct vector_literal {
  bool ok = false;      // false once an error has been reported
  bool braced = false;  // one pair of braces: a literal; none: a file name
  int count = 0;        // values of a literal: its commas plus one
  // The literal's first `count` words; fewer when values are missing.
  std::vector<std::string> words;
};

// Counts the braces and commas of s, treating them as blanks, and reads a
// literal's words. Unbalanced braces, more than one pair and an over-long word
// are reported under routine (such as "dvector::fill(const char * s)"),
// followed by s. A null s is the empty text.
vector_literal scan_vector_literal(const char* s, const char* routine);

// Reads the words of the value file name into words. Failing to open it, a
// read failure other than the end of the file and an over-long word are
// reported as errors of the constructor of type ("dvector", "dvar_vector").
bool read_value_file(const char* name, const char* type, std::vector<std::string>& words);

// The outcome of decoding one word as a decimal number.
enum class decode_status { ok, not_a_number, overflow };
struct decoded_word {
  double value = 0;
  decode_status status = decode_status::ok;
  std::size_t stop = 0;  // where the conversion stopped
};

// Standard string-to-double conversion of w. A letter where it stops rejects
// the word; other trailing characters are ignored ("2.5;" is 2.5, "*" is 0).
// Plus or minus the largest single-precision value is rejected as an overflow.
// An empty word (a value missing from a literal) is rejected as well.
decoded_word decode_word(const std::string& w);

// What a decoding failure shows after its element line.
enum class offending_shown { whole_word, four_from_stop, nothing };

// How one routine reports a word that does not decode: a first line, then
// "Error occurred at element " and the element, then the offending characters.
struct decode_report {
  std::string decode_line;
  std::string overflow_line;
  offending_shown decode_shows = offending_shown::whole_word;
  offending_shown overflow_shows = offending_shown::whole_word;
};

// The reports of the constructors of type from a literal and from file s.
decode_report literal_constructor_report(const char* type);
decode_report file_constructor_report(const char* type, const char* s);

// Decodes words into out[0 .. count - 1], a missing word counting as empty;
// element j is reported as first_element + j. False after a reported error.
bool decode_words(const std::vector<std::string>& words, int count, int first_element,
                  const decode_report& report, double* out);

// Checks that a fill from literal finds exactly `size` values in it; too few
// or too many is reported under routine, followed by s.
bool check_fill_count(const vector_literal& literal, int size, const char* routine, const char* s);

// One row of a matrix literal: its text from the opening to the closing brace
// and the number of values in it (its commas plus one).
struct literal_row {
  std::string text;
  int count = 0;
};

// Splits the matrix literal s into its rows, ignoring the text between them.
// A brace opened inside braces, closed outside them or left open, and more
// than max_literal_rows rows are reported under routine
// ("dmatrix::fill(const char * s)").
bool scan_matrix_literal(const char* s, const char* routine, std::vector<literal_row>& rows);

// Checks the rows of a matrix literal against the lengths of the matrix's
// rows, lowest row first; the counts are reported under short_routine
// ("dmatrix::fill(const char *)"). With echo, each row first prints
// "row  k matrix  length  colvector count" on the standard output.
bool check_matrix_literal_shape(const std::vector<literal_row>& rows, const std::vector<int>& lengths,
                                const char* short_routine, bool echo);
