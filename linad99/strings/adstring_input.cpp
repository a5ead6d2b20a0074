// Stream input of strings: a word into an adstring, a line into a
// line_adstring. Both read into a bounded buffer of 1025 characters and a
// terminator; a longer word or line ends the run, as a string that silently
// lost its tail would name the wrong file. The target's whole ring is given
// the text, as by assignment.
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <locale>
#include <string>

#include "strings/adstring.hpp"

namespace {

constexpr int max_input_length = 1025;

[[noreturn]] void input_too_long() {
  std::cerr << "Error -- Maximum adstring length exceeded in istream & operator >> (istream & c, "
               "adstring & t)"
            << std::endl;
  std::exit(1);
}

}  // namespace

std::istream& operator>>(std::istream& is, adstring& t) {
  char word[max_input_length + 1];
  word[0] = '\0';
  is >> std::setw(max_input_length + 1) >> word;
  if (!is && word[0] == '\0') return is;
  if (std::char_traits<char>::length(word) == static_cast<std::size_t>(max_input_length) &&
      !is.eof()) {
    // The extraction stopped at the limit: a word character right after it
    // means the word was longer.
    std::istream::int_type next = is.peek();
    if (next != std::istream::traits_type::eof() &&
        !std::isspace(std::istream::traits_type::to_char_type(next), is.getloc())) {
      input_too_long();
    }
  }
  t = adstring(word);
  return is;
}

std::istream& operator>>(std::istream& is, line_adstring& t) {
  using traits = std::istream::traits_type;
  std::string line;
  line.reserve(max_input_length);
  std::istream::int_type c = is.get();
  if (c == '\n') c = is.get();
  while (c != traits::eof() && c != '\n') {
    if (static_cast<int>(line.size()) == max_input_length) input_too_long();
    line.push_back(traits::to_char_type(c));
    c = is.get();
  }
  t = line.c_str();
  return is;
}
