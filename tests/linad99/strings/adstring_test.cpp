// The string type: constructors, the ring of shallow copies, ring-wide
// assignment, tested access, substring, append, comparison and output.
#include <fvar.hpp>

#include <climits>
#include <cstring>
#include <sstream>

#include "fatal_expect.hpp"
#include "memory_limit.hpp"

namespace {

// Gives a pointer into the string's own buffer without copying. It holds only while that buffer
// exists, so a temporary's text must be used within the same full expression, as the substring
// tests do.
const char* text(const adstring& s) { return static_cast<const char*>(s); }

// With the allocator told to give up, a buffer larger than the memory limit
// leaves the string to report the failure itself.
void build_string_beyond_the_memory_limit() {
  mem_setexception(2, nullptr);
  // Both the allocator setting and this limit must be in place before the string is constructed,
  // since its constructor makes the request that is to fail.
  data_growth_limit limit(1 << 20);
  adstring huge(1, INT_MAX);
}

}  // namespace

TEST(Adstring, ConstructorsSetLengthAndCapacity) {
  struct Case {
    const char* name;
    adstring value;
    int size;
    int capacity;
    const char* text;
  };
  // Length and capacity are separate. Bounds 1..5 reserve five characters but hold no text, and a
  // zero character takes up one place of capacity while ending the text at once, so its length is
  // 0.
  const Case cases[] = {
      {"default", adstring(), 0, 0, ""},
      {"c string", adstring("abc"), 3, 3, "abc"},
      {"null c string", adstring(static_cast<const char*>(nullptr)), 0, 0, ""},
      {"bounds 1..5", adstring(1, 5), 0, 5, ""},
      {"negative upper bound", adstring(1, -3), 0, 0, ""},
      {"char", adstring('x'), 1, 1, "x"},
      {"zero char", adstring('\0'), 0, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.size(), c.size) << c.name;
    EXPECT_EQ(length(c.value), c.size) << c.name;
    EXPECT_EQ(c.value.buff_size(), c.capacity) << c.name;
    EXPECT_STREQ(text(c.value), c.text) << c.name;
    EXPECT_TRUE(c.value.alone()) << c.name;
  }
}

TEST(Adstring, BoundsConstructorZeroesEveryByteThroughTheTerminator) {
  adstring s(1, 5);
  const char* p = s;
  // Five characters and the terminator make six bytes, hence the loop runs to index 5 inclusive.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(p[i], '\0') << i;
}

TEST(AdstringDeathTest, BoundsConstructorRequiresLowerBoundOne) {
  EXPECT_FATAL(adstring(0, 4), 1,
               " Error in adstring::adstring(int lb,int ub) : clist()\n"
               " At present minimum index for adstring must equal 1\n");
}

TEST(AdstringDeathTest, FailedBufferAllocationIsReported) {
  EXPECT_FATAL(build_string_beyond_the_memory_limit(), 1, "Error allocating memory for adstring\n");
}

TEST(Adstring, CopiesFormARingThatFreesTheBufferOnceWithTheLastMember) {
  // Destroy the three members in each of the orders first, middle, last.
  const int orders[][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}, {1, 2, 0}};
  for (const auto& order : orders) {
    int before = mem_live_count();
    adstring* ring[3];
    ring[0] = new adstring("abc");
    ring[1] = new adstring(*ring[0]);
    // Copied from the second member and not the first, which makes ring[1] the predecessor that
    // prev() must return for ring[2].
    ring[2] = new adstring(*ring[1]);
    EXPECT_EQ(mem_live_count(), before + 2);
    EXPECT_EQ(ring[0]->length(3), 3);
    // The argument limits the count: with three members a limit of 3 gives 3, while a limit of 2
    // is exceeded and gives -1.
    EXPECT_EQ(ring[0]->length(2), -1);
    EXPECT_EQ(ring[2]->prev(), ring[1]);
    delete ring[order[0]];
    delete ring[order[1]];
    // Two of three members are gone, yet the capacity record and the buffer, two blocks in all,
    // stay until the last one is deleted.
    EXPECT_EQ(mem_live_count(), before + 2);
    EXPECT_TRUE(ring[order[2]]->alone());
    EXPECT_STREQ(text(*ring[order[2]]), "abc");
    delete ring[order[2]];
    EXPECT_EQ(mem_live_count(), before);
  }
}

TEST(Adstring, LoneMemberHasLengthOneWhateverTheLimit) {
  adstring s("a");
  // A string by itself is its own predecessor, and its length is 1 even under a limit of 0, where
  // a larger ring would give -1.
  EXPECT_EQ(s.length(0), 1);
  EXPECT_EQ(s.prev(), &s);
}

