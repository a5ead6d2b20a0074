// The parameter registry: activity by phase, the list growing past its first
// size, the flat-vector layout in registration order, setting objects back
// with their penalties, the shared branch, the scaling passes and the fatal
// paths. Small parameter classes of this file (a number, a vector, a bounded
// number, a shared vector) stand in for the framework's own.
#include <cmath>
#include <memory>
#include <new>
#include <quillet.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "../program/program_fixture.hpp"

namespace {

// The framework's virtual functions take their outputs and the running index as const references,
// although implementations have to change them. These helpers take the const away. That is valid
// only while the object behind the reference is not itself declared const, which holds for the
// callers in this file.
int& mut(const int& i) { return const_cast<int&>(i); }
dvector& mut(const dvector& v) { return const_cast<dvector&>(v); }
dvariable& mut(const dvariable& v) { return const_cast<dvariable&>(v); }

// Every operation the registry does not exercise here does nothing. The
// scaling members mark their entries with id * 10 + k (k from 0 within the
// object) so a test sees which objects a pass visited and in what order.
class test_param : public initial_params {
 public:
  // The default id lets a std::vector build hundreds of these objects in one step for the tests of
  // the list's growth.
  explicit test_param(int id = 0) : id(id) {}
  int id;

  void set_value(const dvar_vector&, const int&, const dvariable&) override {}
  void set_value_inv(const dvector&, const int&) override {}
  // A size of zero means the object takes no flat entries, and the loops below that run over
  // size_count() then do nothing. A derived class switches them on by overriding this count alone.
  int size_count() override { return 0; }

  void dev_correction(const dmatrix& H, const int& ii) override {
    // Each entry adds 100 to its own diagonal element, so a test can see which places were
    // visited, and how often. The index moves on once per entry, as later objects rely on it to
    // find their own places.
    for (int k = 0; k < size_count(); ++k) {
      const int i = mut(ii)++;
      const_cast<dmatrix&>(H)(i, i) += 100.0;
    }
  }
  void set_simulation_bounds(const dmatrix&, const int&) override {}
  void add_value(const dvector&, const int&) override {}
  void add_value(const dvector&, const dvector&, const int&, const double&,
                 const dvector&) override {}
  void get_jacobian(const dvector&, const dvector&, const int&) override {}
  void copy_value_to_vector(const dvector&, const int&) override {}
  void restore_value_from_vector(const dvector&, const int&) override {}
  void sd_scale(const dvector& d, const dvector&, const int& ii) override { mark(d, ii, 0); }
  void sd_vscale(const dvar_vector& d, const dvar_vector&, const int& ii) override {
    for (int k = 0; k < size_count(); ++k) d.elem_value(mut(ii)++) = id * 10 + k;
  }
  void mc_scale(const dvector&, const dvector&, const int&) override {}
  // The offset 1000 tells this pass apart from the deviation pass: the first entry of the object
  // with id 3 is 30 there and 1030 here.
  void curv_scale(const dvector& d, const dvector&, const int& ii) override { mark(d, ii, 1000); }
  void hess_scale(const dvector&, const dvector&, const int&) override {}
  void save_value() override {}
  void bsave_value() override {}
  void save_value(const std::ofstream&, int) override {}
  const char* label() override { return "test_param"; }
  void restore_value(const std::ifstream&) override {}

