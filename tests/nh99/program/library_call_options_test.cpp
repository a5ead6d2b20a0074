// Option strings of a library call turned into argument vectors: the words
// and the echo for a table of strings (repeated blanks, tabs, quotes, the
// length and count limits), the over-long string through the exit hook, the
// caller's own vector with its slot sizes, the vector without options, the
// release of a vector, and the word walker and text copy underneath.
#include <gtest/gtest.h>

#include <quillet.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_expect.hpp"

namespace {

// Runs option strings through parse_dll_options and no_dll_options and compares slots, count, echo
// and messages with literal expectations. A vector comes either from the parser itself or from
// caller_vector, and cleanup_argv releases both kinds. slots_of turns a null slot into a marker
// text, so one comparison covers the words and the place of the terminator. The hooks ad_exit and
// ad_printf are process-wide, so a test that meets a refusal and goes on must first install a hook
// that returns.
std::vector<std::string> slots_of(char** argv, int count) {
  std::vector<std::string> words;
  for (int k = 0; k < count; ++k) words.push_back(argv[k] ? argv[k] : "<null>");
  return words;
}

// Puts the blank before each word but the first: words(3, "-x") is "-x -x -x", with no blank at
// the end.
std::string words(int count, const std::string& word) {
  std::string s;
  for (int k = 0; k < count; ++k) s += (k ? " " : "") + word;
  return s;
}

struct option_case {
  const char* name;
  std::string options;
  std::vector<std::string> slots;  // slots 0..nopt, the last one null
  std::string echo;
  std::string errors;
};

}  // namespace

TEST(ParseDllOptions, WordsOfTheOptionString) {
  // 995 letters and the five characters of " -nox" make 1000, the longest string accepted; the
  // overlong tests use 1001.
  const std::string longest = std::string(995, 'a') + " -nox";  // 1000 characters
  std::vector<std::string> many_slots = {"m.exe"};
  for (int k = 0; k < 200; ++k) many_slots.push_back("-x");
  many_slots.push_back("<null>");
  std::string many_echo;
  for (int k = 0; k < 200; ++k) many_echo += "-x\n";
  // Each word past the 200th costs one message, so 202 words give two, while slots and echo stay
  // as for 200.
  const std::string too_many = "maximum number of command lne arguemtns exceeded\n";
  const option_case cases[] = {
      {"two blanks between words", "-nohess  -crit 1e-5", {"m.exe", "-nohess", "-crit", "1e-5", "<null>"},
       "-nohess\n-crit\n1e-5\n", ""},
      {"empty", "", {"m.exe", "<null>"}, "", ""},
      {"blanks only", "    ", {"m.exe", "<null>"}, "", ""},
      {"leading and trailing blanks", "  -est   ", {"m.exe", "-est", "<null>"}, "-est\n", ""},
      {"a tab belongs to a word", "-ind\tx.dat -nox", {"m.exe", "-ind\tx.dat", "-nox", "<null>"},
       "-ind\tx.dat\n-nox\n", ""},
      {"quotes do not join words", "-ind \"my data.dat\"", {"m.exe", "-ind", "\"my", "data.dat\"", "<null>"},
       "-ind\n\"my\ndata.dat\"\n", ""},
      {"1000 characters", longest, {"m.exe", std::string(995, 'a'), "-nox", "<null>"},
       std::string(995, 'a') + "\n-nox\n", ""},
      {"200 options", words(200, "-x"), many_slots, many_echo, ""},
      {"202 options", words(202, "-x"), many_slots, many_echo, too_many + too_many},
  };
  for (const option_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.options;
    int nopt = -1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    char** argv = parse_dll_options(const_cast<char*>("m"), nopt, text.data());
    // Both captures end before the first check: ASSERT_NE leaves the test at once, and a capture
    // still open would hold back later output.
    const std::string echo = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(argv, nullptr);
    // nopt counts the program name too: three words give 4, which is also the index of the null
    // slot.
    EXPECT_EQ(nopt, static_cast<int>(c.slots.size()) - 1);
    EXPECT_EQ(slots_of(argv, static_cast<int>(c.slots.size())), c.slots);
    EXPECT_EQ(argv[max_dll_options + 1], nullptr);
    EXPECT_EQ(echo, c.echo);
    EXPECT_EQ(errors, c.errors);
    cleanup_argv(nopt, &argv);
    EXPECT_EQ(argv, nullptr);
  }
}

// The exit hook decides: a hook that ends the process ends it with status
// 1 (here shifted by 40 to show that the hook did it), and one that returns
// gets an empty vector.
TEST(ParseDllOptionsDeath, OverlongStringEndsThroughTheExitHook) {
  std::string text(1001, 'a');
  EXPECT_FATAL(
      {
        ad_exit = [](int status) { std::exit(40 + status); };
        int nopt = 0;
        parse_dll_options(const_cast<char*>("m"), nopt, text.data());
      },
      41, "string too long in string_parser\n");
}

