// The progress table the quasi-Newton minimisers print with their statistics
// lines: each variable's index, value and gradient component, three to a line
// so that many parameters fit on a terminal. Output goes through the print
// hook ad_printf; with no hook set nothing is printed.
#pragma once

class dvector;

// The first n elements of x and g (both indexed from 1). Nothing at all when
// quiet_flag is non-zero; with scroll_flag 0 a table of more than 19 rows is
// cut to 18.
void fmmdisp(const dvector& x, const dvector& g, const int& n, int scroll_flag, int quiet_flag);
// The same table of values only: x[1] .. x[n] (x read at offsets 1..n); g is
// not read.
void fmmdisp(const double* x, const double* g, const int& n, int scroll_flag, int quiet_flag);

// A console's text window, which this system never queries.
struct text_info;
// Cursor placement and text-window query of a console: both do nothing.
void gotoxy(int column, int row);
void gettextinfo(text_info* info);