 private:
  void mark(const dvector& d, const int& ii, int offset) {
    // The marks of different ids stay distinct while an object has at most ten entries; the
    // objects here have no more than three.
    for (int k = 0; k < size_count(); ++k) mut(d)(mut(ii)++) = offset + id * 10 + k;
  }
};

// One entry: the value itself.
class test_number : public test_param {
 public:
  explicit test_number(int id = 0) : test_param(id) { v = 0.0; }
  dvariable v;
  void set_value(const dvar_vector& x, const int& ii, const dvariable&) override {
    // The entry at the current index is read first and the index then moves on, so the next object
    // starts right behind this one.
    v = x(mut(ii)++);
  }
  void set_value_inv(const dvector& x, const int& ii) override { mut(x)(mut(ii)++) = value(v); }
  int size_count() override { return 1; }
};

// Its elements from the lowest index up.
class test_vector : public test_param {
 public:
  test_vector(int id, int lb, int ub) : test_param(id), v(lb, ub) {
    // The elements get a start value here because a test may copy them out, or leave some of them
    // unset, before any reset has written them.
    for (int j = lb; j <= ub; ++j) v(j) = 0.0;
  }
  dvar_vector v;
  void set_value(const dvar_vector& x, const int& ii, const dvariable&) override {
    for (int j = v.indexmin(); j <= v.indexmax(); ++j) v(j) = x(mut(ii)++);
  }
  void set_value_inv(const dvector& x, const int& ii) override {
    for (int j = v.indexmin(); j <= v.indexmax(); ++j) mut(x)(mut(ii)++) = v.elem_value(j);
  }
  // This count must equal the number of entries the two functions above move, since the registry
  // sizes the flat vector from it.
  int size_count() override { return v.size(); }
};

const double pi = 3.14159265358979323846;

// v = lb + (ub - lb) (1/2 + atan(y)/pi) from the flat entry y, which adds
// y^2/2 to the penalty; the inverse is y = tan(pi ((v - lb)/(ub - lb) - 1/2)).
class test_bounded_number : public test_param {
 public:
  test_bounded_number(int id, double lb, double ub) : test_param(id), lb(lb), ub(ub) {
    v = 0.5 * (lb + ub);
  }
  double lb, ub;
  dvariable v;
  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override {
    const prevariable y = x(mut(ii)++);
    // For bounds -1 and 3 and y = 1, atan(y)/pi is 1/4, so v = -1 + 4 * 0.75 = 2 and the penalty
    // grows by 0.5.
    v = lb + (ub - lb) * (0.5 + atan(y) / pi);
    // The penalty is a running total shared by the objects of one reset, so it is added to and
    // never assigned.
    mut(pen) += 0.5 * square(y);
  }
  void set_value_inv(const dvector& x, const int& ii) override {
    // The value must lie strictly between the bounds: at z = 0 or z = 1 the tangent's argument is
    // a pole and the flat entry would be huge. The value 2 between -1 and 3 gives z = 0.75 and the
    // flat entry 1.
    const double z = (value(v) - lb) / (ub - lb);
    mut(x)(mut(ii)++) = std::tan(pi * (z - 0.5));
  }
  int size_count() override { return 1; }
};

// Three elements in groups 1, 1, 2: every group is one flat entry, whatever
// the object's own phase.
class test_shared_vector : public test_vector {
 public:
  explicit test_shared_vector(int id) : test_vector(id, 1, 3) {
    ivector sf(1, 3), af(1, 3);
    sf(1) = 1, sf(2) = 1, sf(3) = 2;
    af(1) = 1, af(2) = 1, af(3) = 1;
    // A non-null share_flags is what sends the registry to the shared_ functions below. The record
    // belongs to the parameter and is released with it, so nothing here deletes it.
    share_flags = new shareinfo(index_type(sf), index_type(af));
  }
  int shared_size_count() override { return 2; }
  void shared_set_value(const dvar_vector& x, const int& ii, const dvariable&) override {
    // Elements 1 and 2 belong to one group and read the same entry, so the index cannot move on at
    // each read. It moves once, at the end, by the two entries that shared_size_count() reports.
    v(1) = x(ii);
    v(2) = x(ii);
    v(3) = x(ii + 1);
    mut(ii) += 2;
  }
  void shared_set_value_inv(const dvector& x, const int& ii) override {
    // One member stands for each group: element 1 for the first and element 3 for the second.
    // Element 2 is not written out, so a value of its own is lost at the next reset.
    mut(x)(mut(ii)++) = v.elem_value(1);
    mut(x)(mut(ii)++) = v.elem_value(3);
  }
};

dvector filled(int lb, int ub, double fill) {
  dvector x(lb, ub);
  x = fill;
  return x;
}

// A plain std::vector lets a whole layout be compared in one expectation, which also prints it on
// failure.
std::vector<double> values_of(const dvector& x) {
  std::vector<double> out;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) out.push_back(x(i));
  return out;
}

// Each test starts from an empty registry with its settings at their
// starting values, and with an engine for the objects' variables.
class InitialParams : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is static, so objects of an earlier test would otherwise still be counted. It
    // is emptied before the test body can allocate anything.
    program_test::reset_model_registries();
    gs = std::make_unique<gradient_structure>();
  }
  // The objects of the test body are destroyed by now, and a zero count stops later code from
  // following their addresses.
  void TearDown() override { initial_params::num_initial_params = 0; }

  std::unique_ptr<gradient_structure> gs;
};

// Building an object does not put it in the registry; only allocate() or add_to_list() does. The
// list has room for 250 pointers from the start but holds none yet, so capacity() and size()
// differ.
TEST_F(InitialParams, ConstructionLeavesTheObjectUnregisteredAndUnshared) {
  test_param p;
  EXPECT_EQ(p.share_flags, nullptr);
  EXPECT_EQ(p.active_flag, 0);
  EXPECT_EQ(p.initial_value_flag, 0);
  EXPECT_EQ(p.initial_value, 0.0);
  EXPECT_EQ(p.scalefactor, 0.0);
  EXPECT_EQ(p.phase_start, 0);
  EXPECT_EQ(p.phase_save, -9999);
  EXPECT_EQ(initial_params::num_initial_params, 0);
  EXPECT_EQ(initial_params::varsptr.capacity(), 250);
  EXPECT_EQ(initial_params::varsptr.size(), 0);
}

