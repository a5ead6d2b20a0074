// Constant vectors and matrices given their values by a text: the dvector
// constructor and allocate from a literal or a value file, and the fills of
// dvector, the integer vectors and dmatrix from literals. The parsing and
// every message's wording are shared with the variable forms (literal_arrays).
#include <climits>
#include <vector>

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "containers/lvector.hpp"
#include "engine/exit_hooks.hpp"
#include "io/literal_arrays.hpp"

dvector::dvector(const char* s) {
  allocate();
  allocate(s);
}

void dvector::allocate(const char* s) {
  const vector_literal literal = scan_vector_literal(s, "dvector::dvector(const char * s)");
  if (!literal.ok) return;
  if (literal.braced) {
    allocate(1, literal.count);
    if (!shape) return;
    decode_words(literal.words, literal.count, 1, literal_constructor_report("dvector"), v + 1);
    return;
  }
  std::vector<std::string> words;
  if (!read_value_file(s, "dvector", words)) return;
  if (words.size() > static_cast<std::size_t>(INT_MAX)) {
    ad_fatal(" Error trying to allocate memory for dvector\n", 21);
    return;
  }
  const int n = static_cast<int>(words.size());
  allocate(1, n);
  if (n == 0 || !shape) return;
  decode_words(words, n, 1, file_constructor_report("dvector", s), v + 1);
}

namespace {

// The fill of v from the literal s; false after a reported error, so that the
// integer fills convert nothing when the hook returns.
bool fill_from_literal(dvector& v, const char* s) {
  const char* routine = "dvector::fill(const char * s)";
  const vector_literal literal = scan_vector_literal(s, routine);
  if (!literal.ok) return false;
  if (!literal.braced) {
    ad_fatal(std::string("Missing braces { ... } in ") + routine + "\n" + (s ? s : "") + "\n", 1);
    return false;
  }
  if (!check_fill_count(literal, v.size(), routine, s)) return false;
  decode_report report;
  report.decode_line = std::string("Error decoding field in ") + routine + "\n";
  report.overflow_line = std::string("Overflow Error decoding field in ") + routine + "\n";
  return decode_words(literal.words, literal.count, v.indexmin(), report, v.get_v() + v.indexmin());
}

}  // namespace

void dvector::fill(const char* s) { fill_from_literal(*this, s); }

void ivector::fill(const char* s) {
  dvector values(indexmin(), indexmax());
  if (fill_from_literal(values, s)) *this = ivector(values);
}

void lvector::fill(const char* s) {
  // An unallocated lvector has no bounds of its own; it counts as 1..0.
  dvector values;
  if (!!*this) values.allocate(indexmin(), indexmax());
  if (fill_from_literal(values, s)) *this = lvector(values);
}

void dmatrix::fill(const char* s) {
  std::vector<literal_row> rows;
  if (!scan_matrix_literal(s, "dmatrix::fill(const char * s)", rows)) return;
  std::vector<int> lengths;
  for (int i = index_min; i <= index_max; ++i) lengths.push_back(m[i].size());
  if (!check_matrix_literal_shape(rows, lengths, "dmatrix::fill(const char *)", true)) return;
  for (int i = index_min; i <= index_max; ++i) {
    dvector values(rows[static_cast<std::size_t>(i - index_min)].text.c_str());
    if (!values) return;
    values.shift(m[i].indexmin());
    m[i] = values;
  }
}