TEST(Adstring, AssignmentReplacesTheTextOfTheWholeRing) {
  adstring a("abc");
  adstring b(a);
  adstring c(b);
  adstring source("wxyz");
  // The assignment goes through the last copy, and the new text is longer than the old one, so all
  // three members must be moved to the new buffer of capacity 4.
  c = source;
  for (const adstring* member : {&a, &b, &c}) {
    EXPECT_STREQ(text(*member), "wxyz");
    EXPECT_EQ(member->buff_size(), 4);
  }
  EXPECT_EQ(static_cast<const char*>(a), static_cast<const char*>(c));
  // The source's ring is neither joined nor shared.
  EXPECT_TRUE(source.alone());
  // Assignment copies the characters into a buffer of the ring's own. Sharing the source's buffer
  // would let the write to source below change a.
  EXPECT_NE(static_cast<const char*>(source), static_cast<const char*>(a));
  source(1) = 'Q';
  EXPECT_STREQ(text(a), "wxyz");
}

TEST(Adstring, AssigningAShallowCopyOfItselfChangesNothing) {
  adstring a("abc");
  adstring b(a);
  const char* buffer = a;
  int live = mem_live_count();
  // Source and target share one buffer, so releasing the old text before copying would destroy the
  // source. The unchanged address and block count show that nothing is replaced.
  b = a;
  a = a;
  EXPECT_EQ(static_cast<const char*>(b), buffer);
  EXPECT_EQ(mem_live_count(), live);
  EXPECT_STREQ(text(b), "abc");
}

TEST(Adstring, AssignmentFromACharAndReallocReachEveryMember) {
  adstring a("hello");
  adstring b(a);
  b = 'z';
  EXPECT_STREQ(text(a), "z");
  EXPECT_EQ(a.buff_size(), 1);
  a.realloc("file.dat");
  EXPECT_STREQ(text(b), "file.dat");
  EXPECT_EQ(b.buff_size(), 8);
  // The pointer leads into the buffer that is being replaced: five characters into "file.dat"
  // stands "dat". The new text must be copied before the old buffer is freed.
  a.realloc(static_cast<const char*>(a) + 5);  // a tail of its own text
  EXPECT_STREQ(text(b), "dat");
}

TEST(Adstring, WritesThroughAccessAreSeenByEveryCopy) {
  adstring a("abc");
  adstring b(a);
  // Indices start at 1, so these writes change the first and the last character of "abc" and leave
  // the 'b'.
  b(1) = 'x';
  b[3] = 'z';
  EXPECT_STREQ(text(a), "xbz");
  const adstring& ca = a;
  EXPECT_EQ(ca(2), 'b');
  EXPECT_EQ(ca[3], 'z');
}

TEST(AdstringDeathTest, AccessOutsideTheCapacityEndsTheRun) {
  adstring s(1, 5);
  const adstring& cs = s;
  // Operator [] reports under the name of operator (), so one text serves both. The size it quotes
  // is the capacity, 5, although the string holds no text yet.
  const char* expected0 =
      "Index out of bounds in adstring::operator () (const int)\n"
      "Index value was 0 The size of this adstring is 5\n";
  const char* expected6 =
      "Index out of bounds in adstring::operator () (const int)\n"
      "Index value was 6 The size of this adstring is 5\n";
  EXPECT_FATAL(s(0), 1, expected0);
  EXPECT_FATAL(s[0], 1, expected0);
  EXPECT_FATAL(cs(0), 1, expected0);
  EXPECT_FATAL(cs[0], 1, expected0);
  EXPECT_FATAL(s(6), 1, expected6);
  EXPECT_FATAL(cs[6], 1, expected6);
}

TEST(Adstring, AccessReachesThePartOfTheCapacityBeyondTheText) {
  adstring s(1, 5);
  s(5) = 'e';  // allowed although the text is still empty
  EXPECT_EQ(s.size(), 0);
  EXPECT_EQ(s(5), 'e');
}

TEST(Adstring, SubstringIsANewStringOfTheInclusiveRange) {
  adstring s("abcde");
  // Both ends are included, so the length is 4 - 2 + 1 = 3. Equal indices, as in s(3, 3), give one
  // character.
  adstring part = s(2, 4);
  EXPECT_STREQ(text(part), "bcd");
  EXPECT_EQ(part.size(), 3);
  EXPECT_EQ(part.buff_size(), 3);
  EXPECT_TRUE(part.alone());
  EXPECT_STREQ(text(s(3, 3)), "c");
  EXPECT_STREQ(text(s(1, 5)), "abcde");
}