TEST_F(InitialParams, MembersOfOneObjectKeepTheirValues) {
  test_param p;
  p.set_initial_value(2.5);
  EXPECT_EQ(p.get_initial_value(), 2.5);
  EXPECT_EQ(p.initial_value_flag, 1);
  p.set_scalefactor(0.25);
  EXPECT_EQ(p.get_scalefactor(), 0.25);
  // Setting the start phase also saves it in phase_save. Writing phase_start directly, as below,
  // leaves the saved number alone, which is how restore_phase_start() can bring back 4.
  p.set_phase_start(4);
  EXPECT_EQ(p.get_phase_start(), 4);
  EXPECT_EQ(p.phase_save, 4);
  p.phase_start = -1;
  p.restore_phase_start();
  EXPECT_EQ(p.get_phase_start(), 4);
  p.set_active_flag();
  EXPECT_EQ(active(p), 1);
  p.set_inactive_flag();
  EXPECT_EQ(active(p), 0);
}

TEST_F(InitialParams, WithinboundIncludesBothEnds) {
  struct row {
    int lb, x, ub, expected;
  };
  // The last row has its bounds reversed: no number is both at least 3 and at most 1, so the
  // answer is 0 even for the 2 between them.
  for (const row& r : {row{0, 0, 1, 1}, row{0, 1, 1, 1}, row{0, 2, 1, 0}, row{0, -1, 3, 0},
                       row{2, 2, 2, 1}, row{3, 2, 1, 0}}) {
    EXPECT_EQ(withinbound(r.lb, r.x, r.ub), r.expected) << r.lb << " " << r.x << " " << r.ub;
  }
}

// The largest phase only goes up: 3 from the first object is not lowered by the later 1 or by -1.
// A negative phase still registers the object and gives it a place in the order.
TEST_F(InitialParams, AllocateRegistersInOrderAndRaisesTheLargestPhase) {
  test_param a(1), b(2), c(3);
  a.allocate(3);
  b.allocate(1);
  c.allocate(-1);
  EXPECT_EQ(initial_params::num_initial_params, 3);
  EXPECT_EQ(initial_params::varsptr[0], &a);
  EXPECT_EQ(initial_params::varsptr[1], &b);
  EXPECT_EQ(initial_params::varsptr[2], &c);
  EXPECT_EQ(a.phase_start, 3);
  EXPECT_EQ(a.phase_save, 3);
  EXPECT_EQ(c.phase_start, -1);
  EXPECT_EQ(initial_params::max_number_phases, 3);
}

TEST_F(InitialParams, ListGrowsPastItsFirstSizeKeepingTheOrder) {
  // All objects are created before any is registered. The registry keeps their addresses, so a
  // vector that grew along the way would move them and leave the list pointing at freed memory.
  std::vector<test_param> objects(1001);
  for (int i = 0; i < 250; ++i) objects[i].allocate(1);
  EXPECT_EQ(initial_params::varsptr.capacity(), 250);
  objects[250].allocate(1);
  EXPECT_EQ(initial_params::varsptr.capacity(), 500);
  EXPECT_EQ(initial_params::num_initial_params, 251);
  for (int i = 251; i < 1001; ++i) objects[i].allocate(1);
  // The capacity doubles when the list is full: 250, 500, 1000, and then 2000 for the object
  // numbered 1001. The entries are carried over in order each time.
  EXPECT_EQ(initial_params::varsptr.capacity(), 2000);
  EXPECT_EQ(initial_params::varsptr.size(), 1001);
  EXPECT_EQ(initial_params::num_initial_params, 1001);
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(initial_params::varsptr[i], &objects[i]) << i;
}

TEST_F(InitialParams, ListBuiltEmptyStillTakesEntries) {
  test_param a, b;
  // The static list is destroyed and built again in the same storage, so that exactly one live
  // list is left for the destructor that runs at program exit. Doubling a capacity of zero would
  // never make room, so growth from empty needs a case of its own.
  initial_params::varsptr.~adlist_ptr();
  new (&initial_params::varsptr) adlist_ptr(0);
  a.allocate(1);
  b.allocate(1);
  EXPECT_EQ(initial_params::varsptr[0], &a);
  EXPECT_EQ(initial_params::varsptr[1], &b);
  EXPECT_EQ(initial_params::varsptr.capacity(), 2);
}

