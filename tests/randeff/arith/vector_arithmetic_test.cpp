// The arithmetic of df1b2 vectors: every elementwise form gives the parts
// of all three passes that its scalar form gives element by element, and
// leaves each element the only holder of its block.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "three_passes.hpp"

namespace {

const std::vector<double> x0{0.7, -1.3, 0.4};
const three_pass_seeds seeds{{{1.0, 0.5, -1.0}, {2.0, 0.0, 0.25}, {-3.0, 1.0, 4.0}},
                             {{0.5, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 0.0, 2.0}},
                             0.75,
                             {1.0, -2.0, 3.0}};

// The independents as a df1b2vector over 1..3 (elements share their blocks).
df1b2vector as_vector(const init_df1b2vector& x) {
  df1b2vector v;
  v.noallocate(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) v(i) = x(i);
  return v;
}

// A nonlinear function of the elements, so that every pass sees them:
// sum_i (i + 0.5) r_i^2 over r's range.
df1b2variable weighted_squares(const std::vector<df1b2variable>& r) {
  df1b2variable s(0.0);
  for (std::size_t i = 0; i < r.size(); ++i) s += (i + 1.5) * (r[i] * r[i]);
  return s;
}

std::vector<df1b2variable> elements(const df1b2vector& r) {
  std::vector<df1b2variable> e;
  for (int i = r.indexmin(); i <= r.indexmax(); ++i) {
    EXPECT_EQ(*r(i).ncopies, 0) << "element " << i << " shares its block";
    e.push_back(r(i));
  }
  return e;
}

void expect_same_parts(const df1b2_parts& a, const df1b2_parts& b, const std::string& what) {
  EXPECT_DOUBLE_EQ(a.u, b.u) << what;
  EXPECT_DOUBLE_EQ(a.u_tilde, b.u_tilde) << what;
  for (std::size_t k = 0; k < a.u_dot.size(); ++k) {
    EXPECT_DOUBLE_EQ(a.u_dot[k], b.u_dot[k]) << what << " u_dot " << k;
    EXPECT_DOUBLE_EQ(a.u_bar[k], b.u_bar[k]) << what << " u_bar " << k;
    EXPECT_DOUBLE_EQ(a.u_dot_bar[k], b.u_dot_bar[k]) << what << " u_dot_bar " << k;
    EXPECT_DOUBLE_EQ(a.u_dot_tilde[k], b.u_dot_tilde[k]) << what << " u_dot_tilde " << k;
    EXPECT_DOUBLE_EQ(a.u_bar_tilde[k], b.u_bar_tilde[k]) << what << " u_bar_tilde " << k;
    EXPECT_DOUBLE_EQ(a.u_dot_bar_tilde[k], b.u_dot_bar_tilde[k]) << what << " u_dot_bar_tilde " << k;
  }
}

using vector_form = std::function<df1b2vector(const df1b2vector& v)>;
using scalar_form = std::function<std::vector<df1b2variable>(const df1b2vector& v)>;

struct elementwise_case {
  const char* name;
  vector_form vector;
  scalar_form scalar;
};

// The scalar form over v's range: element i is op(v(i)).
scalar_form each(std::function<df1b2variable(const df1b2variable&)> op) {
  return [op](const df1b2vector& v) {
    std::vector<df1b2variable> r;
    for (int i = v.indexmin(); i <= v.indexmax(); ++i) r.push_back(op(v(i)));
    return r;
  };
}

const std::vector<elementwise_case> elementwise_cases{
    {"x c", [](const df1b2vector& v) { return v * 2.5; }, each([](auto& e) { return e * 2.5; })},
    {"c x", [](const df1b2vector& v) { return 2.5 * v; }, each([](auto& e) { return 2.5 * e; })},
    {"-x", [](const df1b2vector& v) { return -v; }, each([](auto& e) { return -1.0 * e; })},
};

}  // namespace

TEST(VectorArithmetic, ElementwiseFormsGiveThePartsOfTheirScalarForms) {
  for (const elementwise_case& c : elementwise_cases) {
    SCOPED_TRACE(c.name);
    const three_pass_result by_vector = run_three_passes(
        x0, [&](const init_df1b2vector& x) { return weighted_squares(elements(c.vector(as_vector(x)))); }, seeds);
    const three_pass_result by_scalar = run_three_passes(
        x0, [&](const init_df1b2vector& x) { return weighted_squares(c.scalar(as_vector(x))); }, seeds);
    EXPECT_EQ(by_vector.records, by_scalar.records);
    expect_same_parts(by_vector.f, by_scalar.f, "f");
    for (std::size_t i = 0; i < x0.size(); ++i) expect_same_parts(by_vector.x[i], by_scalar.x[i], "x" + std::to_string(i + 1));
  }
}
