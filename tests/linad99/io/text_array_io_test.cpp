// The text forms of arrays: the exact layouts (blanks, widths, line breaks
// between rows, slices and higher parts), the short-zero and one-per-line
// forms of a real vector, the notation manipulators, round trips of every
// array type through a string stream, and the readers of the comment-skipping
// stream on data files with comments between the numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

#include "array_test_values.hpp"
#include "containers/d3_array.hpp"
#include "containers/d4_array.hpp"
#include "containers/d5_array.hpp"
#include "containers/d6_array.hpp"
#include "containers/d7_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar4_array.hpp"
#include "containers/dvar5_array.hpp"
#include "containers/dvar6_array.hpp"
#include "containers/dvar7_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/i3_array.hpp"
#include "containers/i4_array.hpp"
#include "containers/i5_array.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/lmatrix.hpp"
#include "containers/lvector.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/gradient_structure.hpp"
#include "io/cifstream.hpp"
#include "io/cifstream_arrays.hpp"
#include "io/dvector_print_forms.hpp"
#include "io/stream_format.hpp"
#include "io/text_array_io.hpp"
#include "io/text_variable_array_io.hpp"

using array_test::fill;
using array_test::flatten;
using array_test::set_all;

namespace {

// Each call builds a fresh stream, so the text is made with the default format: no width,
// precision 6, general notation. Nothing set in one check can leak into the next.
template <class T>
std::string text_of(const T& x) {
  std::ostringstream s;
  s << x;
  return s.str();
}

// A width set by setw normally lasts for one insertion only. The array operators have to carry it
// to each element themselves, and that is what callers of this helper check.
template <class T>
std::string text_of_width(const T& x, int width) {
  std::ostringstream s;
  s << std::setw(width) << x;
  return s.str();
}

// The upper bound is lb + size - 1, so make_dvector(0, {1.234, -5}) has bounds 0 to 1. The values
// are stored in list order, starting at lb.
dvector make_dvector(int lb, std::initializer_list<double> values) {
  dvector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (double x : values) v[i++] = x;
  return v;
}

// Entries pushed on the gradient stack since the engine was built.
long recorded_entries() {
  // The pointer is dereferenced at once, so a gradient_structure must exist before this is called.
  // The tests take the count before and after a read and compare the two, which leaves out entries
  // pushed earlier.
  grad_stack* g = gradient_structure::GRAD_STACK1;
  return static_cast<long>(g->ptr - g->ptr_first);
}

const int in_mode = static_cast<int>(std::ios::in);

// Writes the text to a file in the working directory, replacing one of the same name. Binary mode
// keeps each '\n' as a single byte on every platform. The local stream is closed on return, so the
// text is on disk before the cifstream that receives the returned name opens it.
const char* fixture(const char* name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
  return name;
}

}  // namespace

// ---------------------------------------------------------------- vectors

TEST(TextVectorOutput, WritesABlankBeforeEveryElementAndAppliesTheWidthToEach) {
  const dvector v = make_dvector(1, {1, 2.5, 3});
  EXPECT_EQ(text_of(v), " 1 2.5 3");
  // The separating blank is not part of the width. Every element takes 1 + 6 characters, so 2.5 is
  // written as one blank, three blanks of padding and the three digits and point.
  EXPECT_EQ(text_of_width(v, 6), "      1    2.5      3");

  std::ostringstream s;
  // The manipulators after setw write nothing and so do not use up the width. The leading blank is
  // written bare: only the number is padded with '*', and precision 2 turns 1.234 into 1.2, giving
  // "1.2**".
  s << std::setw(5) << std::setfill('*') << std::left << std::setprecision(2) << make_dvector(0, {1.234, -5});
  EXPECT_EQ(s.str(), " 1.2** -5***");
}

TEST(TextVectorOutput, IntegerVectorsWriteLongsAndOnlyTheIntVectorKeepsTheWidthAfterwards) {
  ivector iv(3, 5);
  iv[3] = -4;
  iv[4] = 0;
  iv[5] = 17;
  lvector lv(1, 2);
  lv[1] = 123456789L;
  lv[2] = -2L;

  std::ostringstream a;
  // The width is set once, yet all three elements are padded to 4 after their blank, and it is
  // still in force when the vector is done.
  a << std::setw(4) << iv;
  EXPECT_EQ(a.str(), "   -4    0   17");
  EXPECT_EQ(a.width(), 4) << "the int vector puts the saved format back after each element";

  std::ostringstream b;
  b << std::setw(4) << lv;
  // 123456789 is longer than the width of 4, so it is written whole, while -2 is still padded to
  // 4. The width ends at 0 here, unlike after the int vector.
  EXPECT_EQ(b.str(), " 123456789   -2");
  EXPECT_EQ(b.width(), 0);

  std::ostringstream h;
  // The sub-range 5 to 5 holds only 17, which is 11 in hexadecimal, so the base flag set on the
  // stream reaches the elements.
  h << std::hex << iv(5, 5);
  EXPECT_EQ(h.str(), " 11");
}