// An object is present once the current phase has reached its start phase, and it stays from then
// on. A start of 0 is present in every phase tested and a negative start in none. As late is
// registered first, its 10 stands before the 30 from phase 3 on.
TEST_F(InitialParams, ObjectIsPresentOnlyInThePhasesItsStartAllows) {
  test_number late(1), never(2), always(3);
  late.allocate(3);
  never.allocate(-1);
  always.allocate(0);
  late.v = 10.0;
  never.v = 20.0;
  always.v = 30.0;
  struct row {
    int phase;
    std::vector<double> layout;
  };
  for (const row& r :
       {row{1, {30.0}}, row{2, {30.0}}, row{3, {10.0, 30.0}}, row{4, {10.0, 30.0}}}) {
    initial_params::current_phase = r.phase;
    const int n = initial_params::nvarcalc();
    ASSERT_EQ(n, static_cast<int>(r.layout.size())) << "phase " << r.phase;
    // Each object here has one entry, so the number of active objects and the number of flat
    // entries agree. With vectors they differ.
    EXPECT_EQ(initial_params::num_active_calc(), n);
    dvector x(1, n);
    initial_params::xinit(x);
    EXPECT_EQ(values_of(x), r.layout) << "phase " << r.phase;
  }
  EXPECT_EQ(never.active_flag, 0);
  EXPECT_EQ(late.active_flag, 1);
}

// A number, a vector over 0..2, a bounded number from phase 2 and a vector
// over -1..0: their entries follow registration order, and an object that
// joins in a later phase takes its place among them.
class FlatLayout : public InitialParams {
 protected:
  void SetUp() override {
    // The base set-up must come first: it empties the registry, so running it after the
    // allocations below would drop these objects again.
    InitialParams::SetUp();
    number = std::make_unique<test_number>(1);
    vec = std::make_unique<test_vector>(2, 0, 2);
    bounded = std::make_unique<test_bounded_number>(3, -1.0, 3.0);
    tail = std::make_unique<test_vector>(4, -1, 0);
    // These four calls, not the order of construction above, decide the layout. With everything
    // active, number has place 1, vec 2 to 4, bounded 5 and tail 6 and 7.
    number->allocate(1);
    vec->allocate(1);
    bounded->allocate(2);
    tail->allocate(1);
    number->v = 1.5;
    for (int j = 0; j <= 2; ++j) vec->v(j) = 10.0 + j;
    bounded->v = 2.0;  // flat entry tan(pi/4) = 1
    tail->v(-1) = -7.0;
    tail->v(0) = -8.0;
  }
  void TearDown() override {
    // The objects hold variables, so they are released here while the engine of the base fixture
    // still exists. The base then clears the count before anything walks the registry again.
    tail.reset();
    bounded.reset();
    vec.reset();
    number.reset();
    InitialParams::TearDown();
  }
  std::unique_ptr<test_number> number;
  std::unique_ptr<test_vector> vec;
  std::unique_ptr<test_bounded_number> bounded;
  std::unique_ptr<test_vector> tail;
};

TEST_F(FlatLayout, EntriesFollowRegistrationOrderInEachPhase) {
  initial_params::current_phase = 1;
  EXPECT_EQ(initial_params::nvarcalc(), 6);
  EXPECT_EQ(initial_params::num_active_calc(), 3);
  dvector x1(1, 6);
  initial_params::xinit(x1);
  EXPECT_EQ(values_of(x1), (std::vector<double>{1.5, 10.0, 11.0, 12.0, -7.0, -8.0}));
  EXPECT_EQ(bounded->active_flag, 0);

  // From phase 2 the bounded number takes place 5 and pushes tail from places 5 and 6 to 6 and 7.
  // A flat vector or an index from one phase therefore cannot be used in another; it has to be
  // sized and filled again.
  initial_params::current_phase = 2;
  EXPECT_EQ(initial_params::nvarcalc(), 7);
  EXPECT_EQ(initial_params::num_active_calc(), 4);
  dvector x2(1, 7);
  initial_params::xinit(x2);
  EXPECT_EQ(x2(1), 1.5);
  EXPECT_EQ(x2(4), 12.0);
  EXPECT_NEAR(x2(5), 1.0, 1e-12);
  EXPECT_EQ(x2(6), -7.0);
  EXPECT_EQ(x2(7), -8.0);
  EXPECT_EQ(bounded->active_flag, 1);
}

TEST_F(FlatLayout, ResetReadsTheSameLayoutAndReturnsThePenalty) {
  initial_params::current_phase = 2;
  dvector point = make_point(1, {0.5, 1.0, 2.0, 3.0, -1.0, 4.0, 5.0});
  dvar_vector x = nograd_assign(point);
  dvariable pen = initial_params::reset(x);
  EXPECT_EQ(value(number->v), 0.5);
  EXPECT_EQ(vec->v.elem_value(0), 1.0);
  EXPECT_EQ(vec->v.elem_value(2), 3.0);
  // Entry 5 is -1, so atan(y)/pi is -1/4 and the value is -1 + 4 * 0.25 = 0. Its penalty of 0.5 is
  // the whole result, as the other objects add none.
  EXPECT_NEAR(value(bounded->v), -1.0 + 4.0 * (0.5 - 0.25), 1e-12);
  EXPECT_EQ(tail->v.elem_value(-1), 4.0);
  EXPECT_EQ(tail->v.elem_value(0), 5.0);
  EXPECT_NEAR(value(pen), 0.5, 1e-15);
}

