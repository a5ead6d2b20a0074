// Stream input of strings: one word into an adstring, one line into a
// line_adstring, each bounded at 1025 characters, and the whole ring of the
// target showing what was read.
#include <fvar.hpp>

#include <sstream>
#include <string>

#include "fatal_expect.hpp"

namespace {

std::string text(const adstring& s) { return static_cast<const char*>(s); }

// Word input and line input are both expected to end with this text, although it names only the
// adstring operator.
const char* too_long =
    "Error -- Maximum adstring length exceeded in istream & operator >> (istream & c, adstring & "
    "t)\n";

// Building the stream and the target in here lets a death test run the whole read as one call.
void read_word(const std::string& input) {
  std::istringstream in(input);
  adstring word;
  in >> word;
}

void read_line(const std::string& input) {
  std::istringstream in(input);
  line_adstring line;
  in >> line;
}

}  // namespace

TEST(AdstringWordInput, ReadsOneWordIntoTheWholeRing) {
  std::istringstream in("  hello \t world\n");
  adstring word("old");
  adstring copy(word);
  in >> word;
  // The read went into word, and copy shows it, so input replaces the ring's text as assignment
  // does. The new capacity is the word's exact length, 5, with the blanks around it left out.
  EXPECT_EQ(text(copy), "hello");
  EXPECT_EQ(copy.buff_size(), 5);
  in >> copy;
  EXPECT_EQ(text(word), "world");
}

TEST(AdstringWordInput, WithNoWordLeftTheStreamFailsAndTheTargetKeepsItsText) {
  std::istringstream in("  \n ");
  adstring word("kept");
  in >> word;
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(text(word), "kept");
}

TEST(AdstringWordInput, AcceptsWordsOfUpTo1025Characters) {
  const std::string longest(1025, 'w');
  // The longest word is ended once by the end of the stream and once by a blank. Neither may count
  // as a failure, and in the second case the stream must stand where the next word can still be
  // read.
  for (const std::string& after : {std::string(""), std::string(" next")}) {
    std::istringstream in(longest + after);
    adstring word;
    in >> word;
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(text(word), longest);
    if (!after.empty()) {
      in >> word;
      EXPECT_EQ(text(word), "next");
    }
  }
}

TEST(AdstringWordInputDeathTest, ALongerWordEndsTheRun) {
  // 1026 is one more than the longest word accepted above. The second input puts the long word
  // after a blank and before another word.
  EXPECT_FATAL(read_word(std::string(1026, 'w')), 1, too_long);
  EXPECT_FATAL(read_word(" " + std::string(5000, 'w') + " x"), 1, too_long);
}

TEST(LineAdstringInput, SkipsOneLeftoverNewlineAndReadsTheLine) {
  struct Case {
    const char* input;
    const char* line;
    const char* rest;
  };
  // At most one newline is skipped before reading. In "\n\nx" the first is skipped and the second
  // ends an empty line, which leaves "x" unread.
  const Case cases[] = {
      {"\nhello world\nnext", "hello world", "next"},
      {"\n\nx", "", "x"},
      {"first\nsecond", "first", "second"},
      {"a\r\nb", "a\r", "b"},  // a carriage return stays in the line
      {"last", "last", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    line_adstring line;
    adstring copy(line);
    in >> line;
    EXPECT_EQ(text(copy), c.line) << c.input;
    std::string rest;
    // Reading up to the end of the input can leave state flags set, and getline would then extract
    // nothing. Clearing them makes an empty rest show that no characters were left.
    in.clear();
    // No input contains a zero byte, so this delimiter collects everything that remains, newlines
    // included.
    std::getline(in, rest, '\0');
    EXPECT_EQ(rest, c.rest) << c.input;
  }
}

TEST(LineAdstringInput, AcceptsLinesOfUpTo1025Characters) {
  const std::string longest(1025, 'l');
  // The newline that ends the line is not counted against the limit of 1025.
  std::istringstream in(longest + "\nnext");
  line_adstring line;
  in >> line;
  EXPECT_EQ(text(line), longest);
}

TEST(LineAdstringInputDeathTest, ALongerLineEndsTheRun) {
  // One line is ended by a newline; the other follows a skipped newline and runs to the end of the
  // stream.
  EXPECT_FATAL(read_line(std::string(1026, 'l') + "\n"), 1, too_long);
  EXPECT_FATAL(read_line("\n" + std::string(1026, 'l')), 1, too_long);
}