TEST(TextVectorOutput, UnallocatedAndEmptyVectorsWriteNothing) {
  gradient_structure gs;
  EXPECT_EQ(text_of(dvector()), "");
  EXPECT_EQ(text_of(ivector()), "");
  EXPECT_EQ(text_of(lvector()), "");
  EXPECT_EQ(text_of(dvar_vector()), "");
  // Bounds 1 to 0 make a valid range without elements, a different case from the
  // default-constructed vectors above, with the same empty text.
  EXPECT_EQ(text_of(dvector(1, 0)), "");
}

TEST(TextVectorOutput, VariableVectorWritesItsValues) {
  gradient_structure gs;
  dvar_vector v(0, 2);
  // elem_value gives access to the plain number of a variable element, so the test data is set
  // without a variable assignment.
  v.elem_value(0) = 1.5;
  v.elem_value(1) = -2;
  v.elem_value(2) = 0.25;
  EXPECT_EQ(text_of(v), " 1.5 -2 0.25");
  EXPECT_EQ(text_of_width(v, 5), "   1.5    -2  0.25");
}

// ---------------------------------------------------------------- matrices

TEST(TextMatrixOutput, OneRowPerLineWithNoLineBreakAfterTheLast) {
  dmatrix m(1, 2, 1, 2);
  m(1, 1) = 1;
  m(1, 2) = 2;
  m(2, 1) = 3;
  m(2, 2) = 4.5;
  // The line break stands between rows and not after each row. Text appended after a matrix
  // therefore continues its last line.
  EXPECT_EQ(text_of(m), " 1 2\n 3 4.5");
  EXPECT_EQ(text_of_width(m, 4), "    1    2\n    3  4.5") << "every row keeps the width";

  imatrix im(0, 1, 1, 2);
  im(0, 1) = 1;
  im(0, 2) = -2;
  im(1, 1) = 3;
  im(1, 2) = 4;
  EXPECT_EQ(text_of_width(im, 3), "   1  -2\n   3   4");

  lmatrix lm(1, 2, 1, 1);
  lm(1, 1) = 5;
  lm(2, 1) = -6;
  EXPECT_EQ(text_of_width(lm, 3), "   5\n  -6");
}

TEST(TextMatrixOutput, RaggedRowsAndUnallocatedMatricesOrRows) {
  // Row 1 runs from 1 to 1 and row 2 from 0 to 2, so there are 1 + 3 = 4 elements. With no width
  // set, each blank in the text is a separator, and the counts below must be 4 blanks and 1 line
  // break.
  ivector lo(1, 2), hi(1, 2);
  lo[1] = 1;
  hi[1] = 1;
  lo[2] = 0;
  hi[2] = 2;
  dmatrix ragged(1, 2, lo, hi);
  fill(ragged);
  const std::string text = text_of(ragged);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 4);

  dmatrix rows_only(1, 3);  // three unallocated rows: empty lines
  // Three empty rows are joined by two line breaks, so an unallocated row still keeps its place in
  // the layout.
  EXPECT_EQ(text_of(rows_only), "\n\n");

  dmatrix gone(1, 2, 1, 2);
  // A matrix that had rows and lost them has to behave like one never allocated: no text, not even
  // the line break between its two former rows.
  gone.deallocate();
  EXPECT_EQ(text_of(gone), "");
  EXPECT_EQ(text_of(imatrix()), "");
  EXPECT_EQ(text_of(lmatrix()), "");
  EXPECT_EQ(text_of(dmatrix()), "");
}

TEST(TextMatrixOutput, VariableMatrixWritesValuesRowByRow) {
  gradient_structure gs;
  dvar_matrix m(1, 2, 0, 1);
  m.elem_value(1, 0) = 1;
  m.elem_value(1, 1) = 2;
  m.elem_value(2, 0) = 3;
  m.elem_value(2, 1) = 4;
  EXPECT_EQ(text_of_width(m, 2), "  1  2\n  3  4");
  EXPECT_EQ(text_of(dvar_matrix()), "");
}

// ------------------------------------------------------- higher arrays

