// The minimisers' progress table. A value's width stays 9 characters: the
// number of decimals shrinks as its magnitude grows (5 below 100, then 4, 3,
// and 2 from ten thousand on, or for a value that is not a number).
#include "minimizers/progress_table.hpp"

#include <cmath>
#include <cstdio>

#include "containers/dvector.hpp"
#include "engine/exit_hooks.hpp"

namespace {

// With scroll_flag 0 a table of 20 or more rows shows 18 of them.
int rows_to_print(int n, int scroll_flag) {
  int rows = n / 3;
  if (n % 3 != 0) ++rows;
  if (scroll_flag == 0 && rows > 19) rows = 18;
  return rows;
}

const char* value_and_gradient_format(double value) {
  const double magnitude = std::fabs(value);
  if (magnitude < 100.0) return "%3d%9.5lf %12.5le";
  if (magnitude < 1000.0) return "%3d%9.4lf %12.5le";
  if (magnitude < 10000.0) return "%3d%9.3lf %12.5le";
  return "%3d%9.2lf %12.5le";
}

const char* value_format(double value) {
  const double magnitude = std::fabs(value);
  if (magnitude < 100.0) return "%3d%9.5lf             ";
  if (magnitude < 1000.0) return "%3d%9.4lf            ";
  if (magnitude < 10000.0) return "%3d%9.3lf            ";
  return "%3d%9.2lf            ";
}

// Rows of entries 3r-2 .. 3r not beyond n; print_entry(i) writes entry i.
template <class Entry>
void print_rows(int n, int scroll_flag, Entry print_entry) {
  const int rows = rows_to_print(n, scroll_flag);
  for (int r = 1; r <= rows; ++r) {
    for (int k = 0; k < 3; ++k) {
      const int i = 3 * r - 2 + k;
      if (i > n) break;
      print_entry(i);
      if (k < 2) ad_printf(" |");
    }
    ad_printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace

void fmmdisp(const dvector& x, const dvector& g, const int& n, int scroll_flag, int quiet_flag) {
  if (quiet_flag || !ad_printf) return;
  const char* header = "Var   Value    Gradient   ";
  ad_printf("%26s|%26s|%26s\n", header, header, header);
  print_rows(n, scroll_flag, [&](int i) {
    ad_printf(value_and_gradient_format(x(i)), i, x(i), g(i));
  });
}

void fmmdisp(const double* x, const double* g, const int& n, int scroll_flag, int quiet_flag) {
  (void)g;
  if (quiet_flag || !ad_printf) return;
  const char* header = "Var   Value               ";
  ad_printf("%26s|%26s|%26s\n", header, header, header);
  print_rows(n, scroll_flag, [&](int i) { ad_printf(value_format(x[i]), i, x[i]); });
}

void gotoxy(int column, int row) {
  (void)column;
  (void)row;
}

void gettextinfo(text_info* info) { (void)info; }
