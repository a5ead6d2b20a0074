// A sum of many terms that keeps the rounding error of each addition and
// adds it back at the end (Neumaier's form of compensated summation), so the
// total is within about one rounding of the exact sum of the terms.
//
// A random-effects objective is the sum of a thousand or more separable
// calls of similar size. Added in turn, each addition rounds at the scale of
// the running total, and the errors wander with the fixed effects: at a
// thousand groups they reach some ten units in the last place of the total,
// more than the decrease a line search near the minimum has to see, and the
// outer search stops short of its criterion with "Step size too small".
#pragma once

#include <cmath>

class compensated_sum {
 public:
  void add(double term) {
    const double t = sum_ + term;
    // Whichever of the two is the larger keeps its low bits in t; the
    // smaller one's lost bits are recovered exactly.
    if (std::fabs(sum_) >= std::fabs(term)) {
      carry_ += (sum_ - t) + term;
    } else {
      carry_ += (term - t) + sum_;
    }
    sum_ = t;
  }
  double value() const { return sum_ + carry_; }

 private:
  double sum_ = 0.0;
  double carry_ = 0.0;
};