TEST(AdstringDeathTest, SubstringIndicesAreTestedInOrder) {
  adstring s("abcde");
  // This call and the two after it each break one rule only: the first index, the second index,
  // then their order. The message about the order quotes the first index, 4.
  EXPECT_FATAL(s(0, 2), 1,
               "First index out of bounds in adstring::operator () (int,int)\n"
               "Index value was 0 The size of this adstring is 5\n");
  EXPECT_FATAL(s(2, 6), 1,
               "Second index out of bounds in adstring::operator () (int,int)\n"
               "Index value was 6 The size of this adstring is 5\n");
  EXPECT_FATAL(s(4, 2), 1,
               "First index must be less than or equal to second index in "
               "adstring::operator () (int,int)\n"
               "Index value was 4 The size of this adstring is 5\n");
  // Both indices out of range: the first is reported.
  EXPECT_FATAL(s(9, 0), 1, "First index out of bounds");
}

TEST(Adstring, AppendFitsInPlaceWhileBelowTheCapacity) {
  adstring s(1, 5);
  const char* buffer = s;
  // The joint length 0 + 3 is below the capacity of 5, so the text is written into the existing
  // buffer, whose address must not change.
  s += adstring("abc");
  EXPECT_STREQ(text(s), "abc");
  EXPECT_EQ(s.size(), 3);
  EXPECT_EQ(s.buff_size(), 5);
  EXPECT_EQ(static_cast<const char*>(s), buffer);
  EXPECT_EQ(buffer[3], '\0');
}

TEST(Adstring, AppendReachingTheCapacityGivesTheRingANewBuffer) {
  adstring s(1, 5);
  s += adstring("abc");
  adstring copy(s);
  s += adstring("de");  // 3 + 2 reaches the capacity of 5
  EXPECT_STREQ(text(copy), "abcde");
  EXPECT_EQ(copy.buff_size(), 5);
  // Now 5 + 2 = 7 exceeds the capacity, and the new buffer gets exactly that size. The checks go
  // through copy, because a member left on the old buffer would point to freed memory.
  s += adstring("fg");
  EXPECT_STREQ(text(copy), "abcdefg");
  EXPECT_EQ(copy.buff_size(), 7);
}

TEST(Adstring, AppendingAStringToItselfDoublesIt) {
  adstring roomy(1, 10);
  roomy += adstring("ab");
  // The length 2 + 2 = 4 fits below 10, so source and target overlap. The number of characters has
  // to be fixed beforehand: copying until the terminator would overwrite that terminator and run
  // on.
  roomy += roomy;  // in place
  EXPECT_STREQ(text(roomy), "abab");
  adstring tight("xyz");
  adstring copy(tight);
  // Here 3 + 3 = 6 exceeds the capacity of 3, and the source lies in the buffer that is given up,
  // so it must be read before that buffer is freed.
  tight += copy;  // same buffer, new one needed
  EXPECT_STREQ(text(copy), "xyzxyz");
}

TEST(Adstring, EqualTextsCompareEqualWhetherOrNotTheyShareABuffer) {
  adstring a("abc");
  adstring b("abc");
  adstring c(a);
  adstring d("abd");
  const adstring& ca = a;
  EXPECT_EQ(a == b, 1);
  EXPECT_EQ(ca == c, 1);
  EXPECT_EQ(a == d, 0);
  // Capacity plays no part in equality: four reserved places and none both hold the empty text.
  EXPECT_EQ(adstring(1, 4) == adstring(), 1);
}

TEST(Adstring, OutputWritesTheTextUpToTheTerminator) {
  adstring s(1, 8);
  s += adstring("ab");
  s(5) = 'x';  // beyond the terminator: not part of the text
  std::ostringstream out;
  // The bar shows where the first string's output stops, and that the empty string after it writes
  // nothing.
  out << s << '|' << adstring();
  EXPECT_EQ(out.str(), "ab|");
}

TEST(LineAdstring, AssignsFromStringsAndCStringsAcrossItsRing) {
  line_adstring line;
  // A plain adstring can join the ring of a line_adstring, and both kinds of assignment to line
  // must then reach it.
  adstring copy(line);
  line = "a whole line";
  EXPECT_STREQ(text(copy), "a whole line");
  line = adstring("next");
  EXPECT_STREQ(text(copy), "next");
}

TEST(StrOfInt, GivesTheDecimalDigitsInAStringOfExactLength) {
  struct Case {
    int value;
    const char* digits;
  };
  // INT_MIN is the hard case: its magnitude, 2147483648, is one more than an int can hold, so the
  // value cannot simply be negated. The capacity counts the sign, so -45 needs 3.
  const Case cases[] = {{0, "0"}, {7, "7"}, {120, "120"}, {2147483647, "2147483647"},
                        {-45, "-45"}, {INT_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    adstring s = str(c.value);
    EXPECT_STREQ(text(s), c.digits) << c.value;
    EXPECT_EQ(s.buff_size(), static_cast<int>(std::strlen(c.digits))) << c.value;
  }
}
