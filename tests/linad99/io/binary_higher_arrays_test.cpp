// The binary forms of the variable matrix, the variable 3-dimensional array
// and the 3- to 7-dimensional real arrays: raw 8-byte values back to back with nothing else, round trips
// into containers of the same shape, the row test of the variable matrix on
// a truncated file or a failed stream, and the binary members of the vectors
// and matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "array_test_values.hpp"
#include "containers/d3_array.hpp"
#include "containers/d4_array.hpp"
#include "containers/d5_array.hpp"
#include "containers/d6_array.hpp"
#include "containers/d7_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "containers/lvector.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/gradient_structure.hpp"
#include "fatal_expect.hpp"
#include "io/binary_array_io.hpp"
#include "io/binary_streams.hpp"

using array_test::fill;
using array_test::flatten;

namespace {

// Reads the file back without the streams under test, so an error shared by writing and reading
// cannot hide.
std::vector<double> file_doubles(const char* name) {
  std::ifstream f(name, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<double> values(bytes.size() / sizeof(double));
  // The division above drops a partial value at the end, so this check is what catches stray
  // bytes.
  EXPECT_EQ(bytes.size() % sizeof(double), 0u);
  std::copy(bytes.begin(), bytes.begin() + static_cast<long>(values.size() * sizeof(double)),
            reinterpret_cast<char*>(values.data()));
  return values;
}

// The length of the gradient stack as a distance between its pointers. Taken before and after an
// operation, it shows whether the operation recorded anything. The tests create a
// gradient_structure first.
long recorded_entries() {
  grad_stack* g = gradient_structure::GRAD_STACK1;
  return static_cast<long>(g->ptr - g->ptr_first);
}

// The file holds exactly the source's values in index order, and reading it
// into a container of the same shape gives them back.
template <class T>
void expect_binary_round_trip(const T& source, const char* name) {
  // The values are distinct, starting at 1/7 - 3 and rising by 1/7, so swapped elements or rows
  // show up in the comparison.
  fill(source);
  {
    // The block closes the stream, which flushes the file before it is read back.
    uostream out("array.bin");
    out << source;
    EXPECT_TRUE(out.good()) << name;
  }
  EXPECT_EQ(file_doubles("array.bin"), flatten(source)) << name;
  T target;
  // The file carries no bounds, so the target must have its shape before the read; the shape
  // decides how many values are taken.
  target.allocate(source);
  uistream in("array.bin");
  in >> target;
  EXPECT_TRUE(in.good()) << name;
  EXPECT_EQ(flatten(target), flatten(source)) << name;
}

// Two row bounds with indices 1 and 2, for ragged matrices of two rows.
ivector bounds(int a, int b) {
  ivector v(1, 2);
  v[1] = a;
  v[2] = b;
  return v;
}

}  // namespace

TEST(BinaryHigherArrays, EveryRealArrayWritesItsValuesBackToBackAndReadsThemBack) {
  // Comes first because the variable arrays below need the gradient structure.
  gradient_structure gs;
  // Row 1 runs from 0 to 3 and row 2 from 2 to 4, so the file holds 4 + 3 = 7 values, 56 bytes,
  // with no mark between the rows.
  expect_binary_round_trip(dvar_matrix(1, 2, bounds(0, 2), bounds(3, 4)), "ragged dvar_matrix");
  expect_binary_round_trip(d3_array(0, 2, 1, 2, 1, 3), "d3_array");
  expect_binary_round_trip(dvar3_array(1, 2, 0, 1, 1, 3), "dvar3_array");
  expect_binary_round_trip(d4_array(1, 2, 1, 2, 1, 2, 1, 2), "d4_array");
  expect_binary_round_trip(d5_array(1, 2, 1, 1, 1, 2, 1, 2, 1, 2), "d5_array");
  expect_binary_round_trip(d6_array(1, 2, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2), "d6_array");
  expect_binary_round_trip(d7_array(1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2), "d7_array");
}

TEST(BinaryHigherArrays, VariableMatrixValuesAreReadWithoutRecording) {
  gradient_structure gs;
  dvar_matrix m(1, 2, 1, 2);
  fill(m);
  {
    uostream out("m.bin");
    out << m;
  }
  dvar_matrix back(1, 2, 1, 2);
  // Counted after the target exists, so entries made by building or filling the matrices do not
  // enter the comparison.
  const long before = recorded_entries();
  uistream in("m.bin");
  in >> back;
  EXPECT_EQ(recorded_entries(), before);
  EXPECT_EQ(flatten(back), flatten(m));
}

TEST(BinaryHigherArrays, UnallocatedArraysAndPartsWriteAndReadNothing) {
  gradient_structure gs;
  d4_array with_gap(1, 3);  // three unallocated 3-dimensional elements
  // The middle element alone gets storage, so the write has to step over a gap before it and
  // another after it.
  with_gap(2).allocate(1, 1, 1, 1, 1, 2);
  with_gap(2)(1, 1, 1) = 1.5;
  with_gap(2)(1, 1, 2) = -2;
  {
    uostream out("gap.bin");
    out << dvar_matrix() << d3_array() << d5_array() << d7_array() << with_gap;
  }
  // The two values of the allocated part are the whole file: the empty arrays leave no header or
  // placeholder.
  EXPECT_EQ(file_doubles("gap.bin"), (std::vector<double>{1.5, -2}));
  // The empty arrays take no bytes, so with_gap finds its 16 bytes at the start. The stream stays
  // good because no read asks for more than is there.
  uistream in("gap.bin");
  in >> dvar_matrix() >> d3_array() >> d6_array() >> with_gap;
  EXPECT_TRUE(in.good());
}

TEST(BinaryHigherArrays, VariableMatrixStopsOnARowThatLeavesTheStreamFailed) {
  gradient_structure gs;
  {
    uostream out("short.bin");
    // Three doubles are 24 bytes, but a 2 x 2 matrix needs 32: row 1 is filled, row 2 gets one
    // value and leaves the stream failed, and the row test stops the read.
    out << 1.0 << 2.0 << 3.0;
  }
  dvar_matrix m(1, 2, 1, 2);
  EXPECT_FATAL(
      {
        uistream in("short.bin");
        in >> m;
      },
      1, " Error in dvar_matrix read\n");
  // The open already failed here, so the first row finds a failed stream and the write stops with
  // its own message.
  EXPECT_FATAL(
      {
        uostream out("no_such_directory/m.bin");
        out << m;
      },
      1, " Error in dvar_matrix write\n");
}

TEST(BinaryHigherArrays, HigherArraysReportATruncatedFileThroughTheirMatrices) {
  d3_array a(1, 2, 1, 1, 1, 2);
  {
    uostream out("slices.bin");
    // The first 1 x 2 slice takes 16 bytes and the second finds 8 of its 16. The report therefore
    // names dmatrix, the part that was being read, and not d3_array.
    out << 1.0 << 2.0 << 3.0;
  }
  EXPECT_FATAL(
      {
        uistream in("slices.bin");
        in >> a;
      },
      1, " Error in dmatrix read\n");
}

TEST(BinaryArrayMembers, WriteOnAndReadFromDoWhatTheOperatorsDo) {
  gradient_structure gs;
  dvector v(1, 2);
  ivector iv(0, 1);
  lvector lv(1, 2);
  dvar_vector x(1, 2);
  dmatrix m(1, 2, 1, 1);
  dvar_matrix xm(1, 1, 1, 2);
  fill(v);
  fill(iv);
  fill(lv);
  fill(x);
  fill(m);
  fill(xm);
  {
    // Both streams live in this block and are closed at its end, so the files are complete when
    // compared.
    uostream by_members("members.bin");
    v.write_on(by_members);
    iv.write_on(by_members);
    lv.write_on(by_members);
    x.write_on(by_members);
    m.write_on(by_members);
    xm.write_on(by_members);
    uostream by_operators("operators.bin");
    by_operators << v << iv << lv << x << m << xm;
  }
  std::ifstream a("members.bin", std::ios::binary), b("operators.bin", std::ios::binary);
  const std::vector<char> members((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
  const std::vector<char> operators((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
  // Elements of ivector and lvector take 4 bytes each and the reals 8, which makes 80 bytes in
  // all.
  EXPECT_EQ(members.size(), 2 * 8 + 2 * 4 + 2 * 4 + 2 * 8 + 2 * 8 + 2 * 8u);
  EXPECT_EQ(members, operators);

  dvector v2(1, 2);
  ivector iv2(0, 1);
  lvector lv2(1, 2);
  dvar_vector x2(1, 2);
  dmatrix m2(1, 2, 1, 1);
  dvar_matrix xm2(1, 1, 1, 2);
  uistream in("members.bin");
  // The reads must follow the order of the writes, since nothing in the file tells where one
  // container ends or what type it has.
  v2.read_from(in);
  iv2.read_from(in);
  lv2.read_from(in);
  x2.read_from(in);
  m2.read_from(in);
  xm2.read_from(in);
  // Still good after the last read: the members together consume exactly the 80 bytes and never
  // reach past the end.
  EXPECT_TRUE(in.good());
  EXPECT_EQ(flatten(v2), flatten(v));
  EXPECT_EQ(flatten(iv2), flatten(iv));
  EXPECT_EQ(flatten(lv2), flatten(lv));
  EXPECT_EQ(flatten(x2), flatten(x));
  EXPECT_EQ(flatten(m2), flatten(m));
  EXPECT_EQ(flatten(xm2), flatten(xm));
}
