// A pointer to doubles that converts to the pointer it holds, so that it
// goes wherever a double* is taken.
#pragma once

class ad_dstar {
 public:
  explicit ad_dstar(double* p) : p_(p) {}
  operator double*() const { return p_; }

 private:
  double* p_;
};