TEST_F(FlatLayout, XinitThenResetGivesEveryObjectBackItsValue) {
  // In phase 1 the bounded number is left out of both passes and simply keeps its 2. In phase 2 it
  // goes through the tangent and back through the arctangent, so it is compared with a tolerance
  // while the others must match exactly.
  for (int phase : {1, 2}) {
    initial_params::current_phase = phase;
    dvector point(1, initial_params::nvarcalc());
    initial_params::xinit(point);
    dvar_vector x = nograd_assign(point);
    initial_params::reset(x);
    EXPECT_EQ(value(number->v), 1.5);
    EXPECT_EQ(vec->v.elem_value(1), 11.0);
    EXPECT_EQ(tail->v.elem_value(0), -8.0);
    EXPECT_NEAR(value(bounded->v), 2.0, 1e-12);
  }
}

TEST_F(FlatLayout, ResetFromAConstantVectorSetsTheActiveObjects) {
  initial_params::current_phase = 1;
  dvariable pen = initial_params::reset(make_point(1, {9.0, 8.0, 7.0, 6.0, 5.0, 4.0}));
  // The only class here that charges a penalty is the bounded number, and it is inactive in phase
  // 1, so the total is zero.
  EXPECT_EQ(value(pen), 0.0);
  EXPECT_EQ(value(number->v), 9.0);
  EXPECT_EQ(vec->v.elem_value(2), 6.0);
  EXPECT_EQ(tail->v.elem_value(0), 4.0);
  EXPECT_EQ(value(bounded->v), 2.0);  // not active in phase 1
}

TEST_F(FlatLayout, ScaledFormsMultiplyAndDivideTheCallersVector) {
  initial_params::current_phase = 1;
  dvector g = make_point(1, {2.0, 4.0, 0.5, 1.0, 2.0, 10.0});
  dvector x(1, 6);
  // Each flat entry is multiplied by its own scale after it is filled, for example 1.5 * 2 = 3 and
  // 11 * 0.5 = 5.5.
  initial_params::xinit1(x, g);
  EXPECT_EQ(values_of(x), (std::vector<double>{3.0, 40.0, 5.5, 12.0, -14.0, -80.0}));

  dvar_vector xs = nograd_assign(x);
  number->v = 0.0;
  // The division is done in the caller's vector before the objects are set from it. Calling this
  // again with the same vector would divide a second time, so a caller that needs the scaled
  // entries must keep a copy.
  initial_params::reset1(xs, g);
  EXPECT_EQ(xs.elem_value(2), 10.0);  // the caller's vector now holds x / g
  EXPECT_EQ(value(number->v), 1.5);
  EXPECT_EQ(vec->v.elem_value(1), 11.0);
  EXPECT_EQ(tail->v.elem_value(-1), -7.0);
}

TEST_F(FlatLayout, GradientFlowsFromTheObjectsBackToTheFlatVector) {
  initial_params::current_phase = 2;
  // f = pen + n^2 + sum of vec + b * tail(0), with b the bounded number
  recorded_function f = [this](const dvar_vector& x) {
    dvariable pen = initial_params::reset(x);
    dvariable r = pen + square(number->v);
    for (int j = 0; j <= 2; ++j) r += vec->v(j);
    r += bounded->v * tail->v(0);
    return r;
  };
  const double y = 0.3, t0 = 2.0;
  const double b = -1.0 + 4.0 * (0.5 + std::atan(y) / pi);
  // This is the derivative of the bounded value by its flat entry, 4/pi times 1/(1 + y^2), about
  // 1.168 at y = 0.3. The fifth gradient entry adds y from the penalty to t0 times this, about
  // 2.636 in all.
  const double db_dy = 4.0 / (pi * (1.0 + y * y));
  // The sixth entry is tail(-1), which the function does not use, so its derivative must be
  // exactly zero. The first is 2 * 0.7 = 1.4 from the square, and the last is b, the partner of
  // tail(0) in the product.
  expect_gradient_agrees("registry reset", f, make_point(1, {0.7, 1.0, 2.0, 3.0, y, -1.0, t0}),
                         {1.4, 1.0, 1.0, 1.0, y + t0 * db_dy, 0.0, b});
}

