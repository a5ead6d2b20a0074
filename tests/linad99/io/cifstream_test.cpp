// The comment-skipping input stream on small data files that each test writes
// into its process's scratch directory: comment and signature lines, word and
// line fields, the number readers and the stream state a caller tests.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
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

// A UTF-8 byte-order mark is passed over at the start of the file only;
// bytes that merely begin like one are kept, and a mark later on is text.
TEST(CifstreamSignature, PassesOverAByteOrderMarkAtTheStartOfTheFile) {
  cifstream marked(fixture("marked.dat", "\xEF\xBB\xBF# counts\n3 4\n"), in_mode, '#');
  int three = 0, four = 0;
  marked >> three >> four;
  EXPECT_TRUE(marked.good());
  EXPECT_EQ(three, 3);
  EXPECT_EQ(four, 4);
  EXPECT_STREQ(marked.signature(), "# counts");

  cifstream unsigned_first(fixture("marked_line.dat", "\xEF\xBB\xBFversion 2\n5\n"), in_mode, '#');
  EXPECT_STREQ(unsigned_first.signature(), "version 2");

  struct Case {
    const char* text;
    const char* first_word;
  };
  const Case kept[] = {
      {"\xEF\xBB" "7\n", "\xEF\xBB" "7"},
      {"\xEF\xBB", "\xEF\xBB"},
  };
  for (const Case& c : kept) {
    cifstream in(fixture("kept.dat", c.text), in_mode, '#');
    adstring word;
    in >> word;
    EXPECT_EQ(text_of(word), c.first_word) << c.text;
  }
  cifstream late(fixture("late.dat", "1 \xEF\xBB\xBF"), in_mode, '#');
  int one = 0;
  adstring rest;
  late >> one >> rest;
  EXPECT_EQ(text_of(rest), "\xEF\xBB\xBF");
}

