// The sweep of a process that evaluates part of another's objective seeds
// nothing: the adjoint of its part comes from the last entry recorded (here
// a stand-in for the one that receives it from the master), and what reaches
// the point's variables is read by the first entry recorded (a stand-in for
// the one that sends it back).
#include <fvar.hpp>

#include <gtest/gtest.h>

#include "engine/gradient_stack.hpp"
#include "recording/record.hpp"

using namespace recording;

namespace {

constexpr double master_adjoint = 2.5;
double sent_back[3];

constexpr record point_record{"p", vector_position, "q"};
constexpr record part_record{"f", scalar_position, "g"};

void send_point_adjoints() {
  const auto [x] = point_record.restore();
  for (int i = x.min; i <= x.max; ++i) sent_back[i] = x.va[i].x;
}

void receive_part_adjoint() {
  const auto [part] = part_record.restore();
  part.xval() += master_adjoint;
}

TEST(SlaveSweep, ReplaysTheWholeRecordingFromTheAdjointItReceives) {
  gradient_structure gs(100000);
  gradient_structure::set_YES_DERIVATIVES();
  independent_variables x(1, 2);
  x(1) = 3.0;
  x(2) = -1.5;
  {
    dvar_vector xv(x);
    point_record.save(xv);
    record_entry(send_point_adjoints);
    dvariable part = xv(1) * xv(1) * xv(2);
    part_record.save(part);
    record_entry(receive_part_adjoint);
  }
  sent_back[1] = sent_back[2] = 0.0;
  slave_gradcalc();
  // part = x1^2 x2: d/dx1 = 2 x1 x2, d/dx2 = x1^2, both times the adjoint
  EXPECT_DOUBLE_EQ(sent_back[1], master_adjoint * 2.0 * 3.0 * -1.5);
  EXPECT_DOUBLE_EQ(sent_back[2], master_adjoint * 9.0);
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  EXPECT_EQ(stack->ptr, stack->ptr_first);
}

TEST(SlaveSweep, WithRecordingOffOnlyResetsTheStackAndAnEmptyStackDoesNothing) {
  gradient_structure gs(100000);
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  gradient_structure::set_YES_DERIVATIVES();
  {
    dvariable a = 2.0;
    dvariable b = a * a;
  }
  ASSERT_GT(stack->ptr, stack->ptr_first);
  gradient_structure::set_NO_DERIVATIVES();
  slave_gradcalc();
  EXPECT_EQ(stack->ptr, stack->ptr_first);
  gradient_structure::set_YES_DERIVATIVES();
  slave_gradcalc();
  EXPECT_EQ(stack->ptr, stack->ptr_first);
  EXPECT_EQ(gradient_structure::TOTAL_BYTES, 0L);
}

}  // namespace
