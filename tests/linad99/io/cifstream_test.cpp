// The comment-skipping input stream on small data files that each test writes
// into its process's scratch directory: comment and signature lines, word and
// line fields, the number readers and the stream state a caller tests.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/gradient_stack.hpp"
#include "engine/gradient_structure.hpp"
#include "io/cifstream.hpp"
#include "io/open_mode.hpp"
#include "strings/adstring.hpp"
#include "variables/prevariable.hpp"

namespace {

const int in_mode = static_cast<int>(std::ios::in);

// Writes text to name, byte for byte, and returns the name.
const char* fixture(const char* name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
  return name;
}

std::string text_of(const adstring& t) { return static_cast<const char*>(t); }

}  // namespace

TEST(CifstreamComments, SkipsCommentLinesAndKeepsFirstAsSignatureAndLastAsComment) {
  cifstream in(fixture("four.dat", "# first comment\n3 4.5\n# second comment\n7\n"), in_mode, '#');
  int i = 0, k = 0;
  double d = 0;
  in >> i >> d >> k;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(i, 3);
  EXPECT_EQ(d, 4.5);
  EXPECT_EQ(k, 7);
  EXPECT_STREQ(in.signature(), "# first comment");
  EXPECT_STREQ(in.comment(), "# second comment");
  EXPECT_EQ(text_of(in.get_file_name()), "four.dat");
}

TEST(CifstreamComments, HashAfterAFieldEndsTheLineButInsideAWordIsPartOfIt) {
  cifstream in(fixture("trail.dat", "1 # one 99\nab#cd   2 #\n5\n"), in_mode, '#');
  int one = 0, two = 0, five = 0;
  adstring word;
  in >> one >> word >> two >> five;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(one, 1);
  EXPECT_EQ(text_of(word), "ab#cd");
  EXPECT_EQ(two, 2);
  EXPECT_EQ(five, 5);
  // The first comment line met is the signature even when it trails a field.
  EXPECT_STREQ(in.signature(), "# one 99");
  EXPECT_STREQ(in.comment(), "#");
}

TEST(CifstreamComments, TabThenHashAfterACommentIsAFieldThatTheDoubleReaderPassesOver) {
  const std::string text = "# header\n\t# 2.5\n";
  {
    cifstream in(fixture("tab.dat", text), in_mode, '#');
    adstring first, second;
    in >> first >> second;
    EXPECT_EQ(text_of(first), "#");
    EXPECT_EQ(text_of(second), "2.5");
  }
  cifstream in("tab.dat", in_mode, '#');
  double d = 0;
  in >> d;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(d, 2.5);
}

TEST(CifstreamComments, ALoneHashBeforeANonNumberStillFails) {
  cifstream in(fixture("hashword.dat", "# header\n\t# note\n"), in_mode, '#');
  double d = 1;
  in >> d;
  EXPECT_TRUE(in.fail());
}

TEST(CifstreamComments, CommentEndingTheFileWithoutNewlineEndsTheInput) {
  cifstream in(fixture("last.dat", "4\n# last words"), in_mode, '#');
  int a = 0, b = 0;
  in >> a;
  EXPECT_TRUE(in.good());
  in >> b;
  EXPECT_EQ(a, 4);
  EXPECT_TRUE(in.fail());
  EXPECT_STREQ(in.comment(), "# last words");
}

TEST(CifstreamComments, KeepsTheFirstEightyCharactersOfALongCommentAndSkipsTheRest) {
  const std::string long_comment = "#" + std::string(119, 'c');
  cifstream in(fixture("longc.dat", long_comment + "\n12\n"), in_mode, '#');
  int x = 0;
  in >> x;
  EXPECT_EQ(x, 12);
  EXPECT_EQ(std::string(in.comment()), long_comment.substr(0, 80));
  EXPECT_EQ(std::string(in.signature()), long_comment.substr(0, 80));
}