TEST(CifstreamNumbers, IntReaderIgnoresLeadingZerosOfDecimalFields) {
  struct Case {
    const char* field;
    bool ok;
    int value;
  };
  const Case cases[] = {{"007", true, 7},    {"-007", true, -7}, {"000", true, 0},
                        {"0", true, 0},      {"+007", true, 7},  {"12abc", false, 0},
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

using number_cause = cifstream::number_failure::cause;

// Reads the one word of a file as a T: whether it failed, what the stream
// kept of the failure, and the value (left as it was on a failure).
template <class T>
void expect_whole_number_read(const char* field, number_cause why, T expected) {
  cifstream in(fixture("word.dat", std::string("# one word\n") + field + "\n"), in_mode, '#');
  const T before = T(-12345);
  T x = before;
  in >> x;
  EXPECT_EQ(in.first_failure().why, why) << field;
  EXPECT_EQ(in.fail(), why != number_cause::none) << field;
  if (why == number_cause::none) {
    EXPECT_EQ(x, expected) << field;
    return;
  }
  EXPECT_EQ(x, before) << field;
  EXPECT_EQ(in.first_failure().field, field);
  EXPECT_EQ(in.first_failure().integer, std::is_integral_v<T>) << field;
}

// A word is read only when all of it is a number of the kind read: text
// after a number, a decimal comma, a fraction or an exponent where an integer
// is expected, hexadecimal and the words inf and nan each fail instead of
// yielding the number they begin with; a number beyond the type's range
// fails as such, while a real too small to represent reads as zero.
TEST(CifstreamNumbers, ReadersTakeOnlyAWordThatIsWhollyANumberOfTheirKind) {
  const number_cause ok = number_cause::none;
  const number_cause bad = number_cause::not_a_number;
  const number_cause range = number_cause::out_of_range;
  const struct {
    const char* field;
    number_cause why;
    int value;
  } ints[] = {{"-2147483648", ok, -2147483647 - 1},
              {"2147483647", ok, 2147483647},
              {"3.7", bad, 0},
              {"6.9e1", bad, 0},
              {"0x3", bad, 0},
              {"3,5", bad, 0},
              {"+-5", bad, 0},
              {"-", bad, 0},
              {"+", bad, 0},
              {"2147483648", range, 0},
              {"-99999999999", range, 0}};
  for (const auto& c : ints) expect_whole_number_read<int>(c.field, c.why, c.value);

  const struct {
    const char* field;
    number_cause why;
    double value;
  } reals[] = {{"19.8", ok, 19.8},     {"-.5", ok, -0.5},     {"1.", ok, 1.0},     {"+2.5e-3", ok, 2.5e-3},
               {"1E5", ok, 1e5},       {"007.5", ok, 7.5},    {"1e-400", ok, 0.0}, {"4e-320", ok, 4e-320},
               {"19,8", bad, 0},       {"19.8cm", bad, 0},    {"0x3", bad, 0},     {"0x1p3", bad, 0},
               {"inf", bad, 0},        {"nan", bad, 0},       {"-nan", bad, 0},    {"1e", bad, 0},
               {".", bad, 0},          {"--1", bad, 0},       {"1e999", range, 0}, {"-1e999", range, 0}};
  for (const auto& c : reals) expect_whole_number_read<double>(c.field, c.why, c.value);

  expect_whole_number_read<float>("0.25", ok, 0.25f);
  expect_whole_number_read<float>("1e39", range, 0.0f);
  expect_whole_number_read<float>("2.5x", bad, 0.0f);
  expect_whole_number_read<long>("-9000000000", ok, -9000000000L);
  expect_whole_number_read<long>("99999999999999999999", range, 0L);
  expect_whole_number_read<long>("12.0", bad, 0L);
  expect_whole_number_read<long long>("9000000000000", ok, 9000000000000LL);
  expect_whole_number_read<long long>("1e3", bad, 0LL);
}

TEST(CifstreamNumbers, TheFirstFailureIsKeptUntilTheStreamIsCleared) {
  cifstream in(fixture("fails.dat", "1 abc 2.5x\n7 8.5y\n"), in_mode, '#');
  EXPECT_EQ(in.first_failure().why, number_cause::none);
  int one = 0, bad = 0;
  double worse = 0;
  in >> one >> bad >> worse;
  EXPECT_EQ(in.first_failure().why, number_cause::not_a_number);
  EXPECT_EQ(in.first_failure().field, "abc");
  EXPECT_TRUE(in.first_failure().integer);

  in.clear();
  int seven = 0;
  double last = 0;
  in >> seven >> last;
  EXPECT_EQ(seven, 7);
  EXPECT_EQ(in.first_failure().field, "8.5y");
  EXPECT_FALSE(in.first_failure().integer);

  in.clear();
  in >> last;
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(in.first_failure().why, number_cause::end_of_file);
  EXPECT_EQ(in.first_failure().field, "");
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

// A directory, a pipe or a device is refused before it is opened, so it
// fails as a missing file does: no read throws and no open blocks.
TEST(CifstreamFiles, PathsThatAreNotRegularFilesFailAsMissingFiles) {
  std::filesystem::create_directory("a_directory.dat");
  std::filesystem::remove("a_pipe.dat");
  ASSERT_EQ(::mkfifo("a_pipe.dat", 0600), 0);
  for (const char* name : {"a_directory.dat", "a_pipe.dat", "/dev/null"}) {
    cifstream in(name, in_mode, '#');
    EXPECT_TRUE(in.fail()) << name;
    EXPECT_FALSE(in.is_open()) << name;
    adstring word("kept?");
    int x = 0;
    in >> word >> x;
    EXPECT_EQ(text_of(word), "") << name;
    EXPECT_TRUE(in.fail()) << name;
  }
}

// A regular file whose reads fail (here the process's own memory, whose
// first page is never mapped) leaves the stream bad and reads as its end.
TEST(CifstreamFiles, AFileThatCannotBeReadLeavesTheStreamBad) {
  if (!std::filesystem::is_regular_file("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  cifstream in("/proc/self/mem", in_mode, '#');
  ASSERT_TRUE(in.is_open());
  double x = 0;
  in >> x;
  EXPECT_TRUE(in.bad());
  EXPECT_EQ(in.first_failure().why, number_cause::unreadable);
  char line[8];
  in.getline(line, 7, '\n');
  EXPECT_STREQ(line, "");
  EXPECT_STREQ(in.signature(), "");
}

TEST(CifstreamWords, ConstantReferenceTargetsAreOverwrittenLikeTheOthers) {
  cifstream in(fixture("const.dat", "# values\n3 4.5 -6 0.25 word cell rest of it\n"), in_mode, '#');
  int i = 0;
  double d = 0;
  long l = 0;
  float f = 0;
  adstring word;
  std::vector<char> cell(cifstream::field_length + 1);
  line_adstring rest;
  const int& ci = i;
  const double& cd = d;
  const long& cl = l;
  const float& cf = f;
  const adstring& cw = word;
  const char* cc = cell.data();
  const line_adstring& cr = rest;
  in >> ci >> cd >> cl >> cf >> cw >> cc >> cr;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(i, 3);
  EXPECT_EQ(d, 4.5);
  EXPECT_EQ(l, -6);
  EXPECT_EQ(f, 0.25f);
  EXPECT_EQ(text_of(word), "word");
  EXPECT_STREQ(cell.data(), "cell");
  EXPECT_EQ(text_of(rest), "rest of it\n");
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
