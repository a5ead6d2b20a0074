// Option search over an argument vector and over a blank-separated string:
// first occurrence wins, argv[0] takes part, values stop at a word that
// begins with '-', and the caller's string is left as it was.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A writable argument vector built from literal words.
class argument_vector {
  // The entries of pointers_ lead into the strings of words_, so words_ must not grow or change
  // once they are taken.
  std::vector<std::string> words_;
  std::vector<char*> pointers_;

 public:
  argument_vector(std::initializer_list<const char*> words) : words_(words.begin(), words.end()) {
    // Pointers are taken only after words_ is complete, because growth could move characters a
    // string keeps inside itself. No null pointer is added at the end, so argc alone bounds the
    // vector.
    for (std::string& w : words_) pointers_.push_back(w.data());
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.empty() ? nullptr : pointers_.data(); }
};

}  // namespace

TEST(OptionMatch, ArgumentVectorFormsFindTheFirstOccurrenceAndCountItsValues) {
  struct Case {
    std::initializer_list<const char*> args;
    const char* option;
    int index;
    int nopt;
  };
  // In the repeated -ind case, counting stops at the second -ind, so only a.dat counts. An empty
  // word does count as a value, which gives -maxfn two.
  const Case cases[] = {
      {{}, "-nox", -1, 0},
      {{"prog", "-crit", "1e-5", "-nox"}, "-crit", 1, 1},
      {{"prog", "-crit", "1e-5", "-nox"}, "-nox", 3, 0},
      {{"prog", "-crit", "1e-5", "-nox"}, "-maxfn", -1, 0},
      {{"prog", "-mcscale", "-5"}, "-mcscale", 1, 0},
      {{"prog", "-crit", "1e-5"}, "prog", 0, 0},
      {{"prog", "-ind", "a.dat", "-ind", "b.dat", "c.dat"}, "-ind", 1, 1},
      {{"prog", "-maxfn", "", "5"}, "-maxfn", 1, 2},
      {{"prog", "-max", "-maxfn=5", "-MAXFN"}, "-maxfn", -1, 0},
  };
  for (const Case& c : cases) {
    argument_vector av(c.args);
    // Starting from 99 shows that the call writes the count even when the option is missing and 0
    // is expected.
    int nopt = 99;
    EXPECT_EQ(option_match(av.argc(), av.argv(), c.option, nopt), c.index) << c.option;
    EXPECT_EQ(nopt, c.nopt) << c.option;
    EXPECT_EQ(option_match(av.argc(), av.argv(), c.option), c.index) << c.option;
  }
}

TEST(OptionMatch, StringFormsNumberWordsFromOneAndCountTheValues) {
  struct Case {
    const char* text;
    const char* option;
    int index;
    int nopt;
  };
  // Only blanks separate words: "-a\t1 2" is the two words "-a\t1" and "2", so "-a" is not found
  // while "-a\t1" is word 1 with one value.
  const Case cases[] = {
      {"-a 1 2 -b", "-a", 1, 2},
      {"-a 1 2 -b", "-b", 4, 0},
      {"-a 1 2 -b", "-c", -1, 0},
      {"", "-a", -1, 0},
      {"    ", "-a", -1, 0},
      {"  -x   -a  7   8  ", "-a", 2, 2},
      {"-a 3 -a 4 5", "-a", 1, 1},
      {"-a\t1 2", "-a", -1, 0},
      {"-a\t1 2", "-a\t1", 1, 1},
      {"-s -5", "-s", 1, 0},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    int nopt = 99;
    EXPECT_EQ(option_match(text.data(), c.option, nopt), c.index) << '"' << c.text << '"';
    EXPECT_EQ(nopt, c.nopt) << '"' << c.text << '"';
    EXPECT_EQ(option_match(text.data(), c.option), c.index) << '"' << c.text << '"';
    EXPECT_EQ(text, c.text);  // byte for byte unchanged
  }
}