TEST_F(InitialParams, RunningPenaltiesAreRecordedAtEachObjectsLastEntry) {
  test_bounded_number first(1, 0.0, 1.0), second(2, 0.0, 1.0);
  test_vector third(3, 1, 2);
  first.allocate(1);
  second.allocate(1);
  third.allocate(1);
  // The penalties are y squared over 2, so the entries 1 and 2 give 0.5 and 2. The third object
  // covers places 3 and 4 and adds nothing of its own.
  dvar_vector x = nograd_assign(make_point(1, {1.0, 2.0, 0.0, 0.0}));
  dvector pen = filled(1, 4, -1.0);
  const double a = 0.5, b = 2.0;
  dvariable total = initial_params::reset(x, pen);
  EXPECT_EQ(pen(1), a);
  EXPECT_EQ(pen(2), a + b);
  // Only the last place of an object is written, so place 3 keeps its fill of -1 and place 4
  // receives the running total 2.5.
  EXPECT_EQ(pen(3), -1.0);
  EXPECT_EQ(pen(4), a + b);
  // This form adds the running penalty to its result after each object: 0.5 + 2.5 + 2.5 = 5.5. The
  // single-argument form returns 2.5 for the same point, so the two results cannot be exchanged.
  EXPECT_EQ(value(total), a + (a + b) + (a + b));
}

// pen is numbered from 0 here so that a stray store at pen(0) is seen rather
// than stopped by the bounds test.
TEST_F(InitialParams, EmptyObjectTakesNoPenaltyPlaceEvenWhenRegisteredFirst) {
  // An object without entries has no last place. When it is registered first the running index is
  // still at the start, and storing at the place before it would mean pen(0).
  test_param empty(1);
  test_bounded_number first(2, 0.0, 1.0);
  test_param empty_between(3);
  test_bounded_number second(4, 0.0, 1.0);
  empty.allocate(1);
  first.allocate(1);
  empty_between.allocate(1);
  second.allocate(1);
  dvar_vector x = nograd_assign(make_point(1, {1.0, 2.0}));
  dvector pen = filled(0, 2, -1.0);
  const double a = 0.5, b = 2.0;
  dvariable total = initial_params::reset(x, pen);
  // The fill value at 0 shows that the first empty object stored nothing, and pen(1) holding 0.5
  // shows the same for the one in between.
  EXPECT_EQ(pen(0), -1.0);
  EXPECT_EQ(pen(1), a);
  EXPECT_EQ(pen(2), a + b);
  // Every active object still adds the running penalty to the result.
  EXPECT_EQ(value(total), 0.0 + a + a + (a + b));
}

// With no objects the passes return zero and leave the caller's vectors alone: x still holds its
// fives after xinit. The scale vector d is never given values, so nothing may depend on its
// contents.
TEST_F(InitialParams, EmptyRegistryHasNothingToCountMoveOrScale) {
  EXPECT_EQ(initial_params::nvarcalc(), 0);
  EXPECT_EQ(initial_params::num_active_calc(), 0);
  dvector x = filled(1, 3, 5.0);
  initial_params::xinit(x);
  EXPECT_EQ(values_of(x), (std::vector<double>{5.0, 5.0, 5.0}));
  dvar_vector vx = nograd_assign(x);
  EXPECT_EQ(value(initial_params::reset(vx)), 0.0);
  EXPECT_EQ(value(initial_params::reset(x)), 0.0);
  dvector d(1, 3);
  EXPECT_EQ(initial_params::stddev_scale(d, x), 0);
  EXPECT_EQ(initial_params::stddev_curvscale(d, x), 0);
  EXPECT_EQ(initial_params::stddev_vscale(vx, vx), 0);
}

TEST_F(InitialParams, ScalingPassesVisitActiveObjectsWithTheRunningIndex) {
  // The ids make the marks readable: 10 and 11 come from a, 20 from late, and 30 to 32 from b. The
  // unusual index range 5 to 7 of b must not affect where its marks land.
  test_vector a(1, 1, 2), late(2, 1, 1), b(3, 5, 7);
  a.allocate(1);
  late.allocate(2);
  b.allocate(0);
  dvector d = filled(1, 6, -1.0), x(1, 6);
  EXPECT_EQ(initial_params::stddev_scale(d, x), 5);
  // In phase 1 late is skipped and takes no places, so the marks of b follow those of a directly.
  // The return value 5 is the number of places used, and the sixth entry keeps its fill.
  EXPECT_EQ(values_of(d), (std::vector<double>{10, 11, 30, 31, 32, -1}));
  d = -1.0;
  EXPECT_EQ(initial_params::stddev_curvscale(d, x), 5);
  EXPECT_EQ(d(3), 1030.0);
  dvar_vector dv = nograd_assign(filled(1, 6, -1.0));
  initial_params::current_phase = 2;
  EXPECT_EQ(initial_params::stddev_vscale(dv, dv), 6);
  // In phase 2 the object takes the place its registration gives it, between the other two, and
  // the marks of b move up by one.
  EXPECT_EQ(values_of(value(dv)), (std::vector<double>{10, 11, 20, 30, 31, 32}));
}