TEST(TextHigherArrayOutput, ThreeDimensionalSlicesFollowEachOtherWithoutABlankLine) {
  // The expected numbers follow -3 + k/7 for k = 1, 2, and so on, in storage order: -2.857,
  // -2.714, up to -1.857. The seventh is -2 and prints without decimals, because general notation
  // drops trailing zeros.
  d3_array a(1, 2, 1, 2, 1, 2);
  fill(a);
  std::ostringstream s;
  s << std::setprecision(3) << std::setw(6) << a;
  EXPECT_EQ(s.str(),
            "  -2.86  -2.71\n"
            "  -2.57  -2.43\n"
            "  -2.29  -2.14\n"
            "     -2  -1.86");
}

TEST(TextHigherArrayOutput, FourDimensionalElementsEachEndWithALineBreak) {
  d4_array a(1, 2, 1, 2, 1, 2, 1, 2);
  set_all(a, 1.0);
  // Each 3-dimensional element has two slices of two rows, four lines joined by three breaks. The
  // 4-dimensional writer then adds a break after every element, so unlike a 3-dimensional array
  // the whole text ends with one.
  const std::string slice_pair = " 1 1\n 1 1\n 1 1\n 1 1";
  EXPECT_EQ(text_of(a), slice_pair + "\n" + slice_pair + "\n");
}

