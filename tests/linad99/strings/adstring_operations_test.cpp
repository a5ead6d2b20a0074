// Concatenation and search on strings, and the ring of copies freeing its
// buffer exactly once whatever the order in which its members go. Memory is
// followed through the counting allocator's count of live blocks.
#include <gtest/gtest.h>

#include <fvar.hpp>

#include <algorithm>
#include <array>
#include <string>

namespace {

// Makes a separate copy of the characters, so that expected and actual values are compared by
// content.
std::string text(const adstring& s) { return static_cast<const char*>(s); }

}  // namespace

TEST(AdstringRing, ThreeCopiesFreeTheBufferOnceInEveryOrderOfDestruction) {
  // The order must start sorted: next_permutation returns false once it has passed the last
  // arrangement, so only from the first one does the loop visit all 3! = 6.
  std::array<int, 3> order{0, 1, 2};
  do {
    int before = mem_live_count();
    adstring* ring[3];
    ring[0] = new adstring("abc");
    ring[1] = new adstring(*ring[0]);
    ring[2] = new adstring(*ring[0]);
    const int held = mem_live_count();  // the capacity record and the buffer
    EXPECT_EQ(held, before + 2);
    delete ring[order[0]];
    EXPECT_EQ(mem_live_count(), held);
    // After one deletion two members remain, and the neighbours of the deleted one must have been
    // linked to each other, or the count would walk into freed memory.
    EXPECT_EQ(ring[order[1]]->length(3), 2);
    EXPECT_EQ(text(*ring[order[2]]), "abc");
    delete ring[order[1]];
    EXPECT_EQ(mem_live_count(), held);
    EXPECT_TRUE(ring[order[2]]->alone());
    EXPECT_EQ(text(*ring[order[2]]), "abc");
    delete ring[order[2]];
    EXPECT_EQ(mem_live_count(), before) << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(AdstringConcatenation, BuildsANewStringOfTheJointLength) {
  adstring a("abc");
  adstring b(a);
  // Assigning to b changes a as well, since both are in one ring. That is why a + b is "xyxy" and
  // not "abcxy".
  b = adstring("xy");
  EXPECT_EQ(text(a), "xy");
  adstring sum = a + b;
  EXPECT_EQ(text(sum), "xyxy");
  EXPECT_EQ(sum.buff_size(), 4);
  EXPECT_TRUE(sum.alone());
  sum(1) = 'Q';
  EXPECT_EQ(text(a), "xy");
  EXPECT_EQ(a.length(5), 2);  // a and b only: the sum joined no ring

  adstring roomy(1, 10);
  roomy += adstring("ab");
  // The left operand has length 2 but capacity 10, and the right one is empty, so the result holds
  // 2 + 0 = 2 characters.
  EXPECT_EQ((roomy + adstring()).buff_size(), 2);  // lengths, not capacities
  EXPECT_EQ((adstring() + adstring()).buff_size(), 0);
}

TEST(AdstringConcatenation, CharacterAndCStringFormsKeepTheirOrder) {
  const adstring cd("cd");
  struct Case {
    const char* name;
    adstring value;
    const char* expected;
  };
  // Literals are arrays of plain char, so the signed and unsigned overloads need arrays declared
  // with those types. The letters differ on each side of "cd", which makes swapped operands
  // visible.
  const unsigned char ab_unsigned[] = "ab";
  const signed char ef_signed[] = "ef";
  const unsigned char gh_unsigned[] = "gh";
  const Case cases[] = {
      {"char string first", "ab" + cd, "abcd"},
      {"unsigned char string first", ab_unsigned + cd, "abcd"},
      {"signed char string last", cd + ef_signed, "cdef"},
      {"unsigned char string last", cd + gh_unsigned, "cdgh"},
      {"unsigned char first", static_cast<unsigned char>('x') + cd, "xcd"},
      {"char last", cd + 'y', "cdy"},
      {"signed char last", cd + static_cast<signed char>('z'), "cdz"},
      {"unsigned char last", cd + static_cast<unsigned char>('w'), "cdw"},
      {"string and literal", cd + "ij", "cdij"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(c.value), c.expected) << c.name;
    // The sum has no spare room: its capacity equals its length in each of the forms.
    EXPECT_EQ(c.value.buff_size(), c.value.size()) << c.name;
  }
}

TEST(AdstringSearch, GivesTheOneBasedPositionOfTheFirstMatch) {
  struct Case {
    const char* text;
    const char* pattern;
    int position;
  };
  // Zero means no match, since positions start at 1. An empty pattern is found at 1 in a text that
  // has characters, but gives 0 in an empty text.
  const Case cases[] = {
      {"abc", "b", 2},  {"abc", "abc", 1}, {"abc", "x", 0},  {"abc", "", 1},
      {"abc", "c", 3},  {"abc", "abcd", 0}, {"abab", "ba", 2}, {"abab", "ab", 1},
      {"", "", 0},      {"", "a", 0},
  };
  for (const Case& c : cases) {
    adstring t(c.text);
    adstring p(c.pattern);
    EXPECT_EQ(t.pos(p), c.position) << c.text << " / " << c.pattern;
    // The free function takes the pattern first and the text second, and must agree with the
    // member called on the text.
    EXPECT_EQ(pos(p, t), c.position) << c.text << " / " << c.pattern;
  }
}

TEST(AdstringSearch, LooksOnlyAtTheTextNotTheRestOfTheCapacity) {
  adstring s(1, 10);
  s += adstring("ab");
  // Index 6 is within the capacity of 10 but past the terminator, which stands at index 3 after
  // the two characters of "ab". A search over the whole buffer would return 6 here.
  s(6) = 'x';
  EXPECT_EQ(s.pos(adstring("x")), 0);
  EXPECT_EQ(s.pos(adstring("b")), 2);
}