TEST_F(InitialParams, DeviationCorrectionShowsTheMatrixBeforeAndAfter) {
  test_vector a(1, 1, 1), never(2, 1, 1), b(3, 1, 1);
  a.allocate(1);
  never.allocate(-1);
  b.allocate(1);
  dmatrix H(1, 2, 1, 2);
  H = 0.0;
  std::ostringstream before, after;
  // The expected text is made with the matrix's own output operator, so the test holds the pass to
  // printing both states without fixing the number format.
  before << H << "\n\n";
  dmatrix expected(1, 2, 1, 2);
  expected = 0.0;
  expected(1, 1) = expected(2, 2) = 100.0;
  after << expected << "\n\n";
  ::testing::internal::CaptureStdout();
  const int n = initial_params::correct_for_dev_objects(H);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), before.str() + after.str());
  // The object with the negative phase is skipped without using a place, so b corrects the second
  // diagonal element and the pass reports two places.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(H(2, 2), 100.0);
}

TEST_F(InitialParams, SharedObjectTakesItsGroupsInEveryPhase) {
  test_number plain(1);
  test_shared_vector shared(2);
  // The shared object is registered first with start phase 3, so in phase 1 its two groups still
  // come first in the flat vector even though the object itself is inactive.
  shared.allocate(3);
  plain.allocate(1);
  plain.v = 4.0;
  shared.v(1) = 1.0;
  shared.v(3) = 3.0;
  initial_params::current_phase = 1;
  // Two groups and one number make three flat entries, but only the number counts as active. Code
  // must not take the active count as a sign of which objects own entries when some are shared.
  EXPECT_EQ(initial_params::nvarcalc(), 3);
  EXPECT_EQ(initial_params::num_active_calc(), 1);
  dvector x(1, 3);
  initial_params::xinit(x);
  EXPECT_EQ(values_of(x), (std::vector<double>{1.0, 3.0, 4.0}));
  EXPECT_EQ(shared.active_flag, 0);

  dvar_vector vx = nograd_assign(make_point(1, {6.0, 7.0, 8.0}));
  initial_params::reset(vx);
  EXPECT_EQ(values_of(value(shared.v)), (std::vector<double>{6.0, 6.0, 7.0}));
  EXPECT_EQ(value(plain.v), 8.0);

  // The scaling passes and the constant reset go by the object's phase alone.
  dvector d = filled(1, 3, -1.0);
  // Only the plain number is scaled in phase 1, and its mark lands at place 1, though its flat
  // entry is at place 3. While an object is shared, scaling places and flat places need not line
  // up.
  EXPECT_EQ(initial_params::stddev_scale(d, x), 1);
  EXPECT_EQ(d(1), 10.0);
  initial_params::current_phase = 3;
  EXPECT_EQ(initial_params::num_active_calc(), 2);
  EXPECT_EQ(initial_params::nvarcalc(), 3);
  // In phase 3 this pass counts the three elements of the shared vector and not its two groups, so
  // it fills four places where the flat vector has three. The target vector has to be sized for
  // that.
  EXPECT_EQ(initial_params::stddev_scale(filled(1, 4, 0.0), x), 4);
}

TEST_F(InitialParams, RandomEffectsSwitchesAndRestoringStartPhases) {
  struct recording_param : test_param {
    explicit recording_param(std::string* log, int id) : test_param(id), log(log) {}
    std::string* log;
    void set_random_effects_active() override { *log += "a" + std::to_string(id); }
    void set_random_effects_inactive() override { *log += "i" + std::to_string(id); }
  };
  std::string log;
  recording_param first(&log, 1), never(&log, 2);
  test_number n(3);
  first.allocate(2);
  never.allocate(-1);
  n.allocate(1);
  initial_params::set_active_random_effects();
  initial_params::set_inactive_random_effects();
  // Each switch goes to all registered objects in order, including the one whose start phase is
  // negative, and one switch finishes its walk before the next begins.
  EXPECT_EQ(log, "a1a2i1i2");
  EXPECT_EQ(n.phase_start, 1);  // the base switches do nothing

  // This moves start phases so that the ordinary number is absent in phases 1 to 3. The opposite
  // call below brings back the phases given at allocation, where -1 stays -1.
  initial_params::set_active_only_random_effects();
  for (int phase = 1; phase <= 3; ++phase) {
    initial_params::current_phase = phase;
    EXPECT_EQ(initial_params::nvarcalc(), 0);
  }
  initial_params::set_inactive_only_random_effects();
  EXPECT_EQ(first.phase_start, 2);
  EXPECT_EQ(never.phase_start, -1);
  EXPECT_EQ(initial_params::nvarcalc(), 1);

  n.set_only_random_effects_active();
  // Both ways of changing a start phase are tried, through the member function and by writing the
  // field. Neither touches the saved phase, so restoring gives back 1 and 2.
  first.phase_start = 7;
  initial_params::restore_start_phase();
  EXPECT_EQ(n.phase_start, 1);
  EXPECT_EQ(first.phase_start, 2);
}

