// The master's end of the exchange against a transport that stands in for
// one slave: the evaluation is announced with the master's state, the point
// goes out, the slave's part comes back as a variable, and the sweep sends
// the part's adjoint and adds the slave's adjoints of the point to the
// gradient; without derivatives nothing is recorded and no ints are asked
// for. The slave's end against a stand-in master: its part's adjoint comes
// in, its adjoints of the point go out.
#include <quillet.hpp>

#include <gtest/gtest.h>

#include <vector>

#include "scripted_transport.hpp"

namespace {

const sent_message* find_sent(const scripted_transport& t, message_tag tag) {
  for (const sent_message& m : t.sent) {
    if (m.tag == tag) return &m;
  }
  return nullptr;
}

class ParallelMessages : public ::testing::Test {
 protected:
  gradient_structure gs{100000};
  scripted_transport master{0};
  scripted_transport slave{1};

  void TearDown() override { install_message_transport(nullptr); }

  // v = x1^2 + x2 + the slave's part, at x = (3, -2); the slave's part is 5
  // and its adjoints of x are (0.5, -1).
  double master_evaluation(dvector& g) {
    install_message_transport(&master);
    master.answers[message_tag::ready] = {1};
    master.answers[message_tag::part] = {5.0};
    master.answers[message_tag::point_adjoint] = {0.5, -1.0};
    independent_variables x(1, 2);
    x(1) = 3.0;
    x(2) = -2.0;
    double f = 0.0;
    {
      dvar_vector xv(x);
      send_x_to_slaves(xv);
      dvariable v = xv(1) * xv(1) + xv(2);
      if (slaves_evaluate_with_derivatives()) get_int_from_slaves();
      v += sum(get_f_from_slaves());
      f = value(v);
    }
    gradcalc(2, g);
    return f;
  }
};

TEST_F(ParallelMessages, TheMastersSweepReachesTheSlave) {
  gradient_structure::set_YES_DERIVATIVES();
  dvector g(1, 2);
  EXPECT_EQ(master_evaluation(g), 9.0 - 2.0 + 5.0);
  EXPECT_EQ(g(1), 6.0 + 0.5);
  EXPECT_EQ(g(2), 1.0 - 1.0);
  const sent_message* header = find_sent(master, message_tag::command);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->values.front(), evaluate_with_derivatives);
  EXPECT_EQ(header->values.back(), 2);  // the number of active parameters
  EXPECT_EQ(find_sent(master, message_tag::point)->values, (std::vector<double>{3.0, -2.0}));
  EXPECT_EQ(find_sent(master, message_tag::part_adjoint)->values, std::vector<double>{1.0});
  EXPECT_TRUE(slaves_idle());
}

TEST_F(ParallelMessages, ConstantPartsAddTheirValueAndNothingToTheGradient) {
  gradient_structure::set_YES_DERIVATIVES();
  dvector g(1, 2);
  {
    constant_slave_parts constants;
    EXPECT_EQ(master_evaluation(g), 12.0);
  }
  EXPECT_EQ(g(1), 6.0);
  EXPECT_EQ(g(2), 1.0);
  EXPECT_EQ(find_sent(master, message_tag::command)->values.front(), evaluate_without_derivatives);
  EXPECT_EQ(find_sent(master, message_tag::part_adjoint), nullptr);
  EXPECT_TRUE(slaves_idle());
}

TEST_F(ParallelMessages, TheSlaveSendsItsAdjointsOfThePointAfterItsSweep) {
  install_message_transport(&slave);
  slave.answers[message_tag::point] = {3.0, -2.0};
  slave.answers[message_tag::part_adjoint] = {2.0};
  master_command c;
  c.code = evaluate_with_derivatives;
  c.nvar = 2;
  independent_variables x(1, 2);
  receive_point(c, x);
  gradient_structure::set_YES_DERIVATIVES();
  {
    dvar_vector xv(x);
    record_point_adjoints_to_master(xv);
    dvariable part = xv(1) * xv(2);
    send_part_to_master(part, true);
  }
  slave_gradcalc();
  EXPECT_EQ(find_sent(slave, message_tag::part)->values, std::vector<double>{-6.0});
  // 2 d(x1 x2)/dx = 2 (x2, x1)
  EXPECT_EQ(find_sent(slave, message_tag::point_adjoint)->values,
            (std::vector<double>{-4.0, 6.0}));
}

}  // namespace
