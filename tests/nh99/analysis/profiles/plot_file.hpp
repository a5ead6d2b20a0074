// Reads a profile plot file back: the label, then for the profile density and
// the normal approximation the table of (x, density) rows, the minimum-width
// limits and the one-sided limits at each level. The fixed lines between the
// parts are checked on the way, so a reader that succeeds has also checked
// the file's layout.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "profile_reference.hpp"

namespace profile_test {

using profile_reference::interval;

// Half of a plot file. x and density run in parallel and may have any length, while index k ties
// levels[k], two_sided[k] and one_sided[k] to the same confidence level.
struct plot_section {
  std::vector<double> x, density;
  std::vector<double> levels;
  std::vector<interval> two_sided, one_sided;
};

struct plot_file {
  std::string label;
  plot_section profile, normal;
};

class plot_reader {
 public:
  explicit plot_reader(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines_.push_back(line);
  }

  // Consumes the lines once, in file order, by advancing at_, so a reader serves for a single
  // call. Failed expectations don't stop it, and one misplaced line can therefore set off several
  // failures.
  plot_file read() {
    plot_file p;
    const std::string first = next();
    // Drops the last character, whatever it is; the check below then proves it was the colon. An
    // empty first line fails that check too.
    p.label = first.empty() ? first : first.substr(0, first.size() - 1);
    EXPECT_EQ(first, p.label + ":");
    expect("Profile likelihood");
    p.profile = section(p.label, "the profile likelihood");
    expect("Normal approximation");
    p.normal = section(p.label, "the Normal approximation");
    EXPECT_EQ(at_, lines_.size()) << "lines after the report";
    return p;
  }

 private:
  // Past the end it returns a marker without advancing, so a truncated file fails expectations
  // instead of indexing out of range.
  std::string next() { return at_ < lines_.size() ? lines_[at_++] : std::string("<end>"); }
  void expect(const std::string& line) { EXPECT_EQ(next(), line) << "line " << at_; }

  plot_section section(const std::string& label, const std::string& name) {
    plot_section s;
    // The table carries no row count: the heading ends it, and the bounds test ends the loop when
    // that heading is absent.
    while (at_ < lines_.size() && lines_[at_] != "Minimum width confidence limits:") {
      std::istringstream row(next());
      double x = 0.0, y = 0.0;
      EXPECT_TRUE(row >> x >> y) << "table row " << at_;
      s.x.push_back(x);
      s.density.push_back(y);
    }
    expect("Minimum width confidence limits:");
    expect(" significance level  lower bound  upper bound");
    for (int k = 0; k < 3; ++k) {
      std::istringstream row(next());
      double level = 0.0;
      interval i;
      EXPECT_TRUE(row >> level >> i.lower >> i.upper) << "limits row " << at_;
      s.levels.push_back(level);
      s.two_sided.push_back(i);
    }
    expect("");
    expect("One sided confidence limits for " + name + ":");
    expect("");
    s.one_sided.resize(3);
    // The lower bounds for all three levels come first, then the upper ones, so each interval is
    // filled in two passes.
    for (const bool lower : {true, false}) {
      const std::string side = lower ? " is greater than " : " is less than ";
      for (int k = 0; k < 3; ++k) {
        const std::string line = next();
        const std::string head = "The probability is ";
        const std::string middle = " that " + label + side;
        const auto at = line.find(middle);
        EXPECT_EQ(line.substr(0, head.size()), head) << line;
        EXPECT_NE(at, std::string::npos) << line;
        // Without the marker both offsets below would be meaningless.
        if (at == std::string::npos) continue;
        // With label "mean", "The probability is 0.9 that mean is greater than 1.2" has at = 22,
        // giving level 0.9 from position 19 and bound 1.2 from 49.
        EXPECT_EQ(std::stod(line.substr(head.size(), at - head.size())), s.levels[k]);
        const double bound = std::stod(line.substr(at + middle.size()));
        (lower ? s.one_sided[k].lower : s.one_sided[k].upper) = bound;
      }
      expect("");
    }
    return s;
  }

  std::vector<std::string> lines_;
  std::size_t at_ = 0;
};

inline plot_file read_plot_file(const std::string& text) { return plot_reader(text).read(); }

}  // namespace profile_test
