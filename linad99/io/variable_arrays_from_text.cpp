// Variable vectors and matrices given their values by a text: the dvar_vector
// constructor from a literal or a value file and the fills of dvar_vector and
// dvar_matrix from literals. Values enter the cells through the recorded
// assignments, so each element leaves the record a scalar or vector
// assignment leaves; the parsing is the one the constant forms use.
#include <climits>
#include <sstream>
#include <vector>

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "engine/exit_hooks.hpp"
#include "io/literal_arrays.hpp"

dvar_vector::dvar_vector(const char* s) {
  allocate();
  const vector_literal literal = scan_vector_literal(s, "dvar_vector::dvar_vector(const char * s)");
  if (!literal.ok) return;
  if (literal.braced) {
    // A missing value is reported; a present one is read by the scalar
    // variable's text extraction, which applies no decoding checks.
    if (literal.words.size() < static_cast<std::size_t>(literal.count)) {
      std::vector<double> unused(static_cast<std::size_t>(literal.count));
      decode_words(literal.words, literal.count, 1, literal_constructor_report("dvar_vector"),
                   unused.data());
      return;
    }
    allocate(1, literal.count);
    if (!shape) return;
    for (int i = 1; i <= literal.count; ++i) {
      std::istringstream word(literal.words[static_cast<std::size_t>(i - 1)]);
      word >> (*this)(i);
    }
    return;
  }
  std::vector<std::string> words;
  if (!read_value_file(s, "dvar_vector", words)) return;
  if (words.size() > static_cast<std::size_t>(INT_MAX)) {
    ad_fatal(" Error trying to allocate memory for dvar_vector\n", 21);
    return;
  }
  const int n = static_cast<int>(words.size());
  std::vector<double> values(words.size());
  if (!decode_words(words, n, 1, file_constructor_report("dvar_vector", s), values.data())) return;
  allocate(1, n);
  if (n == 0 || !shape) return;
  for (int i = 1; i <= n; ++i) (*this)(i) = values[static_cast<std::size_t>(i - 1)];
}

void dvar_vector::fill(const char* s) {
  const char* routine = "dvar_vector::fill(const char * s)";
  const vector_literal literal = scan_vector_literal(s, routine);
  if (!literal.ok) return;
  if (!literal.braced) {
    ad_fatal(std::string("Missing braces { ... } in ") + routine + "\n" + (s ? s : "") + "\n", 1);
    return;
  }
  if (!check_fill_count(literal, size(), routine, s)) return;
  decode_report report;
  report.decode_line = std::string("Error decoding field in ") + routine + "\n";
  report.overflow_line = std::string("Overflow Error decoding field in ") + routine + "\n";
  report.decode_shows = offending_shown::four_from_stop;
  report.overflow_shows = offending_shown::nothing;
  std::vector<double> values(static_cast<std::size_t>(literal.count));
  if (!decode_words(literal.words, literal.count, index_min, report, values.data())) return;
  for (int i = index_min; i <= index_max; ++i) (*this)(i) = values[static_cast<std::size_t>(i - index_min)];
}

void dvar_matrix::fill(const char* s) {
  std::vector<literal_row> rows;
  if (!scan_matrix_literal(s, "dvar_matrix::fill(const char * s)", rows)) return;
  std::vector<int> lengths;
  for (int i = rowmin(); i <= rowmax(); ++i) lengths.push_back(elem(i).size());
  if (!check_matrix_literal_shape(rows, lengths, "dvar_matrix::fill(const char *)", false)) return;
  for (int i = rowmin(); i <= rowmax(); ++i) {
    // Each row's literal is decoded by the constant vector's literal
    // constructor (with its messages), then copied in by the recorded
    // assignment over the row's own index range.
    dvector values(rows[static_cast<std::size_t>(i - rowmin())].text.c_str());
    if (!values) return;
    values.shift(elem(i).indexmin());
    elem(i) = values;
  }
}
