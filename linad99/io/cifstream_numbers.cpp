// The number readers of the comment-skipping input stream. Each reads one
// word and converts it with a string stream in its default format, so the
// number ends at the first character that cannot continue it; a failed
// conversion (a word that is no number, or no word at the end of the file)
// hands its fail state to this stream for the caller to test.
#include <sstream>

#include "io/cifstream.hpp"
#include "variables/prevariable.hpp"

namespace {

// Converts field into x; a failed conversion sets the stream's state to the
// string stream's, a good one leaves it as it was.
template <class T>
void convert(std::ios& stream, const std::string& field, T& x) {
  std::istringstream in(field);
  in >> x;
  if (in.fail()) stream.clear(in.rdstate());
}

}  // namespace

cifstream& cifstream::operator>>(int& x) {
  std::string field;
  get_field(field, field_mode::word);
  // Leading zeros become blanks, never the last character: "007" is 7 and
  // "000" is 0, while "0x1F" becomes " x1F", which is no decimal number.
  for (std::size_t i = 0; i + 1 < field.size() && field[i] == '0'; ++i) field[i] = ' ';
  convert(*this, field, x);
  return *this;
}

cifstream& cifstream::operator>>(long& x) {
  std::string field;
  get_field(field, field_mode::word);
  convert(*this, field, x);
  return *this;
}

cifstream& cifstream::operator>>(long long& x) {
  std::string field;
  get_field(field, field_mode::word);
  convert(*this, field, x);
  return *this;
}

cifstream& cifstream::operator>>(float& x) {
  std::string field;
  get_field(field, field_mode::word);
  convert(*this, field, x);
  return *this;
}

cifstream& cifstream::operator>>(double& x) {
  std::string field;
  get_field(field, field_mode::word);
  // A lone "#" (one that begins a line after a tab, or one met after a
  // failed read) stands in no number's place: the next word is read instead.
  if (field == "#") get_field(field, field_mode::word);
  convert(*this, field, x);
  return *this;
}

cifstream& cifstream::operator>>(const prevariable& x) { return *this >> value(x); }