TEST(TextHigherArrayOutput, EachLevelFromFiveDimensionsUpAddsOneLineBreakPerElement) {
  // Two elements at the top, one at every lower level, one value each.
  d5_array a5(1, 2, 1, 1, 1, 1, 1, 1, 1, 1);
  d6_array a6(1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  d7_array a7(1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  a5(1, 1, 1, 1, 1) = 1;
  a5(2, 1, 1, 1, 1) = 2;
  // The first index picks the 5-dimensional element and the remaining five address the single
  // value in it.
  a6(1)(1, 1, 1, 1, 1) = 1;
  a6(2)(1, 1, 1, 1, 1) = 2;
  a7(1)(1)(1, 1, 1, 1, 1) = 1;
  a7(2)(1)(1, 1, 1, 1, 1) = 2;
  // Each value is followed by one break for every level from four dimensions up: two for a5 (its
  // 4-dimensional and 5-dimensional writers), three for a6 and four for a7. In general that is the
  // number of dimensions minus 3.
  EXPECT_EQ(text_of(a5), " 1\n\n 2\n\n");
  EXPECT_EQ(text_of(a6), " 1\n\n\n 2\n\n\n");
  EXPECT_EQ(text_of(a7), " 1\n\n\n\n 2\n\n\n\n");

  // Two 3-dimensional parts inside one 4-dimensional element, then a
  // second 4-dimensional element: the extra break comes per element.
  d5_array b(1, 1, 1, 2, 1, 1, 1, 1, 1, 1);
  // b has one 4-dimensional element with two 3-dimensional parts. The breaks after 0 and after 3
  // belong to the parts, and the last one closes the element that holds both.
  set_all(b, 0.0);
  b(1, 2, 1, 1, 1) = 3;
  EXPECT_EQ(text_of(b), " 0\n 3\n\n");
}

TEST(TextHigherArrayOutput, TheWidthReachesEveryElementAtEveryLevel) {
  d4_array a(1, 2, 1, 1, 1, 1, 1, 2);
  set_all(a, 7.0);
  EXPECT_EQ(text_of_width(a, 3), "   7   7\n   7   7\n");
  lmatrix lm(1, 2, 1, 2);
  lm.initialize();
  EXPECT_EQ(text_of_width(lm, 2), "  0  0\n  0  0");
}

TEST(TextHigherArrayOutput, IntegerArraysSkipUnallocatedPartsButKeepTheirLineBreaks) {
  // Only the three slots exist at this point. Slots 1 and 3 get a matrix below and slot 2 stays
  // unallocated.
  i3_array a(1, 3);
  a(1).allocate(1, 1, 1, 2);
  a(3).allocate(1, 1, 1, 2);
  a(1)(1, 1) = 1;
  a(1)(1, 2) = 2;
  a(3)(1, 1) = 5;
  a(3)(1, 2) = 6;
  // Slot 2 adds no text, but the breaks on both sides of it are written, which leaves one empty
  // line between the two slices.
  EXPECT_EQ(text_of(a), " 1 2\n\n 5 6");

  i4_array b;
  b.allocate(1, 2, 1, 1, 1, 1, 1, 1);
  b(1, 1, 1, 1) = 8;
  b(2, 1, 1, 1) = 9;
  // The 4-dimensional integer array puts one break between its elements and none after the last,
  // while a d4_array also ends with one.
  EXPECT_EQ(text_of(b), " 8\n 9");

  i5_array c;
  c.allocate(0, 1, 1, 1, 1, 1, 1, 1, 1, 2);
  set_all(c, 0);
  c(1, 1, 1, 1, 2) = 4;
  // The 5-dimensional integer array follows the same rule: its two elements are one break apart,
  // with no extra break for the additional level.
  EXPECT_EQ(text_of_width(c, 2), "  0  0\n  0  4");
  EXPECT_EQ(text_of(i3_array()), "");
  EXPECT_EQ(text_of(i4_array()), "");
  EXPECT_EQ(text_of(i5_array()), "");
}

TEST(TextHigherArrayOutput, VariableThreeDimensionalArraySeparatesItsSlices) {
  gradient_structure gs;
  dvar3_array a(1, 2, 1, 1, 1, 2);
  fill(a);
  std::ostringstream s;
  // Two significant digits turn -2.857, -2.714, -2.571 and -2.429 into the four numbers expected
  // below.
  s << std::setprecision(2) << a;
  EXPECT_EQ(s.str(), " -2.9 -2.7\n -2.6 -2.4");
  EXPECT_EQ(text_of(dvar3_array()), "");
}

TEST(TextHigherArrayOutput, VariableArraysJoinAllTheirThreeDimensionalPartsByOneLineBreak) {
  gradient_structure gs;
  dvar4_array a4(1, 2, 1, 1, 1, 1, 1, 1);
  // a5, a6 and a7 have different shapes, but each holds four 3-dimensional parts of one value (2 x
  // 2, 2 x 1 x 2 and 1 x 2 x 1 x 2). Their texts must therefore be the same, since the depth of
  // nesting adds no breaks to variable arrays.
  dvar5_array a5(1, 2, 1, 2, 1, 1, 1, 1, 1, 1);
  dvar6_array a6(1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1);
  dvar7_array a7(1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1);
  fill(a4);
  fill(a5);
  fill(a6);
  fill(a7);
  std::ostringstream s4, s5, s6, s7;
  // setw comes last, directly before the array. The width of 6 must still reach the second part,
  // so both lines have the same seven characters.
  s4 << std::setprecision(3) << std::setw(6) << a4;
  s5 << std::setprecision(3) << a5;
  s6 << std::setprecision(3) << a6;
  s7 << std::setprecision(3) << a7;
  EXPECT_EQ(s4.str(), "  -2.86\n  -2.71");
  EXPECT_EQ(s5.str(), " -2.86\n -2.71\n -2.57\n -2.43");
  EXPECT_EQ(s6.str(), " -2.86\n -2.71\n -2.57\n -2.43");
  EXPECT_EQ(s7.str(), " -2.86\n -2.71\n -2.57\n -2.43");

  // An unallocated 4-dimensional element has no parts, so no line of its own.
  dvar5_array gap(1, 3);
  gap(1).allocate(1, 1, 1, 1, 1, 1, 1, 1);
  gap(3).allocate(1, 1, 1, 1, 1, 1, 1, 1);
  // The numbering passes over the unallocated element, so the parts in slots 1 and 3 receive
  // consecutive values, -2.86 and -2.71.
  fill(gap);
  std::ostringstream g;
  g << std::setprecision(3) << gap;
  // One break joins the two parts that exist. An i3_array with the same gap writes two, because it
  // counts its slots and not the parts it finds.
  EXPECT_EQ(g.str(), " -2.86\n -2.71");
  // A concatenation is empty only if each piece is, so one comparison covers the three types.
  EXPECT_EQ(text_of(dvar4_array()) + text_of(dvar5_array()) + text_of(dvar7_array()), "");
}

// ------------------------------------------ further forms and manipulators

TEST(DvectorPrintForms, ColumnPrintEndsEveryValueWithALineBreak) {
  // This form has no leading blank, and the break follows every value including the last, unlike
  // the usual vector form.
  EXPECT_EQ(text_of(column_print(make_dvector(1, {1, 2.5, -3}))), "1\n2.5\n-3\n");
  EXPECT_EQ(text_of(column_print(dvector())), "");
}

TEST(DvectorPrintForms, ZeroPrintWritesZerosOfEitherSignAsZeroAndABlank) {
  // -0.0 compares equal to 0.0 and so is written as a plain 0, where the ordinary inserter would
  // give "-0". The blank follows each value here, so the text ends with one.
  EXPECT_EQ(text_of(zero_print(make_dvector(1, {0.0, 1.5, -0.0}))), "0 1.5 0 ");
  std::ostringstream s;
  // Fixed notation would normally write 0.000000. The zero stays a single character while 2 still
  // follows the flags of the stream.
  s << std::fixed << zero_print(make_dvector(1, {0.0, 2}));
  EXPECT_EQ(s.str(), "0 2.000000 ");
  EXPECT_EQ(text_of(zero_print(dvector())), "");
}

TEST(StreamFormat, ManipulatorsSetTheNotationFlagsAndWriteNothing) {
  std::ostringstream s;
  s << setscientific();
  EXPECT_EQ(s.str(), "");
  s << 1.5 << ' ';
  // Scientific is still set from the line before, so setfixed has to clear it. With both flags
  // set, the standard library would write hexadecimal floating point instead of 1.500000.
  s << setfixed() << 1.5 << ' ';
  s << setscientific() << 2.0 << ' ';
  // defaultfloat clears only the notation flags and leaves showpoint alone. General notation then
  // keeps trailing zeros up to the precision, and 2.0 is written with three significant digits as
  // 2.00.
  s << std::setprecision(3) << setshowpoint() << std::defaultfloat << 2.0;
  EXPECT_EQ(s.str(), "1.500000e+00 1.500000 2.000000e+00 2.00");
  EXPECT_TRUE(s.flags() & std::ios::showpoint);
}

// ------------------------------------------------------------- input

TEST(TextArrayInput, AnyWhiteSpaceSeparatesValuesAndLineBreaksMeanNothing) {
  // The six values do not line up with the containers: the vector takes values from two lines, and
  // 9 stands on the third non-empty line. Each container takes as many values as it has elements
  // and leaves the rest to the next.
  std::istringstream in("1\t2.5\n\n  -3 7 8\n9\n");
  dvector v(1, 3);
  ivector iv(0, 1);
  lvector lv(1, 1);
  in >> v >> iv >> lv;
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(flatten(v), (std::vector<double>{1, 2.5, -3}));
  EXPECT_EQ(flatten(iv), (std::vector<double>{7, 8}));
  EXPECT_EQ(lv[1], 9);
}

TEST(TextArrayInput, AFailedValueStaysInTheStreamState) {
  std::istringstream in("1 x 3");
  // The nines are markers that show which elements the read reached. v[2], where the read fails,
  // is not checked, because a failed standard extraction can store a zero in its target.
  dvector v = make_dvector(1, {9, 9, 9});
  in >> v;
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(v[3], 9) << "the stream has failed, so the last element is left as it was";
}

TEST(TextArrayInput, UnallocatedContainersReadNothing) {
  gradient_structure gs;
  // The single value proves the point: if one of the empty containers below tried to read, the 5
  // would be gone before the int asks for it.
  std::istringstream in("5");
  in >> dvector() >> ivector() >> lvector() >> dvar_vector() >> dmatrix() >> lmatrix() >> d3_array() >>
      i3_array() >> d5_array() >> dvar3_array();
  int next = 0;
  in >> next;
  EXPECT_EQ(next, 5);
}

TEST(TextArrayInput, VariableValuesAreReadByRecordedAssignment) {
  gradient_structure gs;
  dvar_matrix m(1, 2, 1, 2);
  std::istringstream in("1 2\n3 4");
  // The count is taken after the matrix is built and just before the read, so the difference holds
  // only what the read itself records.
  const long before = recorded_entries();
  in >> m;
  EXPECT_EQ(recorded_entries() - before, 4) << "one recorded assignment per element";
  EXPECT_EQ(flatten(m), (std::vector<double>{1, 2, 3, 4}));
}

// -------------------------------------------------- round trips, all types

namespace {

// Writes a filled source with 17 digits, reads the text into a container of
// the same shape, and compares every element.
template <class T>
void expect_text_round_trip(const T& source, const char* name) {
  // fill gives the elements their values even though source is a const reference, so callers can
  // pass temporaries built with nothing but their bounds.
  fill(source);
  T target;
  target.allocate(source);
  std::stringstream text;
  // Seventeen significant digits are enough to bring back any double exactly. With the default
  // six, -3 + 1/7 would be written as -2.85714 and the exact comparison below would fail.
  text << std::setprecision(17) << source;
  text >> target;
  // Only failure is tested, not end of file: for an array whose text has no final break, reading
  // the last number reaches the end of the stream.
  EXPECT_FALSE(text.fail()) << name;
  EXPECT_EQ(flatten(target), flatten(source)) << name;
  // Two empty lists compare equal, so without this a shape with no elements would pass without
  // testing anything.
  EXPECT_FALSE(flatten(source).empty()) << name;
}

// The same through a data file whose text has a comment line after every
// line break and one at the top.
template <class T>
void expect_cifstream_round_trip(const T& source, const char* name) {
  fill(source);
  T target;
  target.allocate(source);
  std::ostringstream text;
  text << "# " << name << "\n" << std::setprecision(17) << source;
  std::string commented;
  // Every break is replaced, the one after the top comment included. "# dvector\n 1 2" becomes "#
  // dvector\n# between lines\n 1 2", and the doubled breaks of the higher arrays get a comment
  // after each.
  for (char c : text.str()) commented += c == '\n' ? std::string("\n# between lines\n") : std::string(1, c);
  // The added break ends the last row, which a matrix leaves open. The same file is rewritten on
  // each call, so tests using this helper must not run at the same time in one directory.
  cifstream in(fixture("round_trip.dat", commented + "\n"), in_mode, '#');
  in >> target;
  EXPECT_FALSE(in.fail()) << name;
  EXPECT_EQ(flatten(target), flatten(source)) << name;
}

// Makes the row bounds of a ragged matrix with rows 1 and 2. A call passes two of these, first the
// lower and then the upper bounds: bounds(0, 2) with bounds(3, 4) gives rows 0 to 3 and 2 to 4.
ivector bounds(int a, int b) {
  ivector v(1, 2);
  v[1] = a;
  v[2] = b;
  return v;
}

}  // namespace

TEST(TextArrayRoundTrip, EveryArrayTypeReadsBackItsOwnText) {
  gradient_structure gs;
  expect_text_round_trip(dvector(-1, 3), "dvector");
  expect_text_round_trip(ivector(2, 6), "ivector");
  expect_text_round_trip(lvector(0, 3), "lvector");
  expect_text_round_trip(dvar_vector(1, 4), "dvar_vector");
  expect_text_round_trip(dmatrix(1, 2, bounds(0, 2), bounds(3, 4)), "ragged dmatrix");
  expect_text_round_trip(imatrix(0, 2, 1, 3), "imatrix");
  expect_text_round_trip(lmatrix(1, 3, 0, 1), "lmatrix");
  expect_text_round_trip(dvar_matrix(1, 2, bounds(1, 0), bounds(3, 2)), "ragged dvar_matrix");
  expect_text_round_trip(d3_array(0, 2, 1, 2, 1, 3), "d3_array");
  expect_text_round_trip(i3_array(1, 2, 1, 3, 0, 1), "i3_array");
  expect_text_round_trip(dvar3_array(1, 2, 1, 2, 1, 2), "dvar3_array");
  expect_text_round_trip(d4_array(1, 2, 1, 2, 1, 2, 1, 2), "d4_array");
  // The 4- and 5-dimensional integer arrays are created empty and given their bounds by allocate,
  // so they need a named object instead of a temporary.
  i4_array i4;
  i4.allocate(1, 2, 1, 2, 1, 1, 1, 3);
  expect_text_round_trip(i4, "i4_array");
  i5_array i5;
  i5.allocate(1, 2, 1, 1, 1, 2, 1, 1, 1, 2);
  expect_text_round_trip(i5, "i5_array");
  // The texts of the 5- to 7-dimensional arrays contain empty lines. They are plain white space to
  // the reader, so the shape comes from the target alone.
  expect_text_round_trip(d5_array(1, 2, 1, 1, 1, 2, 1, 2, 1, 2), "d5_array");
  expect_text_round_trip(d6_array(1, 2, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2), "d6_array");
  expect_text_round_trip(d7_array(1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2), "d7_array");
  expect_text_round_trip(dvar4_array(1, 2, 1, 2, 1, 1, 1, 2), "dvar4_array");
  expect_text_round_trip(dvar5_array(1, 2, 1, 1, 1, 2, 1, 2, 1, 1), "dvar5_array");
  expect_text_round_trip(dvar6_array(1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1), "dvar6_array");
  expect_text_round_trip(dvar7_array(1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1), "dvar7_array");
}

// ---------------------------------------------- comment-skipping readers

TEST(CifstreamArrayReaders, ReadsEveryElementThroughCommentsWithTheElementTypesReader) {
  gradient_structure gs;
  cifstream in(fixture("arrays.dat",
                       "# the arrays of one model\n"
                       "1.5 -2 # the rest of this line is a comment\n"
                       "# a comment line between two elements\n"
                       "3.25\n"
                       "007 -008 # ints: leading zeros do not make octal\n"
                       "   9\n"
                       "100000 -7\n"
                       "#   a 2 by 2 matrix\n"
                       "1 2\n3 4\n"
                       "5\n#\n6\n"),
               in_mode, '#');
  // The three elements are spread over two lines, with the end of a comment and a whole comment
  // line between the second and the third.
  dvector v(1, 3);
  ivector iv(1, 3);
  lvector lv(1, 2);
  dmatrix m(1, 2, 1, 2);
  dvar_vector x(1, 2);
  in >> v >> iv >> lv >> m >> x;
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(flatten(v), (std::vector<double>{1.5, -2, 3.25}));
  // If the base were detected from the digits, 008 would be taken as octal and stop at the 8. The
  // readers of integer elements must use base 10 for this to hold.
  EXPECT_EQ(flatten(iv), (std::vector<double>{7, -8, 9}));
  EXPECT_EQ(flatten(lv), (std::vector<double>{100000, -7}));
  EXPECT_EQ(flatten(m), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(flatten(x), (std::vector<double>{5, 6})) << "a lone '#' where a real is due is passed over";
  // The signature is the first line of the file with its comment mark, and it is still available
  // after the reads have moved past it.
  EXPECT_STREQ(in.signature(), "# the arrays of one model");
}

TEST(CifstreamArrayReaders, UnallocatedObjectsAndPartsConsumeNothing) {
  gradient_structure gs;
  cifstream in(fixture("skip.dat", "# header\n4 5 6\n"), in_mode, '#');
  i3_array a(1, 3);
  // Of the three slots only the middle one is allocated. The read has to pass over slot 1, put 4
  // and 5 into slot 2 and pass over slot 3, which leaves 6 for the int.
  a(2).allocate(1, 1, 1, 2);
  in >> dvector() >> lvector() >> dmatrix() >> lmatrix() >> d4_array() >> dvar_vector() >> dvar_matrix() >>
      dvar3_array() >> a;
  int last = 0;
  in >> last;
  EXPECT_EQ(a(2)(1, 1), 4);
  EXPECT_EQ(a(2)(1, 2), 5);
  EXPECT_EQ(last, 6);
  EXPECT_FALSE(in.fail());
}

TEST(CifstreamArrayReaders, VariableValuesAreOverwrittenWithoutRecording) {
  gradient_structure gs;
  dvar_vector v(1, 2);
  dvar_matrix m(1, 1, 1, 2);
  dvar3_array a(1, 2, 1, 1, 1, 1);
  cifstream in(fixture("vars.dat", "# values\n1 2\n# matrix\n3 4\n# slices\n5\n6\n"), in_mode, '#');
  const long before = recorded_entries();
  in >> v >> m >> a;
  // Reading the same kinds of variables from a standard stream pushes one entry per element. The
  // comment-skipping reader stores the numbers directly, so the stack must not grow at all.
  EXPECT_EQ(recorded_entries(), before);
  EXPECT_EQ(flatten(v), (std::vector<double>{1, 2}));
  EXPECT_EQ(flatten(m), (std::vector<double>{3, 4}));
  EXPECT_EQ(flatten(a), (std::vector<double>{5, 6}));
}

TEST(CifstreamArrayReaders, AShortFileLeavesTheStreamFailed) {
  // Two values for three elements: the third read meets the end of the file. What was read before
  // that stays in the vector.
  cifstream in(fixture("short.dat", "# too few\n1 2\n"), in_mode, '#');
  dvector v(1, 3);
  in >> v;
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(v[2], 2);
}

// The element that fails ends the read: the elements after it keep their
// values and the words after it stay in the file, whatever the array's
// dimension, so a count far beyond a short file's contents ends at once.
TEST(CifstreamArrayReaders, ReadingStopsAtTheFirstElementThatFails) {
  gradient_structure gs;
  const std::string text = "# the third value is bad\n1 2 x 4 5 6 7 8\n";
  const auto expect_stopped = [&](const auto& a, const char* name) {
    cifstream in(fixture("stop.dat", text), in_mode, '#');
    in >> a;
    EXPECT_TRUE(in.fail()) << name;
    const std::vector<double> values = flatten(a);
    // The bad word is the third value, so a smaller array would be filled without meeting it. The
    // assertion leaves only this lambda, and the other arrays are still checked.
    ASSERT_GE(values.size(), 3u) << name;
    EXPECT_EQ(values[0], 1) << name;
    EXPECT_EQ(values[1], 2) << name;
    // The check starts at the failing element itself. It too must keep its 9, so the reader may
    // not store a zero there as a plain extraction can.
    for (std::size_t i = 2; i < values.size(); ++i) EXPECT_EQ(values[i], 9) << name << " element " << i;
    // The failed state has to be cleared before anything more can be read. The next number is then
    // 4, which shows that the bad word was consumed and nothing after it.
    in.clear();
    int next = 0;
    in >> next;
    EXPECT_EQ(next, 4) << name;
  };
  dvector v(1, 5);
  v = 9.0;
  expect_stopped(v, "dvector");
  // With rows of two, the failure falls on m(2, 1). The stop has to end the loop over rows as well
  // as the loop within the row, or row 3 would take values from the file.
  dmatrix m(1, 3, 1, 2);
  m = 9.0;
  expect_stopped(m, "dmatrix");
  i3_array a(1, 2, 1, 2, 1, 2);
  a.initialize();
  // The array itself has no assignment from a number here, so each slice is set on its own.
  for (int i = 1; i <= 2; ++i) a(i) = 9;
  expect_stopped(a, "i3_array");
  dvar_vector x(1, 4);
  x = 9.0;
  expect_stopped(x, "dvar_vector");
  d4_array d(1, 2, 1, 1, 1, 2, 1, 2);
  for (int i = 1; i <= 2; ++i) d(i) = 9.0;
  expect_stopped(d, "d4_array");
}

TEST(CifstreamArrayReaders, EveryArrayTypeReadsBackItsTextWithCommentsBetweenLines) {
  gradient_structure gs;
  expect_cifstream_round_trip(dvector(0, 2), "dvector");
  expect_cifstream_round_trip(ivector(1, 3), "ivector");
  expect_cifstream_round_trip(lvector(1, 2), "lvector");
  expect_cifstream_round_trip(dmatrix(1, 2, bounds(0, 2), bounds(3, 4)), "ragged dmatrix");
  expect_cifstream_round_trip(imatrix(1, 2, 1, 2), "imatrix");
  expect_cifstream_round_trip(lmatrix(1, 2, 1, 2), "lmatrix");
  expect_cifstream_round_trip(d3_array(1, 2, 1, 2, 1, 2), "d3_array");
  expect_cifstream_round_trip(i3_array(1, 2, 1, 2, 1, 2), "i3_array");
  expect_cifstream_round_trip(d4_array(1, 2, 1, 2, 1, 1, 1, 2), "d4_array");
  i4_array i4;
  i4.allocate(1, 2, 1, 1, 1, 2, 1, 2);
  expect_cifstream_round_trip(i4, "i4_array");
  i5_array i5;
  i5.allocate(1, 1, 1, 2, 1, 1, 1, 2, 1, 2);
  expect_cifstream_round_trip(i5, "i5_array");
  expect_cifstream_round_trip(d5_array(1, 2, 1, 1, 1, 2, 1, 1, 1, 2), "d5_array");
  expect_cifstream_round_trip(d6_array(1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2), "d6_array");
  expect_cifstream_round_trip(d7_array(1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2), "d7_array");
  expect_cifstream_round_trip(dvar_vector(1, 3), "dvar_vector");
  expect_cifstream_round_trip(dvar_matrix(1, 2, 1, 2), "dvar_matrix");
  expect_cifstream_round_trip(dvar3_array(1, 2, 1, 2, 1, 2), "dvar3_array");
  expect_cifstream_round_trip(dvar4_array(1, 2, 1, 1, 1, 2, 1, 2), "dvar4_array");
  expect_cifstream_round_trip(dvar5_array(1, 2, 1, 1, 1, 2, 1, 1, 1, 2), "dvar5_array");
  expect_cifstream_round_trip(dvar6_array(1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2), "dvar6_array");
  expect_cifstream_round_trip(dvar7_array(1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2), "dvar7_array");
}

// ------------------------------------------------------------- members

TEST(TextArrayMembers, WriteOnAndReadFromDoWhatTheOperatorsDo) {
  gradient_structure gs;
  dvector v = make_dvector(1, {1.5, 2});
  ivector iv(1, 2);
  fill(iv);
  lvector lv(1, 1);
  lv[1] = 12;
  dmatrix m(1, 2, 1, 1);
  fill(m);
  dvar_vector x(1, 1);
  x.elem_value(1) = 0.5;
  dvar_matrix xm(1, 2, 1, 1);
  fill(xm);

  std::ostringstream by_members, by_operators;
  // The width is set once. Both streams then receive the pieces in the same order, so the
  // comparison also covers what width each piece leaves behind for the next.
  by_members << std::setw(5);
  v.write_on(by_members);
  by_members << '|';
  iv.write_on(by_members);
  lv.write_on(by_members);
  m.write_on(by_members);
  x.write_on(by_members);
  xm.write_on(by_members);
  by_operators << std::setw(5) << v << '|' << iv << lv << m << x << xm;
  EXPECT_EQ(by_members.str(), by_operators.str());

  // Ten values for 2 + 2 + 1 + 2 + 1 + 2 elements, each one different. A member that read too many
  // or too few would shift all the numbers expected after it.
  std::istringstream in("7 8 9 10 11 12 13 14 15 16");
  v.read_from(in);
  iv.read_from(in);
  lv.read_from(in);
  m.read_from(in);
  x.read_from(in);
  EXPECT_EQ(flatten(v), (std::vector<double>{7, 8}));
  EXPECT_EQ(flatten(iv), (std::vector<double>{9, 10}));
  EXPECT_EQ(lv[1], 11);
  EXPECT_EQ(flatten(m), (std::vector<double>{12, 13}));
  EXPECT_EQ(x.elem_value(1), 14);
  xm.read_from(in);
  EXPECT_EQ(flatten(xm), (std::vector<double>{15, 16}));
  EXPECT_FALSE(in.fail());
}
