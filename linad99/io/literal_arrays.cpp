// Parsing of vector literals, matrix literals and value files, shared by the
// constructors and fills of every array type that takes a text. Words are
// gathered in std::string with their length tested as they grow, so neither a
// literal nor a file can write past a buffer; every error is a message on the
// error stream and the exit hook with status 1.
#include "io/literal_arrays.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "engine/exit_hooks.hpp"

namespace {

// The space class of the classic locale, which separates words.
bool is_blank(int c) {
  // Takes an int so that the result of in.get() can be passed unconverted; callers holding a char
  // go through unsigned char first.
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The terminating null is not a letter, so decode_word can test the character where strtod stopped
// even when the whole word was used.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The largest single-precision value, which the decoder takes as an overflow.
constexpr double single_precision_max = 3.4028234663852886e38;

// Building a std::string from a null pointer is undefined, so optional texts pass through here
// before they are scanned or put in a message.
std::string text_of(const char* s) { return s ? s : ""; }

// The exit hook may return, so callers follow this with a return that tells their own caller to
// stop.
void fail(const std::string& text) { ad_fatal(text, 1); }

}  // namespace

// "{1,2.5,-3}" has two commas, so count is 3 and the blanked copy splits into "1", "2.5" and "-3".
// A text without braces comes back ok with no words, and the caller uses s itself as the file
// name.
vector_literal scan_vector_literal(const char* s, const char* routine) {
  vector_literal result;
  const std::string text = text_of(s);
  // The blanking works on a copy because the messages quote the text as given.
  std::string work = text;
  int opening = 0;
  int closing = 0;
  int commas = 0;
  for (char& c : work) {
    if (c == '{') {
      ++opening;
      c = ' ';
    } else if (c == '}') {
      ++closing;
      c = ' ';
    } else if (c == ',') {
      ++commas;
      c = ' ';
    }
  }
  if (opening != closing) {
    fail(std::string("Unbalanced braces in ") + routine + "\n" + text + "\n");
    return result;
  }
  if (opening > 1) {
    fail(std::string("Only one level of braces allowed in ") + routine + "\n" + text + "\n");
    return result;
  }
  result.braced = opening == 1;
  if (result.braced) {
    result.count = commas + 1;
    std::size_t pos = 0;
    while (static_cast<int>(result.words.size()) < result.count) {
      while (pos < work.size() && is_blank(static_cast<unsigned char>(work[pos]))) ++pos;
      // Running out of words is no error here: "{1,,3}" keeps count 3 with the words "1" and "3",
      // and decode_words later reports element 3 as missing. "{}" likewise has count 1 and no
      // word.
      if (pos == work.size()) break;
      const std::size_t start = pos;
      while (pos < work.size() && !is_blank(static_cast<unsigned char>(work[pos]))) ++pos;
      if (pos - start > max_literal_word_length) {
        fail("Field longer than " + std::to_string(max_literal_word_length) + " characters in " +
             routine + "\nError occurred at element " + std::to_string(result.words.size() + 1) +
             "\n" + text + "\n");
        return result;
      }
      result.words.push_back(work.substr(start, pos - start));
    }
  }
  // Set only at the end, so every early return above leaves ok false.
  result.ok = true;
  return result;
}

// An empty or all-blank file succeeds with no words.
bool read_value_file(const char* name, const char* type, std::vector<std::string>& words) {
  const std::string file = text_of(name);
  const std::string constructor =
      std::string(" in ") + type + " constructor " + type + "::" + type + "(char * filename)\n";
  std::ifstream in(file);
  if (!in) {
    fail("Error opening file " + file + constructor);
    return false;
  }
  words.clear();
  // Character by character through the stream, so that a failed read sets the
  // stream state rather than escaping as an exception, and a word's length is
  // tested before it can grow without bound.
  std::string word;
  for (;;) {
    // Kept as an int so that end of file stays distinct from every byte value.
    const int c = in.get();
    const bool at_end = c == std::char_traits<char>::eof();
    // Reaching the end normally sets the eof and fail bits but not bad, so bad marks a real read
    // failure. The element named is the one being read, one past the words already stored.
    if (at_end && in.bad()) {
      fail("Error reading file " + file + constructor + "Error appears to have occurred at element" +
           std::to_string(words.size() + 1) + "\nStream state is " +
           std::to_string(static_cast<int>(in.rdstate())) + "\n");
      return false;
    }
    // In a run of blanks, word is already empty after the first one, so no empty words are stored.
    if (at_end || is_blank(c)) {
      // A word that ends at the end of the file, without a line break, counts.
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (at_end) return true;
      continue;
    }
    word.push_back(static_cast<char>(c));
    // Tested after each character, so a word of 500 is accepted and the 501st character ends the
    // read.
    if (word.size() > max_literal_word_length) {
      fail("Error reading file " + file + constructor + "Error appears to have occurred at element" +
           std::to_string(words.size() + 1) + "\nField longer than " +
           std::to_string(max_literal_word_length) + " characters\n");
      return false;
    }
  }
}

decoded_word decode_word(const std::string& w) {
  decoded_word result;
  // strtod would turn an empty word into 0 without complaint, and a missing value would pass as a
  // zero.
  if (w.empty()) {
    result.status = decode_status::not_a_number;
    return result;
  }
  const char* start = w.c_str();
  char* end = nullptr;
  result.value = std::strtod(start, &end);
  // The offset never exceeds the word's length, which keeps the substr in decode_words within
  // range.
  result.stop = static_cast<std::size_t>(end - start);
  // "1d5" stops at the d with value 1 and is rejected, rather than being read as 1.
  if (is_letter(*end)) {
    result.status = decode_status::not_a_number;
  } else if (std::fabs(result.value) == single_precision_max) {
    result.status = decode_status::overflow;
  }
  return result;
}

decode_report literal_constructor_report(const char* type) {
  decode_report r;
  const std::string name = std::string(type) + "::" + type;
  r.decode_line = "Error decoding field  in " + name + "(char * filename) \n";
  r.overflow_line = "Overflow Error decoding field  in " + name + "(char * ) \n";
  r.decode_shows = offending_shown::whole_word;
  r.overflow_shows = offending_shown::whole_word;
  return r;
}

decode_report file_constructor_report(const char* type, const char* s) {
  decode_report r;
  const std::string tail = " in " + std::string(type) + "::" + type + "(char * filename) \n";
  r.decode_line = "Error decoding field " + text_of(s) + tail;
  r.overflow_line = "Overflow Error decoding field " + text_of(s) + tail;
  r.decode_shows = offending_shown::four_from_stop;
  r.overflow_shows = offending_shown::four_from_stop;
  return r;
}

// Stops at the first word that fails, with the elements before it already written to out, which
// must have room for count values.
bool decode_words(const std::vector<std::string>& words, int count, int first_element,
                  const decode_report& report, double* out) {
  // A named empty string lets the reference below bind to either operand without copying a word.
  static const std::string missing;
  for (int j = 0; j < count; ++j) {
    const std::string& word = static_cast<std::size_t>(j) < words.size() ? words[j] : missing;
    const decoded_word d = decode_word(word);
    if (d.status == decode_status::ok) {
      out[j] = d.value;
      continue;
    }
    const bool overflow = d.status == decode_status::overflow;
    std::string text = overflow ? report.overflow_line : report.decode_line;
    // Reported by the vector's own index: with first_element 5, the third word is element 7.
    text += "Error occurred at element " + std::to_string(first_element + j) + "\n";
    switch (overflow ? report.overflow_shows : report.decode_shows) {
      case offending_shown::whole_word:
        text += "Offending characters start with " + word + "\n";
        break;
      case offending_shown::four_from_stop:
        // For "12x4567" the conversion stops at offset 2, so "x456" is shown.
        text += "Offending characters start with " + word.substr(d.stop, 4) + "\n";
        break;
      case offending_shown::nothing:
        break;
    }
    fail(text);
    return false;
  }
  return true;
}

// The count comes from commas, so a missing value between two commas passes here and is left to
// decode_words. It is at least 1 for a braced literal, so no literal fits a vector of size 0.
bool check_fill_count(const vector_literal& literal, int size, const char* routine, const char* s) {
  if (literal.count < size) {
    fail(std::string("Not enough elements to fill vector in ") + routine + "\n" + text_of(s) + "\n");
    return false;
  }
  if (literal.count > size) {
    fail(std::string("Too many elements for size of vector in ") + routine + "\n" + text_of(s) +
         "\n");
    return false;
  }
  return true;
}

// "{1,2},{3,4,5}" gives the rows "{1,2}" with count 2 and "{3,4,5}" with count 3; the comma
// between them is not counted.
bool scan_matrix_literal(const char* s, const char* routine, std::vector<literal_row>& rows) {
  const std::string text = text_of(s);
  const std::string unbalanced = std::string("Unbalanced braces in ") + routine + "\n";
  rows.clear();
  std::size_t open_at = 0;
  bool inside = false;
  int commas = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      if (inside) {
        // Positions count from 1, as a reader counts the characters.
        fail(unbalanced + "at character " + std::to_string(i + 1) + "\n");
        return false;
      }
      inside = true;
      open_at = i;
      commas = 0;
    } else if (c == '}') {
      if (!inside) {
        fail(unbalanced + "at character " + std::to_string(i + 1) + "\n");
        return false;
      }
      inside = false;
      // Checked before the row is added, so exactly max_literal_rows rows are still accepted.
      if (static_cast<int>(rows.size()) == max_literal_rows) {
        fail(std::string("Too many rows in ") + routine + "\n");
        return false;
      }
      // The braces stay in the text so that dmatrix::fill can hand each row to the dvector
      // constructor as a literal; without them it would be taken for a file name.
      rows.push_back({text.substr(open_at, i - open_at + 1), commas + 1});
    } else if (c == ',' && inside) {
      ++commas;
    }
  }
  // A brace left open shows only once the text has ended, so the message quotes the text instead
  // of a position.
  if (inside) {
    fail(unbalanced + text + "\n");
    return false;
  }
  return true;
}

bool check_matrix_literal_shape(const std::vector<literal_row>& rows, const std::vector<int>& lengths,
                                const char* short_routine, bool echo) {
  const std::string tail = std::string(" for ") + short_routine + " \n";
  // The row counts must agree before the loop, which indexes lengths by the position in rows.
  if (rows.size() < lengths.size()) {
    fail(" Not enough rows in the data" + tail);
    return false;
  }
  if (rows.size() > lengths.size()) {
    fail(" Too many rows in the data" + tail);
    return false;
  }
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // Rows are numbered from 1 in the messages, whatever the matrix's own lowest row index is.
    const int row = static_cast<int>(k) + 1;
    if (echo) {
      std::cout << "row  " << row << " matrix  " << lengths[k] << "  colvector " << rows[k].count
                << "\n";
    }
    if (rows[k].count < lengths[k]) {
      // Brings out the echoed rows, including the failing one, ahead of the message on the error
      // stream.
      std::cout.flush();
      fail(" Not enough columns in the data in row " + std::to_string(row) + tail);
      return false;
    }
    if (rows[k].count > lengths[k]) {
      std::cout.flush();
      fail(" Too many columns in the data in row " + std::to_string(row) + tail);
      return false;
    }
  }
  return true;
}