TEST(CifstreamSignature, TakesTheCurrentLineWhenNoCommentHasBeenMet) {
  cifstream in(fixture("sig.dat", "model data, version 2\n5\n# later\n6\n"), in_mode, '#');
  EXPECT_STREQ(in.signature(), "model data, version 2");
  EXPECT_STREQ(in.comment(), "model data, version 2");
  int five = 0, six = 0;
  in >> five >> six;
  EXPECT_EQ(five, 5);
  EXPECT_EQ(six, 6);
  // The signature is kept, and a later comment line does not replace it.
  EXPECT_STREQ(in.signature(), "model data, version 2");
  EXPECT_STREQ(in.comment(), "# later");
}

TEST(CifstreamSignature, AnEmptyFirstLineGivesAnEmptySignature) {
  cifstream in(fixture("blank.dat", "\n8\n"), in_mode, '#');
  EXPECT_STREQ(in.signature(), "");
  int x = 0;
  in >> x;
  EXPECT_EQ(x, 8);
}

TEST(CifstreamNumbers, IntReaderIgnoresLeadingZerosOfDecimalFields) {
  struct Case {
    const char* field;
    bool ok;
    int value;
  };
  const Case cases[] = {{"007", true, 7},    {"-007", true, -7}, {"000", true, 0},
                        {"0", true, 0},      {"+007", true, 7},  {"12abc", true, 12},
                        {"0x1F", false, 0},  {"abc", false, 0},  {"99999999999", false, 0}};
  for (const Case& c : cases) {
    cifstream in(fixture("int.dat", std::string(c.field) + "\n"), in_mode, '#');
    int x = -12345;
    in >> x;
    EXPECT_EQ(!in.fail(), c.ok) << c.field;
    if (c.ok) {
      EXPECT_EQ(x, c.value) << c.field;
    }
  }
}

TEST(CifstreamNumbers, EveryNumberReaderConvertsItsWordAndFailsAtTheEnd) {
  cifstream in(fixture("all.dat", "-2147483648 9000000000 -9000000000000 0.25 1e-300\n"),
               in_mode, '#');
  int i = 0;
  long l = 0;
  long long ll = 0;
  float f = 0;
  double d = 0;
  in >> i >> l >> ll >> f >> d;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(i, -2147483647 - 1);
  EXPECT_EQ(l, 9000000000L);
  EXPECT_EQ(ll, -9000000000000LL);
  EXPECT_EQ(f, 0.25f);
  EXPECT_EQ(d, 1e-300);
  double more = 0;
  in >> more;
  EXPECT_TRUE(in.fail());
}

TEST(CifstreamNumbers, EachReaderFailsPastTheEndOfTheFile) {
  const std::vector<void (*)(cifstream&)> readers = {
      [](cifstream& s) { int x; s >> x; },   [](cifstream& s) { long x; s >> x; },
      [](cifstream& s) { long long x; s >> x; }, [](cifstream& s) { float x; s >> x; },
      [](cifstream& s) { double x; s >> x; }};
  for (std::size_t r = 0; r < readers.size(); ++r) {
    cifstream in(fixture("short.dat", "1\n# only one value\n"), in_mode, '#');
    int first = 0;
    in >> first;
    ASSERT_TRUE(in.good());
    readers[r](in);
    EXPECT_TRUE(in.fail()) << "reader " << r;
  }
}

TEST(CifstreamNumbers, ANonNumberSetsTheFailStateAndLaterCommentsAreReadAsWords) {
  cifstream in(fixture("bad.dat", "1 abc 2\n# note\n3\n"), in_mode, '#');
  int one = 0, bad = 0, three = 0;
  in >> one >> bad;
  EXPECT_EQ(one, 1);
  EXPECT_TRUE(in.fail());
  adstring two, hash, note;
  in >> two >> hash >> note;
  EXPECT_EQ(text_of(two), "2");
  EXPECT_EQ(text_of(hash), "#");
  EXPECT_EQ(text_of(note), "note");
  // A good conversion leaves the failure in place for the caller to see.
  in >> three;
  EXPECT_EQ(three, 3);
  EXPECT_TRUE(in.fail());
}

TEST(CifstreamNumbers, VariableReaderOverwritesTheValueWithoutRecording) {
  gradient_structure engine;
  cifstream in(fixture("var.dat", "# values\n2.5 -1\n"), in_mode, '#');
  dvariable x = 0.0, y = 0.0;
  grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  in >> x >> y;
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(value(x), 2.5);
  EXPECT_EQ(value(y), -1.0);
}

