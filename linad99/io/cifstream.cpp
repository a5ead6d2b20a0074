// Opening, comment skipping, the signature, and the readers of words and lines
// of the comment-skipping input stream. Every character comes from the file
// buffer through peek and advance, so none of this touches the stream state
// unless the file cannot be read; fields are gathered in a std::string,
// which never overflows.
#include "io/cifstream.hpp"

#include <cstring>
#include <exception>

#include "io/open_mode.hpp"
#include "io/regular_file.hpp"

namespace {

using traits = std::char_traits<char>;
const int end_of_file = traits::eof();

// The space class of the classic locale.
bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

cifstream::cifstream(const char* name, int mode, char comment)
    : std::ifstream(),
      bp(rdbuf()),
      comment_char(comment),
      comment_line{},
      signature_line{},
      file_name(name),
      line(1),
      field_count(0),
      ignore_eof(1) {
  if (!names_regular_file(name)) {
    setstate(std::ios_base::failbit);
    return;
  }
  open(name, openmode_from_int(mode) | std::ios_base::in);
  if (is_open()) skip_byte_order_mark();
}

// Editors on some systems begin a text file with the UTF-8 byte-order mark;
// read as text it would make the first field (often the comment that is the
// file's signature) an unreadable word. A file that cannot be read is left
// for the first read to report, with the stream's state as every read sets it.
void cifstream::skip_byte_order_mark() {
  static const char mark[] = "\xEF\xBB\xBF";
  const std::streamsize length = sizeof mark - 1;
  try {
    if (bp->sgetc() != traits::to_int_type(mark[0])) return;
    char head[sizeof mark - 1];
    if (bp->sgetn(head, length) == length && std::memcmp(head, mark, length) == 0) return;
    bp->pubseekpos(0, std::ios_base::in);
  } catch (const std::exception&) {
  }
}

cifstream::~cifstream() = default;

namespace {

// One character operation of the file buffer. A buffer that cannot read its
// file throws; that puts the stream in the bad state and reads as the end of
// the file.
template <class Read>
int guarded(std::ios& stream, Read read) {
  try {
    return read();
  } catch (const std::exception&) {
    stream.setstate(std::ios_base::badbit);
    return end_of_file;
  }
}

}  // namespace

long long cifstream::remaining_bytes() {
  const auto unknown = std::streampos(std::streamoff(-1));
  try {
    const std::streampos here = bp->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (here == unknown) return -1;
    const std::streampos end = bp->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (end == unknown || bp->pubseekpos(here, std::ios_base::in) != here) return -1;
    return static_cast<long long>(end - here);
  } catch (const std::exception&) {
    return -1;
  }
}

int cifstream::peek_char() {
  return guarded(*this, [this] { return bp->sgetc(); });
}

int cifstream::next_char() {
  return guarded(*this, [this] { return bp->snextc(); });
}

int cifstream::take_char() {
  return guarded(*this, [this] { return bp->sbumpc(); });
}

void cifstream::filter() {
  const int comment_start = traits::to_int_type(comment_char);
  int c = peek_char();
  while (is_space(c)) c = next_char();
  // Once a read has failed, comment lines are left to be read as words.
  while (good() && c != end_of_file && c == comment_start) {
    int n = 0;
    while (c != end_of_file && c != '\n') {
      if (n < comment_length) comment_line[n++] = traits::to_char_type(c);
      c = next_char();
    }
    comment_line[n] = '\0';
    if (line == 1) std::strcpy(signature_line, comment_line);
    ++line;
    field_count = 0;
    if (c == '\n') c = next_char();
    // Only blanks and newlines here: a line that starts with a tab and then
    // the comment character is read as a field.
    while (c == ' ' || c == '\n') c = next_char();
  }
}

int cifstream::get_field(std::string& field, field_mode mode) {
  filter();
  int c = peek_char();
  while (is_space(c)) c = next_char();
  field.clear();
  if (mode == field_mode::word) {
    while (c != end_of_file && !is_space(c) && field.size() < field_length) {
      field.push_back(traits::to_char_type(c));
      c = next_char();
    }
  } else {
    while (c != end_of_file && field.size() < field_length) {
      field.push_back(traits::to_char_type(c));
      c = next_char();
    }
  }
  ++field_count;
  return static_cast<int>(field.size());
}

const char* cifstream::signature() {
  if (signature_line[0] != '\0') return signature_line;
  int c = peek_char();
  int n = 0;
  while (c != end_of_file && c != '\n') {
    if (n < comment_length) signature_line[n++] = traits::to_char_type(c);
    c = next_char();
  }
  signature_line[n] = '\0';
  std::strcpy(comment_line, signature_line);
  if (c == '\n') take_char();
  ++line;
  return signature_line;
}

cifstream& cifstream::getline(char* buf, int n, char delim) {
  filter();
  const int stop = traits::to_int_type(delim);
  int k = 0;
  // The first character is taken whatever it is; each later one only when
  // there is room for it, so a full buffer loses nothing of the line.
  int c = take_char();
  while (k < n && !eof() && c != end_of_file && c != stop) {
    buf[k++] = traits::to_char_type(c);
    if (k < n) c = take_char();
  }
  buf[k] = '\0';
  return *this;
}

cifstream& cifstream::operator>>(adstring& t) {
  std::string field;
  get_field(field, field_mode::word);
  t.realloc(field.c_str());
  return *this;
}

cifstream& cifstream::operator>>(std::string& t) {
  get_field(t, field_mode::word);
  return *this;
}

cifstream& cifstream::operator>>(char* s) {
  std::string field;
  get_field(field, field_mode::word);
  std::memcpy(s, field.c_str(), field.size() + 1);
  return *this;
}

cifstream& cifstream::operator>>(line_adstring& t) {
  std::string field;
  get_field(field, field_mode::line);
  t.realloc(field.c_str());
  return *this;
}