TEST(ParseDllOptions, OverlongStringGivesAnEmptyVectorWhenTheHookReturns) {
  ad_exit = spdll_exit;
  std::string text = std::string(1000, 'a') + "b";
  int nopt = -1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  char** argv = parse_dll_options(const_cast<char*>("m"), nopt, text.data());
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "string too long in string_parser\n");
  EXPECT_EQ(out, " Exception -- error code 1\n Pause");
  EXPECT_EQ(nopt, 0);
  ASSERT_NE(argv, nullptr);
  // Not even the program name is stored after a refusal; the parser's own vector has
  // max_dll_options + 2 slots to look at.
  for (int k = 0; k < max_dll_options + 2; ++k) EXPECT_EQ(argv[k], nullptr) << k;
  cleanup_argv(nopt, &argv);
}

namespace {

// A caller's vector of count slots of length bytes each, from malloc, as a
// host that frees it with cleanup_argv would make it.
char** caller_vector(int count, int length) {
  char** argv = static_cast<char**>(std::malloc(sizeof(char*) * count));
  for (int k = 0; k < count; ++k) {
    argv[k] = static_cast<char*>(std::malloc(length));
    // The text takes four bytes, so length must be at least 4; it also marks the slots a call did
    // not write.
    std::strcpy(argv[k], "old");
  }
  return argv;
}

}  // namespace

TEST(ParseDllOptions, CallerVectorIsFilledWithinItsSlots) {
  struct row {
    const char* name;
    const char* options;
    int slots;
    int length;
    int nopt;
    std::vector<std::string> contents;  // all slots afterwards
    std::string errors;
  };
  const std::string refused = "option too long for the caller's argument slot in parse_dll_options\n";
  // A slot of 8 bytes just holds -nohess and its terminator; 7 bytes refuse it, and 5 refuse
  // m.exe, which needs 6. A refusal leaves every slot as it was and nopt at 0. Surplus words are
  // only dropped: three slots take the name and two words, so -c is lost and nopt is 3. Slots past
  // the last word keep their old text, with no null added.
  const row rows[] = {
      {"fits", "-nohess  -crit 1e-5", 5, 8, 4, {"m.exe", "-nohess", "-crit", "1e-5", "old"}, ""},
      {"no words", "  ", 3, 8, 1, {"m.exe", "old", "old"}, ""},
      {"more words than slots", "-a -b -c", 3, 8, 3, {"m.exe", "-a", "-b"},
       "maximum number of command lne arguemtns exceeded\n"},
      {"a word one byte too long", "-nohess -nox", 3, 7, 0, {"old", "old", "old"}, refused},
      {"the name too long", "-a", 3, 5, 0, {"old", "old", "old"}, refused},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ad_exit = spdll_exit;
    ad_printf = nullptr;
    char** argv = caller_vector(r.slots, r.length);
    std::string text = r.options;
    int nopt = -1;
    testing::internal::CaptureStderr();
    parse_dll_options(const_cast<char*>("m"), nopt, text.data(), &argv, r.slots, r.length);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.errors);
    EXPECT_EQ(nopt, r.nopt);
    EXPECT_EQ(slots_of(argv, r.slots), r.contents);
    // The last index comes from the slot count, as nopt is 0 after a refusal although every slot
    // is still allocated.
    cleanup_argv(r.slots - 1, &argv);
  }
}

TEST(NoDllOptions, ProgramNameAloneAndSlotOneNull) {
  char** argv = caller_vector(3, 8);
  // no_dll_options overwrites slot 1 with null, so the pointer is kept here for the test to free.
  char* second = argv[1];
  int nopt = 0;
  no_dll_options(const_cast<char*>("m"), nopt, &argv, 8);
  EXPECT_EQ(nopt, 1);
  EXPECT_STREQ(argv[0], "m.exe");
  EXPECT_EQ(argv[1], nullptr);
  std::free(second);
  cleanup_argv(2, &argv);
}

TEST(NoDllOptionsDeath, NameLongerThanTheSlotIsRefused) {
  char** argv = caller_vector(2, 5);
  int nopt = 0;
  EXPECT_FATAL(no_dll_options(const_cast<char*>("model"), nopt, &argv, 5), 1,
               "option too long for the caller's argument slot in parse_dll_options\n");
  cleanup_argv(1, &argv);
}

TEST(CleanupArgv, NullPointersAreLeftAlone) {
  cleanup_argv(3, nullptr);
  char** argv = nullptr;
  cleanup_argv(3, &argv);
  EXPECT_EQ(argv, nullptr);
}

TEST(StringParser, WalksTheWordsWithoutTerminatingThem) {
  string_parser p("  ab c\tx  d ", 100);
  ASSERT_TRUE(p.accepted());
  std::vector<std::string> seen;
  for (;;) {
    // The length comes back through n, since the word itself is not terminated; 0 means that no
    // word is left.
    int n = -1;
    const char* w = p.get_next_option(n);
    if (n == 0) break;
    seen.emplace_back(w, n);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"ab", "c\tx", "d"}));
  int n = -1;
  p.get_next_option(n);
  EXPECT_EQ(n, 0);
}

TEST(CopyOptionText, CopiesAtMostNAndTerminates) {
  char dst[8];
  // With z everywhere, a missing terminator after abc would show up in the comparison.
  std::memset(dst, 'z', sizeof dst);
  EXPECT_EQ(copy_option_text(dst, "abcdef", 3), dst);
  EXPECT_STREQ(dst, "abc");
  // The limit of 4 is not reached: the copy stops after ab and must put its terminator over the c
  // left from before.
  EXPECT_STREQ(copy_option_text(dst, "ab", 4), "ab");
}
