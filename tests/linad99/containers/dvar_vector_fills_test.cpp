// The sequence fill of a variable vector: values by repeated addition from the
// first index up, one recorded scalar assignment per element, and the cells'
// earlier adjoints dropped (gradients against formula and differences).
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <string>

#include "gradient_check.hpp"

namespace {

grad_stack_entry* entries() { return gradient_structure::GRAD_STACK1->ptr; }

TEST(DvarVectorFillSeqadd, AddsTheOffsetRepeatedlyFromTheFirstIndex) {
  gradient_structure engine;
  dvar_vector w(-3, 7);
  const grad_stack_entry* before = entries();
  w.fill_seqadd(0.0, 0.1);
  EXPECT_EQ(entries(), before + 11) << "one scalar assignment per element";
  double t = 0.0;
  for (int i = -3; i <= 7; ++i) {
    EXPECT_EQ(w.elem_value(i), t) << "element " << i;
    t += 0.1;
  }
  // Ten additions of 0.1 fall short of 10 * 0.1.
  EXPECT_NE(w.elem_value(7), 10 * 0.1);

  dvar_vector empty;
  empty.fill_seqadd(1.0, 1.0);
  EXPECT_EQ(entries(), before + 11);
}

// f = sum_i w_i v_i with w first 2 v, then filled with 1, 1.5, 2:
// df/dv_i = 1 + 0.5 (i - lb); the values 2 v_i written before reach nothing.
TEST(DvarVectorFillSeqadd, OverwrittenValuesLeaveTheGradient) {
  gradient_structure engine;
  const recorded_function f = [](const dvar_vector& v) {
    dvar_vector w(v.indexmin(), v.indexmax());
    for (int i = v.indexmin(); i <= v.indexmax(); ++i) w(i) = 2.0 * v(i);
    w.fill_seqadd(1.0, 0.5);
    dvariable s = 0.0;
    for (int i = v.indexmin(); i <= v.indexmax(); ++i) s += w(i) * v(i);
    return s;
  };
  for (int lb : {1, 0, -4}) {
    expect_gradient_agrees("fill_seqadd from " + std::to_string(lb), f, make_point(lb, {0.3, -2.0, 1.5}),
                           {1.0, 1.5, 2.0});
  }
}

}  // namespace