TEST(CifstreamWords, AnOverLongWordIsCutAfter7999CharactersAndTheRestIsTheNextField) {
  const std::string head(7999, 'a'), tail(1001, 'b');
  const std::string text = head + tail + " z\n";
  {
    cifstream in(fixture("long.dat", text), in_mode, '#');
    adstring first, second, third;
    in >> first >> second >> third;
    EXPECT_EQ(text_of(first), head);
    EXPECT_EQ(text_of(second), tail);
    EXPECT_EQ(text_of(third), "z");
  }
  {
    cifstream in("long.dat", in_mode, '#');
    std::vector<char> buffer(cifstream::field_length + 2, 'X');
    in >> buffer.data();
    EXPECT_EQ(std::strlen(buffer.data()), 7999u);
    EXPECT_EQ(buffer[cifstream::field_length + 1], 'X');
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, tail);
  }
}

TEST(CifstreamWords, ReadingIntoAStringReplacesTheTextOfEveryCopy) {
  cifstream in(fixture("ring.dat", "replacement\n"), in_mode, '#');
  adstring original("old text");
  adstring copy(original);
  in >> original;
  EXPECT_EQ(text_of(copy), "replacement");
}

TEST(CifstreamWords, LineStringTakesTheRestOfTheInputAndIsEmptyAtTheEnd) {
  cifstream in(fixture("line.dat", "# names\nalpha  beta, 3\ngamma\n"), in_mode, '#');
  adstring first;
  line_adstring rest;
  in >> first >> rest;
  EXPECT_EQ(text_of(first), "alpha");
  EXPECT_EQ(text_of(rest), "beta, 3\ngamma\n");
  line_adstring none;
  none = "something";
  in >> none;
  EXPECT_EQ(text_of(none), "");
}

TEST(CifstreamWords, FieldsAreEmptyAndNumbersFailWhenTheFileCannotBeOpened) {
  cifstream in("no_such_file.dat", in_mode, '#');
  EXPECT_TRUE(in.fail());
  adstring word("kept?");
  in >> word;
  EXPECT_EQ(text_of(word), "");
  int x = 0;
  in >> x;
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(text_of(in.get_file_name()), "no_such_file.dat");
}

TEST(CifstreamGetline, ReadsUpToTheDelimiterAfterSkippingComments) {
  cifstream in(fixture("lines.dat", "# head\nabc def\nuvwxyz\nlast"), in_mode, '#');
  char buf[81];
  in.getline(buf, 80, '\n');
  EXPECT_STREQ(buf, "abc def");
  // A full buffer stops the copy; the next character stays in the stream.
  in.getline(buf, 3, '\n');
  EXPECT_STREQ(buf, "uvw");
  in.getline(buf, 80, '\n');
  EXPECT_STREQ(buf, "xyz");
  in.getline(buf, 80, '\n');
  EXPECT_STREQ(buf, "last");
  in.getline(buf, 80, '\n');
  EXPECT_STREQ(buf, "");
}

TEST(CifstreamOpenMode, IntModesKeepTheirStandardFlags) {
  EXPECT_EQ(openmode_from_int(in_mode), std::ios::in);
  EXPECT_EQ(openmode_from_int(12), std::ios::in | std::ios::binary);
  EXPECT_EQ(openmode_from_int(static_cast<int>(std::ios::out | std::ios::app)),
            std::ios::out | std::ios::app);
  EXPECT_EQ(openmode_from_int(0), std::ios::openmode{});
  // Input is always added: a stream opened with the binary bit alone reads.
  cifstream in(fixture("bin.dat", "# b\n42\n"), static_cast<int>(std::ios::binary), '#');
  int x = 0;
  in >> x;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(x, 42);
}

TEST(CifstreamOpenMode, EofFlagSettersReturnTheStream) {
  cifstream in(fixture("flags.dat", "1\n"), in_mode, '#');
  EXPECT_EQ(&in.set_ignore_eof(), &in);
  EXPECT_EQ(&in.set_use_eof(), &in);
}
