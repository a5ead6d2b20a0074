// Vectors and matrices given their values by texts: braced literals, value
// files each test writes into its scratch directory, the fills from literals
// of every container, and the exact message and status of each error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "containers/lvector.hpp"
#include "engine/gradient_structure.hpp"
#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "io/literal_arrays.hpp"

namespace {

// Writes text to name, byte for byte, and returns the name.
const char* fixture(const char* name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
  return name;
}

std::vector<double> values_of(const dvector& v) {
  std::vector<double> out;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) out.push_back(v(i));
  return out;
}

std::vector<double> values_of(const dvar_vector& v) { return values_of(value(v)); }

void expect_vector(const dvector& v, int lb, const std::vector<double>& values) {
  EXPECT_EQ(v.indexmin(), lb);
  EXPECT_EQ(v.indexmax(), lb + static_cast<int>(values.size()) - 1);
  EXPECT_EQ(values_of(v), values);
}

// A word of n characters whose value is 12.
std::string long_word(std::size_t n) { return std::string(n - 2, '0') + "12"; }

}  // namespace

TEST(VectorLiteral, GivesElementsOneToNInOrder) {
  const struct {
    const char* text;
    std::vector<double> values;
  } cases[] = {
      {"{1,2.5,-3}", {1, 2.5, -3}},
      {"  {  1 ,\t2.5 ,  -3 }  ", {1, 2.5, -3}},
      {"{+1,-2.5e1,.5}", {1, -25, 0.5}},
      // Only commas separate values: blanks alone leave one value.
      {"{1 2.5 -3}", {1}},
      // Trailing characters that are not letters are ignored.
      {"{4;,7}", {4, 7}},
      {"{*}", {0}},
      // Words past the count are never read.
      {"{1,2} 3 x", {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expect_vector(dvector(c.text), 1, c.values);
    dvector allocated;
    allocated.allocate(c.text);
    expect_vector(allocated, 1, c.values);
  }
}

TEST(VectorLiteral, BraceErrorsEndWithStatusOne) {
  EXPECT_FATAL(dvector("{{1,2}"), 1, "Unbalanced braces in dvector::dvector(const char * s)\n{{1,2}\n");
  EXPECT_FATAL(dvector("{1}{2}"), 1,
               "Only one level of braces allowed in dvector::dvector(const char * s)\n{1}{2}\n");
}

TEST(VectorLiteral, LetterWhereDecodingStopsIsAnErrorAtThatElement) {
  EXPECT_FATAL(dvector("{1,4x,3}"), 1,
               "Error decoding field  in dvector::dvector(char * filename) \n"
               "Error occurred at element 2\nOffending characters start with 4x\n");
  EXPECT_FATAL(dvector("{3.4028234663852886e38}"), 1,
               "Overflow Error decoding field  in dvector::dvector(char * ) \n"
               "Error occurred at element 1\nOffending characters start with 3.4028234663852886e38\n");
  EXPECT_FATAL(dvector("{1,-3.4028234663852886e38}"), 1,
               "Overflow Error decoding field  in dvector::dvector(char * ) \nError occurred at element 2\n");
}

TEST(VectorLiteral, MissingValueIsAnErrorRatherThanAShiftedVector) {
  EXPECT_FATAL(dvector("{}"), 1,
               "Error decoding field  in dvector::dvector(char * filename) \nError occurred at element 1\n");
  EXPECT_FATAL(dvector("{1,,3}"), 1,
               "Error decoding field  in dvector::dvector(char * filename) \nError occurred at element 3\n");
}

TEST(VectorLiteral, WordOverTheLimitIsReportedNotOverflowed) {
  expect_vector(dvector(("{2," + long_word(500) + "}").c_str()), 1, {2, 12});
  const std::string text = "{2," + long_word(501) + "}";
  EXPECT_FATAL(dvector(text.c_str()), 1,
               "Field longer than 500 characters in dvector::dvector(const char * s)\n"
               "Error occurred at element 2\n" + text + "\n");
}

TEST(ValueFile, GivesOneElementPerWord) {
  const struct {
    const char* content;
    std::vector<double> values;
  } cases[] = {
      {"1 2 3", {1, 2, 3}},  // no final line break
      {"  1\n\t2.5\n\n-3e2  \n", {1, 2.5, -300}},
      // Commas do not separate values in a file.
      {"1,2 5", {1, 5}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const char* name = fixture("values.dat", c.content);
    dvector v(name);
    if (c.values.empty()) {
      EXPECT_EQ(v.size(), 0);
    } else {
      expect_vector(v, 1, c.values);
    }
  }
}

TEST(ValueFile, OpenReadAndDecodeErrorsNameTheFile) {
  EXPECT_FATAL(dvector("absent.dat"), 1,
               "Error opening file absent.dat in dvector constructor dvector::dvector(char * filename)\n");
  EXPECT_FATAL(dvector(""), 1, "Error opening file  in dvector constructor dvector::dvector(char * filename)\n");
  fixture("bad.dat", "1 2.5\n7abcdef 4\n");
  EXPECT_FATAL(dvector("bad.dat"), 1,
               "Error decoding field bad.dat in dvector::dvector(char * filename) \n"
               "Error occurred at element 3\nOffending characters start with abcd\n");
  fixture("over.dat", "1 3.4028234663852886e38;;\n");
  EXPECT_FATAL(dvector("over.dat"), 1,
               "Overflow Error decoding field over.dat in dvector::dvector(char * filename) \n"
               "Error occurred at element 2\nOffending characters start with ;;\n");
  // A directory opens but cannot be read.
  std::filesystem::create_directory("folder");
  EXPECT_FATAL(dvector("folder"), 1,
               "Error reading file folder in dvector constructor dvector::dvector(char * filename)\n"
               "Error appears to have occurred at element1\nStream state is ");
}

TEST(ValueFile, WordOverTheLimitIsReportedWithFileAndElement) {
  fixture("edge.dat", "1 " + long_word(500) + "\n");
  EXPECT_EQ(dvector("edge.dat").size(), 2);
  fixture("long.dat", "1 2 " + long_word(100000) + " 4\n");
  EXPECT_FATAL(dvector("long.dat"), 1,
               "Error reading file long.dat in dvector constructor dvector::dvector(char * filename)\n"
               "Error appears to have occurred at element3\nField longer than 500 characters\n");
}

TEST(VectorFill, FillsFromTheLowestIndexUp) {
  dvector v(0, 2);
  v.fill("{ 7, -1.5 ,2e-1 }");
  expect_vector(v, 0, {7, -1.5, 0.2});
}

TEST(VectorFill, CountAndBraceErrorsShowTheText) {
  dvector v(1, 4);
  EXPECT_FATAL(v.fill("{1,2,3}"), 1,
               "Not enough elements to fill vector in dvector::fill(const char * s)\n{1,2,3}\n");
  EXPECT_FATAL(v.fill("{1,2,3,4,5}"), 1,
               "Too many elements for size of vector in dvector::fill(const char * s)\n{1,2,3,4,5}\n");
  EXPECT_FATAL(v.fill("1,2,3,4"), 1, "Missing braces { ... } in dvector::fill(const char * s)\n1,2,3,4\n");
  EXPECT_FATAL(v.fill(""), 1, "Missing braces { ... } in dvector::fill(const char * s)\n\n");
  EXPECT_FATAL(v.fill("{1,2,3,4"), 1, "Unbalanced braces in dvector::fill(const char * s)\n{1,2,3,4\n");
  EXPECT_FATAL(v.fill("{1,2}{3,4}"), 1,
               "Only one level of braces allowed in dvector::fill(const char * s)\n{1,2}{3,4}\n");
}

TEST(VectorFill, DecodingErrorNamesTheElementIndex) {
  dvector v(5, 7);
  EXPECT_FATAL(v.fill("{1,2,e3}"), 1,
               "Error decoding field in dvector::fill(const char * s)\n"
               "Error occurred at element 7\nOffending characters start with e3\n");
  EXPECT_FATAL(v.fill("{3.4028234663852886e38,2,3}"), 1,
               "Overflow Error decoding field in dvector::fill(const char * s)\nError occurred at element 5\n");
}

TEST(IntegerVectorFill, ConvertsTheRealValuesAsTheVectorConversionDoes) {
  ivector iv(0, 2);
  iv.fill("{1.9,-1.9,42}");
  EXPECT_EQ(iv.indexmin(), 0);
  EXPECT_EQ(iv(0), 1);
  EXPECT_EQ(iv(1), -1);
  EXPECT_EQ(iv(2), 42);
  lvector lv(3, 4);
  lv.fill("{1.9,-1.9}");
  EXPECT_EQ(lv(3), 1L);
  EXPECT_EQ(lv(4), -1L);
  EXPECT_FATAL(iv.fill("{1,2}"), 1,
               "Not enough elements to fill vector in dvector::fill(const char * s)\n{1,2}\n");
  lvector unallocated;
  EXPECT_FATAL(unallocated.fill("{1}"), 1,
               "Too many elements for size of vector in dvector::fill(const char * s)\n{1}\n");
}

TEST(MatrixFill, FillsRowByRowKeepingTheIndexRanges) {
  dmatrix m(0, 1, 0, 1);
  testing::internal::CaptureStdout();
  m.fill("{1,2} and {3, 4}");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "row  1 matrix  2  colvector 2\nrow  2 matrix  2  colvector 2\n");
  EXPECT_EQ(m.rowmin(), 0);
  EXPECT_EQ(m.rowmax(), 1);
  expect_vector(m(0), 0, {1, 2});
  expect_vector(m(1), 0, {3, 4});
}

TEST(MatrixFill, RaggedRowsTakeLiteralsOfTheirOwnLengths) {
  ivector lower(2, 3);
  ivector upper(2, 3);
  lower(2) = 1, upper(2) = 1;
  lower(3) = -1, upper(3) = 1;
  dmatrix m(2, 3, lower, upper);
  testing::internal::CaptureStdout();
  m.fill("{5}{6,7,8}");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "row  1 matrix  1  colvector 1\nrow  2 matrix  3  colvector 3\n");
  expect_vector(m(2), 1, {5});
  expect_vector(m(3), -1, {6, 7, 8});
}

TEST(MatrixFill, ShapeAndBraceErrors) {
  dmatrix m(1, 2, 1, 2);
  EXPECT_FATAL(m.fill("{1,2}"), 1, " Not enough rows in the data for dmatrix::fill(const char *) \n");
  EXPECT_FATAL(m.fill("{1,2}{3,4}{5,6}"), 1, " Too many rows in the data for dmatrix::fill(const char *) \n");
  EXPECT_FATAL(m.fill("{1,2}{3}"), 1,
               " Not enough columns in the data in row 2 for dmatrix::fill(const char *) \n");
  EXPECT_FATAL(m.fill("{1,2,3}{3,4}"), 1,
               " Too many columns in the data in row 1 for dmatrix::fill(const char *) \n");
  EXPECT_FATAL(m.fill("{1,{2}"), 1, "Unbalanced braces in dmatrix::fill(const char * s)\nat character 4\n");
  EXPECT_FATAL(m.fill("{1,2}}"), 1, "Unbalanced braces in dmatrix::fill(const char * s)\nat character 6\n");
  EXPECT_FATAL(m.fill("{1,2}{3,4"), 1, "Unbalanced braces in dmatrix::fill(const char * s)\n{1,2}{3,4\n");
  // Each row is decoded by the literal constructor, with its messages.
  EXPECT_FATAL(m.fill("{1,2}{3,x}"), 1,
               "Error decoding field  in dvector::dvector(char * filename) \n"
               "Error occurred at element 2\nOffending characters start with x\n");
}

TEST(MatrixFill, MoreThanTheRowLimitIsAnError) {
  std::string text;
  for (int i = 0; i <= max_literal_rows; ++i) text += "{1}";
  dmatrix m(1, max_literal_rows + 1, 1, 1);
  EXPECT_FATAL(m.fill(text.c_str()), 1, "Too many rows in dmatrix::fill(const char * s)\n");
}

TEST(VariableVectorText, LiteralIsReadByScalarExtractionAndFileIsDecoded) {
  gradient_structure engine;
  dvar_vector literal("{1, 2.5 ,-3}");
  EXPECT_EQ(literal.indexmin(), 1);
  EXPECT_EQ(values_of(literal), (std::vector<double>{1, 2.5, -3}));
  // The literal form applies no decoding checks: extraction stops at the letter.
  EXPECT_EQ(values_of(dvar_vector("{1,4x}")), (std::vector<double>{1, 4}));
  const char* name = fixture("variables.dat", "1 2\n3");
  dvar_vector from_file(name);
  EXPECT_EQ(from_file.indexmin(), 1);
  EXPECT_EQ(values_of(from_file), (std::vector<double>{1, 2, 3}));
}

TEST(VariableVectorText, ErrorsCarryTheVariableVectorNames) {
  gradient_structure engine;
  EXPECT_FATAL(dvar_vector("{1,2"), 1, "Unbalanced braces in dvar_vector::dvar_vector(const char * s)\n{1,2\n");
  EXPECT_FATAL(dvar_vector("{1}{2}"), 1,
               "Only one level of braces allowed in dvar_vector::dvar_vector(const char * s)\n{1}{2}\n");
  EXPECT_FATAL(dvar_vector("{1,,3}"), 1,
               "Error decoding field  in dvar_vector::dvar_vector(char * filename) \nError occurred at element 3\n");
  EXPECT_FATAL(dvar_vector("absent.dat"), 1,
               "Error opening file absent.dat in dvar_vector constructor dvar_vector::dvar_vector(char * filename)\n");
  fixture("bad.dat", "1 x2");
  EXPECT_FATAL(dvar_vector("bad.dat"), 1,
               "Error decoding field bad.dat in dvar_vector::dvar_vector(char * filename) \n"
               "Error occurred at element 2\nOffending characters start with x2\n");
}

TEST(VariableVectorFill, FillsLowestFirstWithTheFillMessages) {
  gradient_structure engine;
  dvar_vector v(-1, 1);
  v.fill("{4,5,6}");
  EXPECT_EQ(v.indexmin(), -1);
  EXPECT_EQ(values_of(v), (std::vector<double>{4, 5, 6}));
  EXPECT_FATAL(v.fill("{1,2}"), 1, "Not enough elements to fill vector in dvar_vector::fill(const char * s)\n{1,2}\n");
  EXPECT_FATAL(v.fill("{1,2,3,4}"), 1,
               "Too many elements for size of vector in dvar_vector::fill(const char * s)\n{1,2,3,4}\n");
  EXPECT_FATAL(v.fill("1,2,3"), 1, "Missing braces { ... } in dvar_vector::fill(const char * s)\n1,2,3\n");
  EXPECT_FATAL(v.fill("{1,2,3"), 1, "Unbalanced braces in dvar_vector::fill(const char * s)\n{1,2,3\n");
  EXPECT_FATAL(v.fill("{1}{2,3}"), 1,
               "Only one level of braces allowed in dvar_vector::fill(const char * s)\n{1}{2,3}\n");
  EXPECT_FATAL(v.fill("{1,27abcdef,3}"), 1,
               "Error decoding field in dvar_vector::fill(const char * s)\n"
               "Error occurred at element 0\nOffending characters start with abcd\n");
  EXPECT_FATAL(v.fill("{1,2,3.4028234663852886e38}"), 1,
               "Overflow Error decoding field in dvar_vector::fill(const char * s)\nError occurred at element 1\n");
}

TEST(VariableVectorFill, FilledElementsNoLongerDependOnWhatTheyHeld) {
  gradient_structure engine;
  // y first copies x, then the fill overwrites it: f = 3 x1 + 4 x2, so the
  // gradient is (3, 4) only if the fill cut y off from x in the record.
  const recorded_function f = [](const dvar_vector& x) {
    dvar_vector y(1, 2);
    y = x;
    y.fill("{3,4}");
    return dvariable(y(1) * x(1) + y(2) * x(2));
  };
  expect_gradient_agrees("fill", f, make_point(1, {0.5, -2}), {3, 4});
}

TEST(VariableMatrixFill, FirstLiteralGoesIntoTheLowestRowAndNothingIsPrinted) {
  gradient_structure engine;
  dvar_matrix m(0, 1, 0, 2);
  testing::internal::CaptureStdout();
  m.fill("{1,2,3}\n{4,5,6}");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(m.rowmin(), 0);
  EXPECT_EQ(m(0).indexmin(), 0);
  EXPECT_EQ(values_of(m(0)), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(values_of(m(1)), (std::vector<double>{4, 5, 6}));
}

TEST(VariableMatrixFill, ShapeAndBraceErrors) {
  gradient_structure engine;
  dvar_matrix m(1, 2, 1, 2);
  EXPECT_FATAL(m.fill("{1,2}"), 1,
               " Not enough rows in the data for dvar_matrix::fill(const char *) \n");
  EXPECT_FATAL(m.fill("{1,2}{3,4}{5,6}"), 1,
               " Too many rows in the data for dvar_matrix::fill(const char *) \n");
  EXPECT_FATAL(m.fill("{1}{3,4}"), 1,
               " Not enough columns in the data in row 1 for dvar_matrix::fill(const char *) \n");
  EXPECT_FATAL(m.fill("{1,2}{3,4,5}"), 1,
               " Too many columns in the data in row 2 for dvar_matrix::fill(const char *) \n");
  EXPECT_FATAL(m.fill("}{1,2}"), 1,
               "Unbalanced braces in dvar_matrix::fill(const char * s)\nat character 1\n");
  EXPECT_FATAL(m.fill("{1,2}{3,4"), 1,
               "Unbalanced braces in dvar_matrix::fill(const char * s)\n{1,2}{3,4\n");
  std::string many;
  for (int i = 0; i <= max_literal_rows; ++i) many += "{1,2}";
  EXPECT_FATAL(m.fill(many.c_str()), 1, "Too many rows in dvar_matrix::fill(const char * s)\n");
  EXPECT_FATAL(m.fill("{1,2}{3,4q}"), 1,
               "Error decoding field  in dvector::dvector(char * filename) \nError occurred at element 2\n");
}

TEST(VariableMatrixFill, FilledRowsNoLongerDependOnWhatTheyHeld) {
  gradient_structure engine;
  const recorded_function f = [](const dvar_vector& x) {
    dvar_matrix y(1, 1, 1, 2);
    y(1) = x;
    y.fill("{3,4}");
    return dvariable(y(1, 1) * x(1) + y(1, 2) * x(2));
  };
  expect_gradient_agrees("matrix fill", f, make_point(1, {0.5, -2}), {3, 4});
}
