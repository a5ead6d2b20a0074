// The binary streams and the binary forms of variables and arrays: exact byte
// images of small files, round trips of every type through files in the
// process's scratch directory, the append mode, 4-byte longs and their
// refused values, and the stream state or fatal report after a short read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "containers/dmatrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/lmatrix.hpp"
#include "containers/lvector.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/gradient_structure.hpp"
#include "fatal_expect.hpp"
#include "io/binary_array_io.hpp"
#include "io/binary_streams.hpp"
#include "variables/prevariable.hpp"

namespace {

using bytes = std::vector<unsigned char>;

// Reads the raw bytes with a standard stream. A file that cannot be opened gives an empty result,
// just as an empty file does.
bytes file_bytes(const char* name) {
  std::ifstream f(name, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Replaces any earlier content, so a test can lay down bytes the binary streams would not write
// themselves, such as half a value.
void write_file(const char* name, const bytes& b) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The native bytes of a value, the layout the streams promise.
template <class T>
bytes bytes_of(T x) {
  // The argument's type sets the length: bytes_of(1) gives 4 bytes and bytes_of(1.0) gives 8.
  // Expected images of longs therefore name a 4-byte type.
  bytes b(sizeof x);
  std::memcpy(b.data(), &x, sizeof x);
  return b;
}

bytes concat(std::initializer_list<bytes> parts) {
  bytes all;
  for (const bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The stream constructors take the mode as an int, hence the cast.
const int append_mode = static_cast<int>(std::ios::out | std::ios::binary | std::ios::app);

dvector make_dvector(int lb, std::initializer_list<double> values) {
  // The upper bound follows from the count: three values from index 1 give 1 to 3, and an empty
  // list gives an upper bound below the lower one.
  dvector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (double x : values) v[i++] = x;
  return v;
}

}  // namespace

TEST(BinaryStreamImages, DvectorIsItsRawDoublesAndRefillsAnyShape) {
  {
    uostream out("v.bin");
    out << make_dvector(1, {1.0, 2.0, 3.0});
  }
  // Comparing the whole file also rules out a header, a length or padding: three doubles, 24
  // bytes.
  EXPECT_EQ(file_bytes("v.bin"), concat({bytes_of(1.0), bytes_of(2.0), bytes_of(3.0)}));

  uistream in("v.bin");
  dvector same(1, 3);
  in >> same;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(same[1], 1.0);
  EXPECT_EQ(same[2], 2.0);
  EXPECT_EQ(same[3], 3.0);

  uistream again("v.bin");
  // Neither the bounds nor the length are in the file. This vector takes the first 16 bytes into
  // indices 0 and 1 and leaves the third value unread.
  dvector shorter(0, 1);
  again >> shorter;
  EXPECT_EQ(shorter[0], 1.0);
  EXPECT_EQ(shorter[1], 2.0);
}

TEST(BinaryStreamImages, IntegerVectorsAreFourLittleEndianBytesPerElement) {
  ivector iv(5, 6);
  iv[5] = 7;
  iv[6] = 8;
  lvector lv(0, 1);
  lv[0] = -2;
  // Four different bytes make the order visible: 0x01020304 is stored as 04 03 02 01. The -2 above
  // becomes fe ff ff ff.
  lv[1] = 0x01020304;
  {
    uostream out("i.bin");
    out << iv << lv;
  }
  EXPECT_EQ(file_bytes("i.bin"), (bytes{0x07, 0, 0, 0, 0x08, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 0x04, 0x03, 0x02, 0x01}));

  ivector iv2(1, 2);
  lvector lv2(3, 4);
  uistream in("i.bin");
  in >> iv2 >> lv2;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(iv2[1], 7);
  EXPECT_EQ(iv2[2], 8);
  EXPECT_EQ(lv2[3], -2L);
  EXPECT_EQ(lv2[4], 0x01020304L);
}

TEST(BinaryStreamImages, ScalarsHaveTheirFixedWidths) {
  {
    uostream out("s.bin");
    // The casts pick the overload for each width. Both long types are narrowed to 4 bytes, and the
    // string literal at the end adds no bytes at all.
    out << 1.5 << 2.5f << -3 << 4L << 5UL << static_cast<short>(-6) << static_cast<unsigned short>(7) << 'a'
        << static_cast<signed char>(-8) << static_cast<unsigned char>(9) << "text is not written";
  }
  const bytes expected = concat({bytes_of(1.5), bytes_of(2.5f), bytes_of(std::int32_t{-3}), bytes_of(std::int32_t{4}),
                                 bytes_of(std::uint32_t{5}), bytes_of(std::int16_t{-6}), bytes_of(std::uint16_t{7}),
                                 bytes{'a', 0xf8, 9}});
  // Stops the test on a mismatch, because the reads below depend on this exact layout.
  ASSERT_EQ(file_bytes("s.bin"), expected);
  EXPECT_EQ(expected.size(), 8u + 4 + 4 + 4 + 4 + 2 + 2 + 1 + 1 + 1);

  double d = 0;
  float f = 0;
  int i = 0;
  long l = 0;
  unsigned long ul = 0;
  short sh = 0;
  unsigned short us = 0;
  char c = 0;
  signed char sc = 0;
  unsigned char uc = 0;
  // The types must come in the order written. Each read takes just its own width, so the stream
  // reaches byte 31 exactly and is still good.
  uistream in("s.bin");
  in >> d >> f >> i >> l >> ul >> sh >> us >> c >> sc >> uc;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(i, -3);
  EXPECT_EQ(l, 4L);
  EXPECT_EQ(ul, 5UL);
  EXPECT_EQ(sh, -6);
  EXPECT_EQ(us, 7);
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(sc, -8);
  EXPECT_EQ(uc, 9);
  // One more byte is past the end: end-of-file and fail, the target unchanged.
  l = 99;
  in >> l;
  EXPECT_TRUE(in.eof());
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(l, 99L);
}

TEST(BinaryStreamImages, NegativeLongsReadBackSignExtended) {
  {
    uostream out("l.bin");
    // Adding 0L turns the 4-byte minimum into a long, so the long overload is tested. The last two
    // values give the same four bytes, ff ff ff ff; the type of the target decides whether they
    // read back as -1 or as 4294967295.
    out << std::numeric_limits<std::int32_t>::min() + 0L << -1L << 4294967295UL;
  }
  long a = 0, b = 0;
  unsigned long c = 0;
  uistream in("l.bin");
  in >> a >> b >> c;
  EXPECT_EQ(a, static_cast<long>(std::numeric_limits<std::int32_t>::min()));
  EXPECT_EQ(b, -1L);
  EXPECT_EQ(c, 4294967295UL);
}

TEST(BinaryStreamNarrowing, LongsThatDoNotFitInFourBytesAreRefused) {
  uostream out("n.bin");
  // The values sit just outside the limits: 4294967296 is one more than 4 unsigned bytes can hold,
  // and -2147483649 is one below the smallest 4-byte signed value.
  EXPECT_FATAL(out << 4294967296L, 1,
               " Error in uostream::operator<<(long): the value 4294967296 does not fit in 4 bytes\n");
  EXPECT_FATAL(out << -2147483649L, 1,
               " Error in uostream::operator<<(long): the value -2147483649 does not fit in 4 bytes\n");
  EXPECT_FATAL(out << 4294967296UL, 1,
               " Error in uostream::operator<<(unsigned long): the value 4294967296 does not fit in 4 bytes\n");
  lvector lv(1, 2);
  lv[1] = 1;
  // 2 to the power 40 is 1099511627776. The vector write reports under its own name, so the
  // message tells which operator refused.
  lv[2] = 1L << 40;
  EXPECT_FATAL(out << lv, 1,
               " Error in operator<<(const uostream&, const lvector&): the value 1099511627776 does not fit in 4 "
               "bytes\n");
}

TEST(BinaryStreamNarrowing, RefusedLvectorLeavesNothingInTheFile) {
  // The first element fits and the second does not. An element-by-element write would already have
  // passed on the 5, so the empty file shows that the values are checked before any of them goes
  // out.
  EXPECT_FATAL(
      {
        uostream out("partial.bin");
        lvector lv(1, 2);
        lv[1] = 5;
        lv[2] = 1L << 33;
        out << lv;
      },
      1, "does not fit in 4 bytes");
  EXPECT_TRUE(file_bytes("partial.bin").empty());
}

TEST(BinaryStreamModes, AppendFlagExtendsAndOtherModesTruncate) {
  {
    uostream out("a.bin");
    out << 1;
  }
  {
    // The first stream is closed by now, so its 4 bytes are in the file and the new value lands
    // behind them.
    uostream out("a.bin", append_mode);
    out << 2;
  }
  EXPECT_EQ(file_bytes("a.bin"), concat({bytes_of(1), bytes_of(2)}));
  {
    // Without the append flag the open discards the 8 bytes already there, and the file ends up
    // with the 3 alone.
    uostream out("a.bin", static_cast<int>(std::ios::out | std::ios::binary), 0644);
    out << 3;
  }
  EXPECT_EQ(file_bytes("a.bin"), bytes_of(3));
}

TEST(BinaryStreamModes, OpenMembersOpenAndReportFailureThroughTheState) {
  uostream out;
  out.open("o.bin", static_cast<int>(std::ios::binary | std::ios::trunc));
  ASSERT_TRUE(out.good());
  out << 2.0;
  // Closing flushes the value, so the reader opened next can see it while out still exists.
  out.close();

  uistream in;
  in.open("o.bin", static_cast<int>(std::ios::binary));
  ASSERT_TRUE(in.good());
  double d = 0;
  in >> d;
  EXPECT_EQ(d, 2.0);

  uistream missing;
  // A failed open neither ends the program nor throws here; the caller has to look at the state.
  missing.open("no_such_file.bin");
  EXPECT_TRUE(missing.fail());
  uistream missing2("no_such_file.bin");
  EXPECT_TRUE(missing2.fail());
  // A directory fails at the open, as a missing file does, not at a read.
  std::filesystem::create_directory("a_directory.bin");
  uistream directory("a_directory.bin");
  EXPECT_TRUE(directory.fail());
  // On Linux a standard file stream can open a directory for reading and then fail at the first
  // read, so the stream must also be left closed.
  EXPECT_FALSE(directory.is_open());
  uistream directory2;
  directory2.open("a_directory.bin");
  EXPECT_TRUE(directory2.fail());
  EXPECT_FALSE(directory2.is_open());
  uostream unwritable("no_such_dir/x.bin");
  EXPECT_TRUE(unwritable.fail());
  // Writing a scalar to a failed stream has no effect and the program continues, unlike the matrix
  // writes, which end in a fatal report.
  unwritable << 1.0;
  EXPECT_TRUE(unwritable.fail());
}

TEST(BinaryStreamVectors, UnallocatedAndEmptyContainersWriteAndReadNothing) {
  // The variable vectors below need a gradient structure.
  gradient_structure gs;
  {
    uostream out("e.bin");
    out << dvector() << ivector() << lvector() << dvar_vector() << dmatrix() << imatrix() << lmatrix();
    // Bounds 1 to 0 describe an allocated range with no elements, a different case from the
    // default-constructed containers above.
    out << dvector(1, 0) << ivector(1, 0) << lvector(1, 0) << dvar_vector(1, 0) << dmatrix(1, 0);
  }
  EXPECT_TRUE(file_bytes("e.bin").empty());
  uistream in("e.bin");
  in >> dvector() >> ivector() >> lvector() >> dvar_vector() >> dmatrix() >> imatrix() >> lmatrix();
  // A read of zero elements must not touch the stream, since even one attempted byte in this empty
  // file would set end-of-file.
  EXPECT_TRUE(in.good());
}

TEST(BinaryStreamVectors, ManyLongsCrossTheFileInOrder) {
  // More elements than one internal chunk, and a short file for the second read.
  lvector lv(-3, 1200);
  // The indices -3 to 1200 make 1204 elements, and each value depends on its index, so a lost or
  // repeated chunk would shift what follows.
  for (int i = -3; i <= 1200; ++i) lv[i] = 1000L * i - 7;
  {
    uostream out("many.bin");
    out << lv;
  }
  EXPECT_EQ(file_bytes("many.bin").size(), 1204u * 4);
  lvector back(1, 1204);
  uistream in("many.bin");
  in >> back;
  EXPECT_TRUE(in.good());
  // Index 1 here corresponds to index -3 in the source, hence the i - 4: back[1] is 1000 * -3 - 7
  // = -3007.
  for (int i = 1; i <= 1204; ++i) ASSERT_EQ(back[i], 1000L * (i - 4) - 7) << i;

  lvector longer(1, 1300);
  longer.initialize();
  // Marks the first element beyond the file's end. The read wants 1300 values and finds 1204, so
  // elements up to 1204 are stored and this 42 must survive.
  longer[1205] = 42;
  uistream short_in("many.bin");
  short_in >> longer;
  EXPECT_TRUE(short_in.eof());
  EXPECT_TRUE(short_in.fail());
  EXPECT_EQ(longer[1204], 1000L * 1200 - 7);
  EXPECT_EQ(longer[1205], 42L);
}

TEST(BinaryStreamVariables, ValuesRoundTripAndOnlyTheScalarReadIsRecorded) {
  gradient_structure gs;
  dvariable x(2.25);
  dvar_vector v(2, 4);
  // Set through elem_value, giving 1.0, 1.5 and 2.0 at indices 2 to 4.
  for (int i = 2; i <= 4; ++i) v.elem_value(i) = 0.5 * i;
  {
    uostream out("var.bin");
    out << x << v;
  }
  EXPECT_EQ(file_bytes("var.bin"), concat({bytes_of(2.25), bytes_of(1.0), bytes_of(1.5), bytes_of(2.0)}));

  dvariable y(0.0);
  dvar_vector w(0, 2);
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  // Taken after y and w exist, so what their construction may record is not counted.
  grad_stack_entry* before = stack->ptr;
  uistream in("var.bin");
  in >> y;
  EXPECT_EQ(stack->ptr, before + 1);  // the recorded assignment of a double
  in >> w;
  EXPECT_EQ(stack->ptr, before + 1);  // vector values go in unrecorded
  EXPECT_TRUE(in.good());
  EXPECT_EQ(value(y), 2.25);
  EXPECT_EQ(w.elem_value(0), 1.0);
  EXPECT_EQ(w.elem_value(1), 1.5);
  EXPECT_EQ(w.elem_value(2), 2.0);

  // Past the end: the variable keeps its value and nothing is recorded.
  in >> y;
  EXPECT_TRUE(in.fail());
  // The value is assigned and recorded only after a successful read, so a failed one leaves both
  // the variable and the gradient stack as they were.
  EXPECT_EQ(value(y), 2.25);
  EXPECT_EQ(stack->ptr, before + 1);
}

TEST(BinaryStreamMatrices, RaggedMatricesWriteRowsBackToBackAndRoundTrip) {
  ivector lo(1, 3), hi(1, 3);
  // The rows have 3, 1 and 2 elements, starting at 0, 5 and -1, so a fixed row length or a fixed
  // first index would give a wrong file.
  lo[1] = 0, hi[1] = 2;
  lo[2] = 5, hi[2] = 5;
  lo[3] = -1, hi[3] = 0;
  dmatrix d(1, 3, lo, hi);
  imatrix im(1, 3, lo, hi);
  lmatrix lm(1, 3, lo, hi);
  std::vector<double> order;
  for (int i = 1; i <= 3; ++i) {
    for (int j = lo[i]; j <= hi[i]; ++j) {
      d(i, j) = 10 * i + j + 0.25;
      im(i, j) = 100 * i + j;
      lm(i, j) = -1000L * i + j;
      // Collects the values in the order expected in the file: row by row, and by rising index
      // within a row.
      order.push_back(d(i, j));
    }
  }
  {
    uostream out("m.bin");
    out << d << im << lm;
  }
  bytes expected;
  for (double x : order) expected = concat({expected, bytes_of(x)});
  const bytes all = file_bytes("m.bin");
  // Six elements per matrix: 48 bytes of doubles, then 24 for the ints and 24 for the longs.
  ASSERT_EQ(all.size(), 6u * 8 + 6 * 4 + 6 * 4);
  EXPECT_EQ(bytes(all.begin(), all.begin() + 48), expected);

  dmatrix d2(1, 3, lo, hi);
  imatrix im2(1, 3, lo, hi);
  lmatrix lm2(1, 3, lo, hi);
  uistream in("m.bin");
  in >> d2 >> im2 >> lm2;
  EXPECT_TRUE(in.good());
  for (int i = 1; i <= 3; ++i) {
    for (int j = lo[i]; j <= hi[i]; ++j) {
      EXPECT_EQ(d2(i, j), d(i, j));
      EXPECT_EQ(im2(i, j), im(i, j));
      EXPECT_EQ(lm2(i, j), lm(i, j));
    }
  }
}

TEST(BinaryStreamMatrices, AFileEndingInsideARowStopsTheMatrixRead) {
  // A 2 x 2 matrix needs 32 bytes; the file ends in the middle of row 2.
  write_file("short.bin", concat({bytes_of(1.0), bytes_of(2.0), bytes_of(3.0), bytes{1, 2, 3}}));
  EXPECT_FATAL(
      {
        uistream in("short.bin");
        dmatrix m(1, 2, 1, 2);
        in >> m;
      },
      1, " Error in dmatrix read\n");
  // Six bytes hold one 4-byte value and half of another. With one element per row, row 1 succeeds
  // and row 2 fails; the lmatrix behaves the same because its longs also take 4 bytes.
  write_file("short_i.bin", bytes{1, 0, 0, 0, 2, 0});
  EXPECT_FATAL(
      {
        uistream in("short_i.bin");
        imatrix m(1, 2, 1, 1);
        in >> m;
      },
      1, " Error in imatrix read\n");
  EXPECT_FATAL(
      {
        uistream in("short_i.bin");
        lmatrix m(1, 2, 1, 1);
        in >> m;
      },
      1, " Error in lmatrix read\n");
}

TEST(BinaryStreamMatrices, WritingToAFailedStreamStopsTheMatrixWrite) {
  EXPECT_FATAL(
      {
        uostream out("no_such_dir/m.bin");
        out << dmatrix(1, 1, 1, 1);
      },
      1, " Error in dmatrix write\n");
}

TEST(BinaryStreamVectors, AShortVectorReadOnlySetsTheStreamState) {
  write_file("two.bin", concat({bytes_of(4.0), bytes_of(5.0)}));
  uistream in("two.bin");
  // The 9.0 marks the element the 16-byte file cannot supply. Unlike a matrix, a vector makes no
  // fatal report: it keeps the two values that arrived, leaves the third alone and lets the caller
  // test the stream.
  dvector v = make_dvector(1, {0.0, 0.0, 9.0});
  in >> v;
  EXPECT_TRUE(in.eof());
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(v[1], 4.0);
  EXPECT_EQ(v[2], 5.0);
  EXPECT_EQ(v[3], 9.0);
}