// The descriptors are handles that count their extra holders, with 0 meaning a single one. The
// record keeps the share flags twice, as working and as original set, in two separate handles, and
// the active flags once. The counts must fall back to 0 when it goes, or the flag arrays would
// stay allocated.
TEST_F(InitialParams, ShareinfoCopiesTheDescriptorsAndReleasesThem) {
  ivector groups(1, 3), phases(1, 3);
  groups.fill_seqadd(1, 1);
  phases.fill_seqadd(1, 0);
  index_type sf(groups), af(phases);
  {
    shareinfo s(sf, af);
    EXPECT_EQ(*sf.get_ncopies(), 2);  // sflags and original_sflags
    EXPECT_EQ(*af.get_ncopies(), 1);
    EXPECT_NE(s.get_shareflags(), s.get_original_shareflags());
    EXPECT_EQ(s.get_shareflags()->indexmax(), 3);
    EXPECT_EQ((*s.get_original_shareflags())(2).integer(), 2);
    EXPECT_EQ((*s.get_activeflags())(3).integer(), 1);
    EXPECT_EQ(s.get_invflags(), nullptr);
    EXPECT_EQ(s.get_maxshare(), 0);
    EXPECT_EQ(s.get_current_phase(), -1);
  }
  EXPECT_EQ(*sf.get_ncopies(), 0);
  EXPECT_EQ(*af.get_ncopies(), 0);

  // The parameter owns its record and releases it when it goes.
  {
    test_param p;
    // Ownership passes to the parameter here. The end of the block destroys the parameter, and the
    // count of 0 afterwards shows that it deleted the record.
    p.share_flags = new shareinfo(sf, af);
    EXPECT_EQ(*sf.get_ncopies(), 2);
  }
  EXPECT_EQ(*sf.get_ncopies(), 0);
}

TEST_F(InitialParams, FixedCapacityRegistrationStoresWithoutGrowing) {
  test_param a, b;
  a.allocate(1);
  b.add_to_list();
  EXPECT_EQ(initial_params::num_initial_params, 2);
  EXPECT_EQ(initial_params::varsptr[1], &b);
  // This route stores the address in the slot after the last one and raises num_initial_params,
  // but does not change the list's own size. The number of registered objects is therefore
  // num_initial_params, not size().
  EXPECT_EQ(initial_params::varsptr.size(), 1);
}

using InitialParamsDeathTest = InitialParams;

TEST_F(InitialParamsDeathTest, FixedCapacityRegistrationStopsPast250Objects) {
  std::vector<test_param> objects(251);
  for (int i = 0; i < 250; ++i) objects[i].allocate(1);
  // The 250 allocated objects fill the list's first capacity. allocate() would grow it for one
  // more, whereas add_to_list() never grows it and must stop instead of writing past the end.
  EXPECT_FATAL(objects[250].add_to_list(), 1,
               " This version of ZORVAN only supports 250 initial parameter objects\n");
}

// A list with no entries and capacity -1 is the state its destructor leaves.
void leave_list_as_destroyed() {
  initial_params::varsptr.~adlist_ptr();
  new (&initial_params::varsptr) adlist_ptr(-1);
}

TEST_F(InitialParamsDeathTest, RegistrationIntoADestroyedListStops) {
  test_param a;
  EXPECT_FATAL(
      {
        leave_list_as_destroyed();
        a.allocate(1);
      },
      1, "This can't happen in adlist_ptr\n");
  EXPECT_FATAL(
      {
        leave_list_as_destroyed();
        a.add_to_list();
      },
      1, "This can't happen in adlist_ptr\n");
}

// The base class has no sharing of its own, and these four functions stop the program instead of
// returning something usable. A class that sets share_flags must therefore override the shared
// functions, as the registry calls them for such an object in any phase.
TEST_F(InitialParamsDeathTest, BaseSharingOperationsStopWithTheirMessages) {
  test_param p;
  ivector flags(1, 2);
  flags = 1;
  dvector x(1, 2);
  dvar_vector vx(1, 2);
  dvariable pen = 0.0;
  int ii = 1;
  EXPECT_FATAL(p.setshare(index_type(flags), index_type(flags)), 1,
               " setshare not yet defined for this class \n");
  EXPECT_FATAL(p.shared_set_value_inv(x, ii), 1,
               " Error -- shared_scaled_set_value_inv not defined for this class\n");
  EXPECT_FATAL(p.shared_set_value(vx, ii, pen), 1,
               " Error -- shared_scaled_set_value_inv not defined for this class\n");
  EXPECT_FATAL(p.shared_size_count(), 1,
               " Error -- shared_size_count not defined for this class\n");
}

}  // namespace
