// Shared pieces of the tests of recorded vector operations: operands cut from
// the point vector, a weighted-sum objective whose adjoints differ element by
// element, a table row type run through expect_gradient_agrees at two index
// origins, and a fixture parametrised by stack sizes (default, and so small
// that both the gradient stack and the derivative-information stack spill).
#pragma once

#include <fvar.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gradient_check.hpp"

namespace recorded_vectors {

// The weight of element lb + k in weighted_sum.
inline double weight(int k) { return 1.0 + 0.5 * k; }

// sum_k weight(k) z(lb + k), recorded through scalar operations.
inline dvariable weighted_sum(const dvar_vector& z) {
  dvariable s = 0.0;
  for (int i = z.indexmin(); i <= z.indexmax(); ++i) s += weight(i - z.indexmin()) * z(i);
  return s;
}

// Elements from .. from+n-1 of v as a new vector over lb .. lb+n-1, each
// element a recorded scalar copy.
inline dvar_vector operand(const dvar_vector& v, int from, int lb, int n) {
  dvar_vector x(lb, lb + n - 1);
  for (int k = 0; k < n; ++k) x(lb + k) = v(from + k);
  return x;
}

// The first and second halves of v, both over v's first index.
inline dvar_vector first_half(const dvar_vector& v) {
  return operand(v, v.indexmin(), v.indexmin(), v.size() / 2);
}
inline dvar_vector second_half(const dvar_vector& v) {
  return operand(v, v.indexmin() + v.size() / 2, v.indexmin(), v.size() / 2);
}

struct gradient_case {
  std::string name;
  std::function<dvariable(const dvar_vector&)> f;
  std::vector<double> point;
  // The gradient by formula at the point (element k of the point is p[k]).
  std::function<std::vector<double>(const std::vector<double>& p)> formula;
};

// Runs every case with the point indexed from 0 and from 3.
inline void expect_cases_agree(const std::vector<gradient_case>& cases) {
  for (int lb : {0, 3}) {
    for (const gradient_case& c : cases) {
      expect_gradient_agrees(c.name + " from " + std::to_string(lb), c.f, make_point(lb, c.point),
                             c.formula(c.point), 1e-10);
    }
  }
}

struct stack_sizes {
  const char* name;
  long gradstack_entries;
  long cmpdif_bytes;  // the smallest holds one position and little more
};

inline std::vector<stack_sizes> default_and_spilling_sizes() {
  return {{"DefaultBuffers", 40000, 1400000}, {"SpillingBuffers", 16, 40}};
}

class with_stack_sizes : public ::testing::TestWithParam<stack_sizes> {
 protected:
  void SetUp() override {
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(GetParam().gradstack_entries);
    gradient_structure::set_CMPDIF_BUFFER_SIZE(GetParam().cmpdif_bytes);
    engine = std::make_unique<gradient_structure>();
  }
  std::unique_ptr<gradient_structure> engine;
};

inline std::string sizes_name(const ::testing::TestParamInfo<stack_sizes>& info) {
  return info.param.name;
}

// Bytes the safe build's markers add to a record (none in the optimised build).
inline std::size_t marker_bytes(std::size_t n) {
#ifdef MORVIL_SAFE_BUILD
  return n;
#else
  (void)n;
  return 0;
#endif
}

constexpr std::size_t position_bytes = 2 * sizeof(int) + sizeof(void*);

}  // namespace recorded_vectors
