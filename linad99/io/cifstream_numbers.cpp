// The number readers of the comment-skipping input stream. Each reads one
// word and converts all of it, independently of any locale: a word that only
// begins with a number ("19,8", "3.7" read as an int, "19.8cm") is refused
// rather than cut short, since a data file holding one is wrong and its
// silent reading gives a fit to other data than the author's. A failure sets
// the fail state, for the caller to test, and the first one is kept with its
// word for the caller's message.
#include <charconv>
#include <limits>
#include <sstream>
#include <type_traits>

#include "io/cifstream.hpp"
#include "variables/prevariable.hpp"

namespace {

using cause = cifstream::number_failure::cause;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A real whose decimal form from_chars finds out of range has either
// overflowed or underflowed; a standard stream in the classic locale stores
// a real that underflows (as 0 or a subnormal) and fails only on overflow,
// as reading always has.
template <class T>
cause read_out_of_range_real(const std::string& field, T& x) {
  std::istringstream in(field);
  in.imbue(std::locale::classic());
  T value{};
  in >> value;
  if (in.fail()) return cause::out_of_range;
  x = value;
  return cause::none;
}

// Converts all of field into x. The standard readers take a leading plus
// sign and never read "inf", "nan" or hexadecimal forms; from_chars takes
// no plus sign and would read the others, so both are settled here first.
template <class T>
cause convert_whole(const std::string& field, T& x) {
  if (field.empty()) return cause::end_of_file;
  const char* first = field.data();
  const char* const last = first + field.size();
  const bool plus = *first == '+';
  if (plus) ++first;
  const char* const digits = (!plus && *first == '-') ? first + 1 : first;
  if (digits == last || !(is_digit(*digits) || (std::is_floating_point_v<T> && *digits == '.'))) {
    return cause::not_a_number;
  }
  T value{};
  std::from_chars_result result{};
  if constexpr (std::is_floating_point_v<T>) {
    result = std::from_chars(first, last, value, std::chars_format::general);
  } else {
    result = std::from_chars(first, last, value, 10);
  }
  if (result.ec == std::errc::invalid_argument || result.ptr != last) return cause::not_a_number;
  if (result.ec == std::errc::result_out_of_range) {
    if constexpr (std::is_floating_point_v<T>) {
      return read_out_of_range_real(field, x);
    } else {
      return cause::out_of_range;
    }
  }
  x = value;
  return cause::none;
}

}  // namespace

template <class T>
void cifstream::convert(const std::string& field, T& x) {
  const bool was_good = good();
  cause why = convert_whole(field, x);
  if (why == cause::none) return;
  if (why == cause::end_of_file && bad()) why = cause::unreadable;
  if (was_good || failed_read.why == cause::none) {
    failed_read.why = why;
    failed_read.integer = std::is_integral_v<T>;
    failed_read.field = field;
  }
  setstate(why == cause::end_of_file ? std::ios_base::failbit | std::ios_base::eofbit : std::ios_base::failbit);
}

cifstream& cifstream::operator>>(int& x) {
  std::string field;
  get_field(field, field_mode::word);
  convert(field, x);
  return *this;
}

cifstream& cifstream::operator>>(long& x) {
  std::string field;
  get_field(field, field_mode::word);
  convert(field, x);
  return *this;
}

cifstream& cifstream::operator>>(long long& x) {
  std::string field;
  get_field(field, field_mode::word);
  convert(field, x);
  return *this;
}

cifstream& cifstream::operator>>(float& x) {
  std::string field;
  get_field(field, field_mode::word);
  convert(field, x);
  return *this;
}

cifstream& cifstream::operator>>(double& x) {
  std::string field;
  get_field(field, field_mode::word);
  // A lone "#" (one that begins a line after a tab, or one met after a
  // failed read) stands in no number's place: the next word is read instead.
  if (field == "#") get_field(field, field_mode::word);
  convert(field, x);
  return *this;
}

cifstream& cifstream::operator>>(const prevariable& x) { return *this >> value(x); }
