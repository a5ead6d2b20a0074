// The string array: bounds and empty elements, checked access, appending to
// a ring of shallow copies, stream input and output, and every element and
// table freed once by the ring's last member (the counting allocator's count
// of live blocks follows the strings' buffers).
#include <fvar.hpp>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include "fatal_expect.hpp"
#include "memory_limit.hpp"

namespace {

// Copies the characters up to the terminator into a std::string, so that EXPECT_EQ compares
// contents instead of pointers and the result outlives later writes to the string.
std::string text(const adstring& s) { return static_cast<const char*>(s); }

std::string printed(const adstring_array& a) {
  std::ostringstream out;
  out << a;
  return out.str();
}

// A table of 2^31 entries cannot be had within the memory limit.
void allocate_beyond_the_memory_limit() {
  // The limit has to be constructed before the array, so that it is already in force when the
  // constructor asks for its table.
  data_growth_limit limit(1 << 20);
  adstring_array huge(1, INT_MAX);
}

}  // namespace

TEST(AdstringArray, HoldsEmptyStringsWithinItsBounds) {
  adstring_array a(1, 3);
  EXPECT_EQ(a.size(), 3);
  EXPECT_EQ(a.indexmin(), 1);
  EXPECT_EQ(a.indexmax(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(a[i].size(), 0);
    // Comparing addresses shows that both forms of access give a reference to the one stored
    // element; two equal copies would not pass.
    EXPECT_EQ(&a(i), &a[i]);
  }
  // Bounds may be negative, and equal bounds are allowed: the size is max - min + 1, here -2 + 2 +
  // 1 = 1.
  adstring_array b(-2, -2);
  EXPECT_EQ(b.size(), 1);
  b[-2] = adstring("only");
  // Access through a const reference selects the const forms of both operators, which the calls on
  // b itself do not reach.
  const adstring_array& cb = b;
  EXPECT_EQ(text(cb[-2]), "only");
  EXPECT_EQ(text(cb(-2)), "only");

  adstring_array none;
  EXPECT_FALSE(none.allocated());
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(printed(none), "");
}

TEST(AdstringArrayDeathTest, BadIndicesAndUnallocatedArraysEndTheRun) {
  adstring_array a(1, 3);
  const adstring_array& ca = a;
  // One expected text serves operator [] and operator (), const or not, so all four must report
  // with the same wording. The valid indices are 1 to 3, and 0 and 4 are the nearest values
  // outside them.
  const char* low =
      "Error index too low in adstring& operator [] (int i)\n"
      "value was 0 minimum valid index is 1\n";
  const char* high =
      "Error index too high in adstring& operator [] (int i)\n"
      "value was 4 maximum valid index is 3\n";
  EXPECT_FATAL(a[0], 1, low);
  EXPECT_FATAL(a(0), 1, low);
  EXPECT_FATAL(ca[0], 1, low);
  EXPECT_FATAL(ca(0), 1, low);
  EXPECT_FATAL(a[4], 1, high);
  EXPECT_FATAL(ca(4), 1, high);
  adstring_array none;
  // With no table there are no bounds to quote, so the missing allocation is what gets reported,
  // not an index that is too low or too high.
  EXPECT_FATAL(none[1], 1, "Error -- trying to acess unallocated adstring array\n");
}

TEST(AdstringArrayDeathTest, MaxBelowMinEndsTheRun) {
  const char* message = " Error in adstring_array(int min,int max) -- max must be >= min\n";
  adstring_array a;
  EXPECT_FATAL(a.allocate(2, 1), 1, message);
  EXPECT_FATAL(adstring_array(5, 0), 1, message);
}

TEST(AdstringArrayDeathTest, ATableThatCannotBeAllocatedEndsTheRun) {
  EXPECT_FATAL(allocate_beyond_the_memory_limit(), 1, "Error allocating memory in adstring_array\n");
}

TEST(AdstringArray, AppendingToAnUnallocatedArrayGivesTheSingleIndexOne) {
  adstring_array a;
  // A named string is appended here, not a temporary, so that it can be changed afterwards to show
  // whether the element still shares its buffer.
  adstring name("first");
  a += name;
  EXPECT_EQ(a.indexmin(), 1);
  EXPECT_EQ(a.indexmax(), 1);
  EXPECT_EQ(text(a[1]), "first");
  // The element is a copy with a buffer of its own.
  name(1) = 'F';
  EXPECT_EQ(text(a[1]), "first");
  EXPECT_TRUE(a[1].alone());
}

TEST(AdstringArray, AppendingGivesEveryShallowCopyTheLongerTable) {
  adstring_array a(0, 2);
  a[0] = adstring("zero");
  // The second copy is taken from the first copy and not from a, so the append has to reach
  // members however they joined the ring.
  adstring_array copy(a);
  adstring_array other_copy(copy);
  a += adstring("three");
  for (const adstring_array* member : {&a, &copy, &other_copy}) {
    EXPECT_EQ(member->indexmin(), 0);
    EXPECT_EQ(member->indexmax(), 3);
    EXPECT_EQ(text((*member)[3]), "three");
    EXPECT_EQ(text((*member)[0]), "zero");
  }
  // The members share one table: the same index gives the same element object, not merely an equal
  // one. Index 3 is the old upper bound 2 plus one.
  EXPECT_EQ(&copy[3], &a[3]);
  copy.append_distinct(adstring("zero"));  // no test for an equal element
  EXPECT_EQ(a.indexmax(), 4);
  EXPECT_EQ(text(a[4]), "zero");
  EXPECT_EQ(text(a[0]), "zero");
}

TEST(AdstringArray, ElementsKeepSharingTheirCharactersAcrossAnAppend) {
  adstring_array a(1, 2);
  a[1] = adstring("label");
  // This string is outside the array but shares the buffer of a[1]. The append that follows moves
  // the array to a longer table, and the element must stay in the same ring as this string, or the
  // write below would not show in a[1].
  adstring outside(a[1]);
  a += adstring("new");
  outside(1) = 'L';
  EXPECT_EQ(text(a[1]), "Label");
  a[1] = adstring("renamed");  // ring-wide assignment reaches outside
  EXPECT_EQ(text(outside), "renamed");
}

TEST(AdstringArray, TheRingsLastMemberFreesEveryElementOnce) {
  // Counts are compared with this starting value, because other blocks may be live before the test
  // begins.
  const int before = mem_live_count();
  {
    adstring_array* a = new adstring_array(1, 3);
    (*a)[2] = adstring("two");
    adstring_array* b = new adstring_array(*a);
    *b += adstring("four");
    adstring_array* c = new adstring_array(*b);
    // Four elements of a record and a buffer each.
    EXPECT_EQ(mem_live_count(), before + 8);
    // The middle member goes first and then the one that made the table, so the survivor is a late
    // copy that must still find all four elements.
    delete b;
    delete a;
    EXPECT_EQ(mem_live_count(), before + 8);
    EXPECT_EQ(text((*c)[4]), "four");
    delete c;
  }
  EXPECT_EQ(mem_live_count(), before);
}

TEST(AdstringArray, AllocatingAgainGivesTheWholeRingANewTable) {
  const int before = mem_live_count();
  {
    adstring_array a(1, 2);
    a[1] = adstring("gone");
    adstring_array copy(a);
    // The call is made on the copy and checked through a. The three new elements account for 3 * 2
    // = 6 blocks; had the two old elements been kept, the count would be before + 10.
    copy.allocate(5, 7);
    EXPECT_EQ(a.indexmin(), 5);
    EXPECT_EQ(a.indexmax(), 7);
    EXPECT_EQ(a[5].size(), 0);
    EXPECT_EQ(mem_live_count(), before + 6);
  }
  EXPECT_EQ(mem_live_count(), before);
}

TEST(AdstringArray, OutputPutsALineEndBetweenElementsOnly) {
  adstring_array a(1, 2);
  a[1] = adstring("first");
  a[2] = adstring("second");
  EXPECT_EQ(printed(a), "first\nsecond");
  adstring_array one(1, 1);
  one[1] = adstring("alone");
  EXPECT_EQ(printed(one), "alone");
}

TEST(AdstringArray, ReadsOneWordPerElementFromAFile) {
  {
    // The inner scope closes the file, and so flushes it, before it is opened for reading.
    std::ofstream out("labels.txt");
    out << "alpha  beta\ngamma extra\n";
  }
  // Three elements take three words, whether blanks or a line end separate them. The fourth word
  // must stay in the stream for the next read.
  adstring_array a(0, 2);
  std::ifstream in("labels.txt");
  in >> a;
  EXPECT_EQ(printed(a), "alpha\nbeta\ngamma");
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "extra");

  adstring_array none;
  std::ifstream again("labels.txt");
  // An array without elements must consume nothing, so the next word read is still the first one
  // in the file.
  again >> none;
  again >> rest;
  EXPECT_EQ(rest, "alpha");
}

TEST(AdstringArray, ReadsOneWordPerElementFromACommentSkippingStream) {
  {
    std::ofstream out("labels.dat");
    out << "# names\nalpha # first\n# more\nbeta\n";
  }
  adstring_array a(1, 2);
  // The file has comments on lines of their own and one after a word on the same line. Both kinds
  // must be skipped, or a comment's words would land in a[2].
  cifstream in("labels.dat", static_cast<int>(std::ios::in), '#');
  in >> a;
  EXPECT_EQ(printed(a), "alpha\nbeta");
}
