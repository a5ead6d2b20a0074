// The text input stream through which data and parameter files are read:
// numbers and words separated by white space, with comment lines (from the
// comment character to the end of the line) skipped wherever a field may
// start. The first comment line met is kept as the file's signature. A UTF-8
// byte-order mark that begins the file is passed over.
// Characters are taken straight from the file buffer, so only a number that
// cannot be converted (or a file that cannot be read) changes the stream
// state; callers test the state, and the stream keeps what the first failed
// number met so that their messages can name it.
#pragma once

#include <fstream>
#include <string>

#include "strings/adstring.hpp"

class prevariable;

class cifstream : public std::ifstream {
 public:
  // The longest field a reader returns; a longer word is cut here and its
  // rest begins the next field. A char* target needs field_length + 1 bytes.
  static constexpr int field_length = 7999;
  // The longest comment or signature text kept.
  static constexpr int comment_length = 80;

  // Opens name for input with the opening-mode bits of mode, plus input.
  // A failed open leaves the stream in the fail state; so does a name that
  // is not a regular file (a directory, a pipe), which is never opened.
  cifstream(const char* name, int mode, char comment_char);
  ~cifstream() override;

  adstring get_file_name() const { return file_name; }
  // The last comment line read, comment character included.
  const char* comment() const { return comment_line; }
  // The first comment line of the file; when none has been met yet, the
  // current line of the file is consumed and becomes the signature.
  const char* signature();

  // The bytes of the file after what has been read, or -1 when the file's
  // size or the read position cannot be told.
  long long remaining_bytes();

  cifstream& set_ignore_eof() {
    ignore_eof = 0;
    return *this;
  }
  cifstream& set_use_eof() {
    ignore_eof = 1;
    return *this;
  }
  void set_eof_bit() {}
  void report_error(const char*) {}

  // Skips comments, then stores up to n characters of the text that follows,
  // stopping before delim (which is consumed) or the end of the file, and
  // terminates them: buf needs n + 1 bytes.
  cifstream& getline(char* buf, int n, char delim);

  // Words: up to field_length characters up to white space.
  cifstream& operator>>(adstring& t);
  cifstream& operator>>(std::string& t);
  // For outside callers only: s must hold field_length + 1 bytes.
  cifstream& operator>>(char* s);
  // The rest of the input, newlines included, up to field_length characters.
  cifstream& operator>>(line_adstring& t);

  // Numbers: one word, which must be wholly a decimal number of the type
  // read: an optional sign and digits for the integer types (leading zeros
  // never make it octal), and for the real types also a decimal point and
  // an exponent. A word that is anything else ("3.7" as an int, "19,8",
  // "0x3", "19.8cm"), a number out of the type's range, or no word because
  // the file has ended sets the fail state and leaves x as it was. A lone
  // comment character where a real is expected is passed over.
  cifstream& operator>>(int& x);
  cifstream& operator>>(long& x);
  cifstream& operator>>(long long& x);
  cifstream& operator>>(float& x);
  cifstream& operator>>(double& x);
  // Overwrites the variable's value; nothing is recorded.
  cifstream& operator>>(const prevariable& x);

  // The same readers for targets passed by constant reference, which they
  // overwrite all the same.
  cifstream& operator>>(const adstring& t) { return *this >> const_cast<adstring&>(t); }
  cifstream& operator>>(const line_adstring& t) { return *this >> const_cast<line_adstring&>(t); }
  cifstream& operator>>(const char* s) { return *this >> const_cast<char*>(s); }
  cifstream& operator>>(const int& x) { return *this >> const_cast<int&>(x); }
  cifstream& operator>>(const long& x) { return *this >> const_cast<long&>(x); }
  cifstream& operator>>(const float& x) { return *this >> const_cast<float&>(x); }
  cifstream& operator>>(const double& x) { return *this >> const_cast<double&>(x); }

  // What the first number read that failed while the stream was good met.
  struct number_failure {
    enum class cause { none, end_of_file, not_a_number, out_of_range, unreadable };
    cause why = cause::none;
    // An integer type was read, not a real one.
    bool integer = false;
    // The word read; empty at the end of the file.
    std::string field;
  };
  const number_failure& first_failure() const { return failed_read; }

 private:
  enum class field_mode { word, line };

  // Passes over a UTF-8 byte-order mark at the start of the file.
  void skip_byte_order_mark();

  // The file buffer's peek, advance-and-peek and take. A buffer that cannot
  // read its file throws; here that puts the stream in the bad state and
  // reads as the end of the file, so no exception leaves the stream.
  int peek_char();
  int next_char();
  int take_char();

  // Skips white space and the comment lines that follow it.
  void filter();
  // Skips comments and white space, then reads one field into field;
  // returns its length.
  int get_field(std::string& field, field_mode mode);

  std::filebuf* bp;
  char comment_char;
  char comment_line[comment_length + 1];
  char signature_line[comment_length + 1];
  adstring file_name;
  // 1 until the first comment line is consumed, which then becomes the
  // signature; counts the comment lines consumed.
  int line;
  // Fields read since the last comment line.
  int field_count;
  int ignore_eof;
  number_failure failed_read;

  // Converts field into x, or records why it cannot and sets the fail state.
  template <class T>
  void convert(const std::string& field, T& x);
};
