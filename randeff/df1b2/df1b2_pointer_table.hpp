// A table that the bounded matrix of random-effects parameters fills, when
// one is set, with the address of each of its elements and the number of the
// independent variable the element takes its value from. Row k belongs to
// position k of the independents; the table holds rows 1..n.
#pragma once

#include <vector>

class df1b2variable;

class df1b2_pointer_table {
 public:
  explicit df1b2_pointer_table(int n) : element_(n + 1, nullptr), index_(n + 1, 0) {}

  // A row outside 1..n ends the run with a message.
  void set(int k, const df1b2variable* element, int index);
  const df1b2variable* element(int k) const { return element_.at(k); }
  int index(int k) const { return index_.at(k); }

 private:
  std::vector<const df1b2variable*> element_;
  std::vector<int> index_;
};
