// The estimated-parameter objects: allocation with its defaults and the
// registration of empty objects, start values from the initial-value files
// (the binary file winning over the text file) and their failures, bounds
// that are refused, the flat-vector round trip and the gradient of
// objective plus penalty through a small model, the parameter files written
// by the objects used as start values, and the operations of the analyses.
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <quillet.hpp>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "../program/program_fixture.hpp"

namespace {

using program_test::argument_vector;
using program_test::read_file;
using program_test::write_file;

const double half_pi = 1.5707963267948966;

// A number, a bounded number, a vector scaled by 10, a matrix and a bounded
// vector, registered in that order: 1 + 1 + 3 + 4 + 2 = 11 flat entries.
struct small_model {
  param_init_number a;
  param_init_bounded_number b;
  param_init_vector v;
  param_init_matrix m;
  param_init_bounded_vector w;

  // The order of these calls, not of the members, fixes the order in the registry and with it the
  // flat positions and the layout of the initial-value files. In flat order a is 1, b is 2, v is 3
  // to 5, m is 6 to 9 and w is 10 and 11.
  void allocate() {
    a.allocate("a");
    b.allocate(-1.0, 3.0, "b");
    v.allocate(1, 3, "v");
    v.set_scalefactor(10.0);
    m.allocate(1, 2, 0, 1, "m");
    // The phase 2 given here keeps w out of the flat vector until current_phase reaches 2, so
    // tests that need all 11 entries set the phase first.
    w.allocate(1, 2, 0.0, 5.0, 2, "w");
  }

  // Values are written straight into the objects in flat order, m row by row with columns from 0.
  // No bound is tested and no scale applied, so a test may store values outside the ranges.
  void set_values(const std::vector<double>& x) {
    value(a) = x[0];
    value(b) = x[1];
    for (int i = 1; i <= 3; ++i) v.elem_value(i) = x[1 + i];
    value(m(1, 0)) = x[5], value(m(1, 1)) = x[6], value(m(2, 0)) = x[7], value(m(2, 1)) = x[8];
    w.elem_value(1) = x[9], w.elem_value(2) = x[10];
  }

  std::vector<double> values() const {
    return {value(a),       value(b),       v.elem_value(1), v.elem_value(2), v.elem_value(3), value(m(1, 0)),
            value(m(1, 1)), value(m(2, 0)), value(m(2, 1)),  w.elem_value(1), w.elem_value(2)};
  }

  dvariable objective() {
    // All 11 parameters enter, mostly in products, so a value that lands in the wrong slot changes
    // the gradient as well as the sum.
    dvariable f = a * a + b * v(1) + v(2) * v(3) + m(1, 0) * m(2, 1) - m(1, 1) + m(2, 0) * a + w(1) * w(2);
    return f;
  }
};

// The bounded entries lie strictly inside their ranges, 2.2 in (-1, 3) and 1.0 and 4.5 in (0, 5),
// so they can pass through the transforms and come back unchanged.
const std::vector<double> model_values = {1.5, 2.2, 0.5, -1.0, 2.0, 1.0, 2.0, 3.0, 4.0, 1.0, 4.5};

void expect_values(const std::vector<double>& got, const std::vector<double>& expected, double tol) {
  // A failed size check leaves this helper before the loop, which would otherwise index past the
  // end of the shorter vector.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], tol) << "entry " << i;
}

// Each test starts from an empty registry at its starting settings, in a
// directory of its own, with an engine and no initial-value file open.
class ParamObjects : public program_test::in_fresh_directory {
 protected:
  void SetUp() override {
    in_fresh_directory::SetUp();
    // The registry, the phase settings and the file pointers are static and outlive a test, so
    // each is put back here before the new engine is made.
    reset_registry();
    initial_params::max_number_phases = 1;
    initial_params::current_phase = 1;
    initial_params::mc_phase = 0;
    initial_params::straight_through_flag = 0;
    gradient_structure::Hybrid_bounded_flag = 0;
    ad_comm::global_parfile = nullptr;
    ad_comm::global_bparfile = nullptr;
    ad_comm::global_savefile = nullptr;
    ad_comm::global_bsavefile = nullptr;
    write_file("model.dat", "");
    gs = std::make_unique<gradient_structure>();
  }
  void TearDown() override {
    // The registered objects are locals of the test and are already gone by now. Setting the count
    // to zero keeps later code from following pointers to them.
    initial_params::num_initial_params = 0;
    initial_params::mc_phase = 0;
    in_fresh_directory::TearDown();
  }

  static void reset_registry() {
    program_test::reset_model_registries();
  }

  // Allocates a fresh model the way the model program does: the command
  // line opens the initial-value files, then the objects read from them.
  // The command line is forgotten again, since its words go with it.
  std::unique_ptr<small_model> allocate_from_files(std::vector<std::string> words = {"model"}) {
    // The registry keeps the addresses of the parameters, so the model lives on the heap.
    // Returning the pointer leaves those addresses valid, whereas moving a model by value would
    // not.
    auto model = std::make_unique<small_model>();
    {
      argument_vector av(std::move(words));
      ad_comm comm(av.argc(), av.argv());
      model->allocate();
    }
    ad_comm::argc = 0;
    ad_comm::argv = nullptr;
    return model;
  }

  // As a member of the fixture the engine outlives the test body, and so also the parameters and
  // variables declared in it.
  std::unique_ptr<gradient_structure> gs;
};

using ParamObjectsDeathTest = ParamObjects;

// The result is the doubles' bytes in the machine's own order with no header or separators, so 11
// values make 88 bytes.
std::string binary_of(const std::vector<double>& x) {
  return std::string(reinterpret_cast<const char*>(x.data()), x.size() * sizeof(double));
}

TEST_F(ParamObjects, AllocationWithoutFilesGivesTheDefaults) {
  param_init_number a, a2;
  param_init_bounded_number b, b_edge, b_inside;
  param_init_bounded_vector w, w_inside;
  a.allocate("a");
  // A start value has to be given before allocate, which is the call that puts it, or the default,
  // into the object.
  a2.set_initial_value(2.5);
  a2.allocate(3, "a2");
  // With neither a file nor a start value a bounded number begins at its midpoint, (0 + 10) / 2 =
  // 5. An unbounded one begins at 0.
  b.allocate(0.0, 10.0, "b");
  // The test of a given start value is strict: the bound itself is refused.
  b_edge.set_initial_value(10.0);
  b_edge.allocate(0.0, 10.0, "b_edge");
  b_inside.set_initial_value(3.0);
  b_inside.allocate(0.0, 10.0, 0, "b_inside");
  w.allocate(1, 3, 2.0, 4.0, "w");
  w_inside.set_initial_value(2.5);
  w_inside.allocate(1, 2, 2.0, 4.0, "w_inside");

  EXPECT_EQ(value(a), 0.0);
  EXPECT_EQ(value(a2), 2.5);
  EXPECT_EQ(value(b), 5.0);
  EXPECT_EQ(value(b_edge), 5.0);
  EXPECT_EQ(value(b_inside), 3.0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(w.elem_value(i), 3.0);
  EXPECT_EQ(w.get_initial_value(), 3.0);
  EXPECT_EQ(w_inside.elem_value(2), 2.5);

  EXPECT_EQ(initial_params::num_initial_params, 7);
  // The table counts from 0 in allocation order, so the second object allocated is at index 1.
  EXPECT_EQ(initial_params::varsptr[1], &a2);
  EXPECT_EQ(a.phase_start, 1);
  EXPECT_EQ(a2.phase_save, 3);
  EXPECT_EQ(b_inside.phase_start, 0);
  // The largest phase asked for here is the 3 of a2, and allocating it raised the number of phases
  // from 1.
  EXPECT_EQ(initial_params::max_number_phases, 3);
  EXPECT_STREQ(b.label(), "b");
  EXPECT_STREQ(w.label(), "w");
  EXPECT_EQ(b.get_minb(), 0.0);
  EXPECT_EQ(w.get_maxb(), 4.0);
}

TEST_F(ParamObjects, EmptyObjectsAreRegisteredButNeverEstimated) {
  param_init_vector v;
  param_init_bounded_vector w;
  param_init_matrix m;
  v.allocate(3, 2, 4, "v");
  w.allocate(1, 0, 0.0, 1.0, 5, "w");
  m.allocate(2, 1, 1, 3, 6, "m");
  EXPECT_EQ(initial_params::num_initial_params, 3);
  for (initial_params* p : {static_cast<initial_params*>(&v), static_cast<initial_params*>(&w),
                            static_cast<initial_params*>(&m)}) {
    // The phases 4, 5 and 6 asked for above are replaced by -1. This also keeps empty objects from
    // raising the number of phases, checked below.
    EXPECT_EQ(p->phase_start, -1);
    EXPECT_EQ(p->size_count(), 0);
  }
  EXPECT_EQ(initial_params::max_number_phases, 1);
  EXPECT_EQ(initial_params::nvarcalc(), 0);

  // They take nothing from a file and write nothing to the parameter files.
  write_file("model.pin", "");
  auto* text = new std::ofstream("empty.par");
  ad_comm::global_savefile = text;
  v.save_value();
  w.save_value();
  m.save_value();
  // Deleting the stream closes the file so that it can be read back, and the global pointer is
  // cleared next because it would otherwise dangle.
  delete text;
  ad_comm::global_savefile = nullptr;
  EXPECT_EQ(read_file("empty.par"), "");
}

TEST_F(ParamObjects, XinitThenResetRestoresEveryValue) {
  small_model model;
  model.allocate();
  model.set_values(model_values);
  initial_params::current_phase = 2;
  const int n = initial_params::nvarcalc();
  ASSERT_EQ(n, 11);
  dvector x(1, n);
  initial_params::xinit(x);
  // The scaled vector holds ten times its values.
  EXPECT_DOUBLE_EQ(x(3), 5.0);
  EXPECT_DOUBLE_EQ(x(5), 20.0);
  EXPECT_DOUBLE_EQ(x(6), 1.0);
  EXPECT_NEAR(x(2), boundpin(2.2, -1.0, 3.0), 1e-15);

  // Other values are stored first, so that the final comparison can succeed only if reset really
  // writes each parameter.
  model.set_values(std::vector<double>(11, 0.25));
  dvar_vector xv(x);
  initial_params::reset(xv);
  expect_values(model.values(), model_values, 1e-12);
}

TEST_F(ParamObjects, ObjectsLateInThePhasesStayOutOfTheFlatVector) {
  small_model model;
  model.allocate();
  // The model starts in phase 1, where the two elements of w are not yet counted: 11 - 2 = 9.
  EXPECT_EQ(initial_params::nvarcalc(), 9);
  initial_params::current_phase = 2;
  EXPECT_EQ(initial_params::nvarcalc(), 11);
}

TEST_F(ParamObjects, GradientOfObjectivePlusPenaltyMatchesDifferences) {
  small_model model;
  model.allocate();
  model.set_values(model_values);
  initial_params::current_phase = 2;
  dvector x(1, initial_params::nvarcalc());
  initial_params::xinit(x);
  // The penalty is weighted up so that its own derivative shows in the check.
  auto f = [&](const dvar_vector& y) {
    // The reset must come before the objective, because it moves the flat vector y into the
    // parameters that the objective reads. Reversed, the objective would use the values left by
    // the evaluation before.
    dvariable pen = initial_params::reset(y);
    dvariable obj = model.objective();
    dvariable total = obj + 1e4 * pen;
    return total;
  };
  expect_gradient_agrees("objective plus penalty", f, x, {}, 1e-6);
}

TEST_F(ParamObjects, StartValuesComeFromTheTextInitialValueFile) {
  write_file("model.pin", "# a\n1.25\n# b\n0.5\n# v\n 1 2 3\n# m\n 4 5\n 6 7\n# w\n 2.5 3.5\n");
  auto model = allocate_from_files();
  expect_values(model->values(), {1.25, 0.5, 1, 2, 3, 4, 5, 6, 7, 2.5, 3.5}, 0.0);
}

TEST_F(ParamObjects, BinaryInitialValueFileWinsOverTheTextOne) {
  const std::vector<double> from_binary = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.1, 1.3};
  // The text file is complete and valid, so nothing but precedence keeps its nines out, and a
  // single 9 in the result would show a mixed read.
  write_file("model.pin", "9 9 9 9 9 9 9 9 9 9 9\n");
  write_file("model.bin", binary_of(from_binary));
  auto model = allocate_from_files();
  expect_values(model->values(), from_binary, 0.0);
}

TEST_F(ParamObjects, ValuesOutsideTheBoundsAreMovedInsideWhenTheFlatVectorIsFilled) {
  write_file("model.pin", "0 7 0 0 0 0 0 0 0 -1 6\n");
  auto model = allocate_from_files();
  // Reading does not test the bounds: b holds the 7 from the file although its upper bound is 3.
  // The correction comes only when xinit fills the flat vector.
  EXPECT_EQ(value(model->b), 7.0);
  ad_printf = nullptr;
  initial_params::current_phase = 2;
  dvector x(1, 11);
  initial_params::xinit(x);
  dvar_vector xv(x);
  initial_params::reset(xv);
  // An outside value ends 0.001 inside the bound it crossed, so 7 becomes 3 - 0.001. The distance
  // is the same for b with range 4 and w with range 5.
  EXPECT_NEAR(value(model->b), 2.999, 1e-12);
  EXPECT_NEAR(model->w.elem_value(1), 0.001, 1e-12);
  EXPECT_NEAR(model->w.elem_value(2), 4.999, 1e-12);
}

void allocate_model_from(const std::vector<std::string>& words) {
  // The model is declared outside the inner block, so it is still alive when the command line
  // object and its words are destroyed.
  small_model model;
  {
    argument_vector av(words);
    ad_comm comm(av.argc(), av.argv());
    model.allocate();
  }
  ad_comm::argc = 0;
  ad_comm::argv = nullptr;
}

TEST_F(ParamObjectsDeathTest, ShortInitialValueFilesEndTheRun) {
  // Two numbers serve a and b, and the read then fails at the first element of v.
  write_file("model.pin", "# only two numbers\n1.0 2.0\n");
  EXPECT_FATAL(allocate_model_from({"model"}), 1, "error reading parameters from file model.pin\n");
  // This file has enough words, but the fourth is not a number, so reading stops at v(2).
  write_file("model.pin", "1 2 3 x 5 6 7 8 9 10 11\n");
  EXPECT_FATAL(allocate_model_from({"model"}), 1, "error reading parameters from file model.pin\n");
  // Three doubles are too few for 11 parameters. The text file is still present, but the binary
  // one wins and its own message is expected.
  write_file("model.bin", binary_of({1.0, 2.0, 3.0}));
  EXPECT_FATAL(allocate_model_from({"model"}), 1, "error reading parameters from binary file \n");
}

TEST_F(ParamObjectsDeathTest, BoundsThatLeaveNoRangeAreRefused) {
  // Reversed bounds on a bounded number have a message that shows both values. Equal bounds, in
  // the next case, get the general message with the name, and the vector gives that one in both
  // cases.
  EXPECT_FATAL(
      {
        param_init_bounded_number b;
        b.allocate(2.0, 1.0, "b");
      },
      1, "Error allocating init_bounded_number \n minb = 2 maxb = 1\n");
  EXPECT_FATAL(
      {
        param_init_bounded_number b;
        b.allocate(1.0, 1.0, "b");
      },
      1, "Error allocating bounded parameter b");
  EXPECT_FATAL(
      {
        param_init_bounded_vector w;
        w.allocate(1, 2, 3.0, 3.0, "w");
      },
      1, "Error allocating bounded parameter w");
  EXPECT_FATAL(
      {
        param_init_bounded_vector w;
        w.allocate(1, 2, 4.0, 1.0, "w");
      },
      1, "Error allocating bounded parameter w");
}

TEST_F(ParamObjects, ScaledNumberWritesTenTimesItsValueAndReadsItBack) {
  param_init_number a;
  a.allocate("a");
  a.set_scalefactor(10.0);
  a = 0.75;
  dvector x(1, 1);
  int ii = 1;
  a.set_value_inv(x, ii);
  EXPECT_EQ(ii, 2);
  EXPECT_DOUBLE_EQ(x(1), 7.5);
  // The value is cleared so that the 0.75 checked below can only come from x(1) = 7.5 divided by
  // the scale factor 10.
  a = 0.0;
  dvar_vector xv(x);
  dvariable pen = 0.0;
  ii = 1;
  a.set_value(xv, ii, pen);
  EXPECT_DOUBLE_EQ(value(a), 0.75);
}

// The objects' own blocks of the parameter files, used unchanged as the
// initial-value files of a second model: the text file to the precision
// written, the binary file bit for bit.
TEST_F(ParamObjects, ParameterFilesOfOneModelStartTheNext) {
  small_model model;
  model.allocate();
  // Thirds, sevenths and ninths have no finite decimal form, so the text file must round them.
  // That is why its comparison has a tolerance of 1e-11 while the binary one is exact.
  const std::vector<double> saved = {1.0 / 3.0, 2.0 / 7.0, 0.1, -1.5,      2.0, 1.0,
                                     2.0,       3.0,       4.0, 1.0 / 9.0, 4.5};
  model.set_values(saved);

  auto* text = new std::ofstream("model.par");
  // Without showpoint trailing zeros would be dropped, and 1 would not be written as the
  // 1.00000000000 expected below.
  text->setf(std::ios::showpoint);
  ad_comm::global_savefile = text;
  auto* binary = new uostream("model.bar");
  ad_comm::global_bsavefile = binary;
  for (int i = 0; i < initial_params::num_initial_params; ++i) {
    initial_params::varsptr[i]->save_value();
    initial_params::varsptr[i]->bsave_value();
  }
  delete text;
  delete binary;
  ad_comm::global_savefile = nullptr;
  ad_comm::global_bsavefile = nullptr;

  const std::string par = read_file("model.par");
  // The 22 characters are the label line (5), the number with 12 significant digits and its line
  // end (15) and the start of the next label (2).
  EXPECT_EQ(par.substr(0, 22), "# a:\n0.333333333333\n# ");
  // The file holds the model's own values: v(1) appears as 0.1, not as the 1.0 that its scale
  // factor of 10 gives in the flat vector.
  EXPECT_NE(par.find("# v:\n 0.100000000000 -1.50000000000 2.00000000000\n"), std::string::npos) << par;
  EXPECT_NE(par.find("# m:\n 1.00000000000 2.00000000000\n 3.00000000000 4.00000000000\n# w:"),
            std::string::npos)
      << par;
  EXPECT_EQ(read_file("model.bar"), binary_of(saved));

  // The first model is still in scope and registered. Without this reset the next one would be
  // appended after it instead of starting at index 0.
  reset_registry();
  auto from_text = allocate_from_files({"model", "-ainp", "model.par"});
  expect_values(from_text->values(), saved, 1e-11);
  reset_registry();
  auto from_binary = allocate_from_files({"model", "-binp", "model.bar"});
  expect_values(from_binary->values(), saved, 0.0);
}

TEST_F(ParamObjects, TextStreamOfAllValuesRestoresThem) {
  small_model model;
  model.allocate();
  model.set_values(model_values);
  {
    // The inner block ends the life of the stream, so that its buffer is written out before the
    // file is opened for reading.
    std::ofstream out("values.txt");
    for (int i = 0; i < initial_params::num_initial_params; ++i)
      initial_params::varsptr[i]->save_value(out, 10);
  }
  model.set_values(std::vector<double>(11, 0.0));
  std::ifstream in("values.txt");
  for (int i = 0; i < initial_params::num_initial_params; ++i) initial_params::varsptr[i]->restore_value(in);
  expect_values(model.values(), model_values, 1e-9);
}

TEST_F(ParamObjects, CopyAndRestoreThroughAPlainVector) {
  small_model model;
  model.allocate();
  model.set_values(model_values);
  dvector y(1, 11);
  int ii = 1;
  for (int i = 0; i < initial_params::num_initial_params; ++i) {
    // This copy takes the values as they stand, without scale or bounding transform, so y(3) is
    // 0.5 where xinit would give 5. Each object advances ii by its own size, from 1 to 12 in all.
    initial_params::varsptr[i]->copy_value_to_vector(y, ii);
  }
  EXPECT_EQ(ii, 12);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(y(i), model_values[i - 1]) << i;
  // The -3 lies below the bounds of b and w, yet the direct write accepts it, and the restore must
  // replace it in every entry.
  model.set_values(std::vector<double>(11, -3.0));
  ii = 1;
  for (int i = 0; i < initial_params::num_initial_params; ++i) {
    initial_params::varsptr[i]->restore_value_from_vector(y, ii);
  }
  expect_values(model.values(), model_values, 0.0);

  // Random steps add to the values without recording.
  dvector d(1, 11);
  d = 0.5;
  ii = 1;
  for (int i = 0; i < initial_params::num_initial_params; ++i) initial_params::varsptr[i]->add_value(d, ii);
  EXPECT_EQ(ii, 12);
  std::vector<double> moved = model_values;
  for (double& v : moved) v += 0.5;
  expect_values(model.values(), moved, 1e-15);
}

TEST_F(ParamObjects, DerivativesOfTheTransformsForTheAnalyses) {
  small_model model;
  model.allocate();
  model.set_values(model_values);
  initial_params::current_phase = 2;
  dvector x(1, 11);
  initial_params::xinit(x);

  dvector d(1, 11);
  EXPECT_EQ(initial_params::stddev_scale(d, x), 11);
  double unused = 0.0;
  EXPECT_EQ(d(1), 1.0);
  EXPECT_DOUBLE_EQ(d(2), ndfboundp(x(2), -1.0, 3.0, unused));
  // The flat entry is ten times the value, so the value changes by 1/10 for each unit of the flat
  // entry.
  EXPECT_DOUBLE_EQ(d(3), 0.1);
  EXPECT_EQ(d(9), 1.0);
  EXPECT_DOUBLE_EQ(d(11), ndfboundp(x(11), 0.0, 5.0, unused));

  EXPECT_EQ(initial_params::stddev_curvscale(d, x), 11);
  // An unbounded parameter is a straight copy of its flat entry, so its slope is 1 and its second
  // derivative is 0.
  EXPECT_EQ(d(1), 0.0);
  EXPECT_DOUBLE_EQ(d(10), nd2fboundp(x(10), 0.0, 5.0, unused));

  dvar_vector dv(1, 11), xv(x);
  EXPECT_EQ(initial_params::stddev_vscale(dv, xv), 11);
  EXPECT_EQ(dv.elem_value(4), 1.0);
  EXPECT_DOUBLE_EQ(dv.elem_value(2), value(dfboundp(xv(2), -1.0, 3.0)));

  // A bounded number on (0, 2) at flat value 0.
  param_init_bounded_number c;
  c.allocate(0.0, 2.0, "c");
  dvector dc(1, 1), xc(1, 1);
  xc(1) = 0.0;
  int ii = 1;
  c.sd_scale(dc, xc, ii);
  // At flat value 0 the cosine in the sine map's slope is 1, leaving the range 2 times 0.5 times
  // half pi, about 1.571.
  EXPECT_DOUBLE_EQ(dc(1), 2.0 * 0.499999999999999 * half_pi);
  ii = 1;
  c.hess_scale(dc, xc, ii);
  model.v.hess_scale(dc, xc, ii);
  // Neither hess_scale call advances the index, for the bounded number or for the scaled vector,
  // unlike sd_scale above.
  EXPECT_EQ(ii, 1);
}

TEST_F(ParamObjects, SimulationBoundsAreTheStepsThatKeepValuesInside) {
  small_model model;
  model.allocate();
  model.set_values(model_values);
  // Row 1 holds the largest step down and row 2 the largest step up, with one column for each flat
  // entry.
  dmatrix bounds(1, 2, 1, 11);
  int ii = 1;
  for (int i = 0; i < initial_params::num_initial_params; ++i) {
    initial_params::varsptr[i]->set_simulation_bounds(bounds, ii);
  }
  EXPECT_EQ(ii, 12);
  EXPECT_EQ(bounds(1, 1), -1e90);
  EXPECT_EQ(bounds(2, 9), 1e90);
  // The limits are relative to the current value: b = 2.2 on (-1, 3) may move by -3.2 to 0.8.
  // Parameters without bounds get -1e90 and 1e90 instead.
  EXPECT_DOUBLE_EQ(bounds(1, 2), -1.0 - 2.2);
  EXPECT_DOUBLE_EQ(bounds(2, 2), 3.0 - 2.2);
  EXPECT_DOUBLE_EQ(bounds(1, 11), -4.5);
  EXPECT_DOUBLE_EQ(bounds(2, 11), 0.5);
}

TEST_F(ParamObjects, SamplingPhaseMovesTheBoundedVectorThroughTheArctangentMap) {
  param_init_bounded_vector w;
  w.allocate(1, 2, 2.0, 4.0, "w");
  w.elem_value(1) = 3.0, w.elem_value(2) = 3.9;
  // A nonzero mc_phase makes the same two calls use the arctangent map in place of the sine one,
  // so it must be set before set_value_inv and stay set until set_value has run.
  initial_params::mc_phase = 1;
  dvector x(1, 2);
  int ii = 1;
  w.set_value_inv(x, ii);
  EXPECT_NEAR(x(1), 0.0, 1e-15);
  // The value 3.9 lies at 0.95 of the range from 2 to 4, so the flat value is tan(0.45 pi), about
  // 6.31.
  EXPECT_NEAR(x(2), std::tan((1.9 / 2.0 - 0.5) * 3.1415927), 1e-12);
  w.elem_value(1) = 0.0, w.elem_value(2) = 0.0;
  dvar_vector xv(x);
  dvariable pen = 0.0;
  ii = 1;
  w.set_value(xv, ii, pen);
  EXPECT_NEAR(w.elem_value(1), 3.0, 1e-12);
  EXPECT_NEAR(w.elem_value(2), 3.9, 1e-7);
  EXPECT_EQ(value(pen), 0.0);

  // The slope of the map at 0 is about (fmax - fmin)/pi.
  double unused = 0.0;
  EXPECT_NEAR(ndfboundp_mc(0.0, 0.0, 1.0, unused), 0.31830988148145367, 1e-9);
}

TEST_F(ParamObjects, JacobianOfTheBoundedVectorFromItsFlatValues) {
  param_init_bounded_vector w;
  w.allocate(1, 2, 0.0, 1.0, "w");
  w.elem_value(1) = 0.5, w.elem_value(2) = 0.8;
  dvector y(1, 2), g(1, 2);
  int ii = 1;
  w.get_jacobian(y, g, ii);
  EXPECT_EQ(ii, 3);
  // This is slightly less than half pi, so the tangent stays finite even at u = 1, where it is
  // about 7.5e5.
  const double c = 1.570795;
  for (int i = 1; i <= 2; ++i) {
    const double u = boundpin(w.elem_value(i), 0.0, 1.0);
    EXPECT_NEAR(y(i), std::tan(c * u), 1e-12);
    // This is the slope of u with respect to y, from u = atan(y) / c. For the value 0.5 both u and
    // y are 0 and g is about 0.637. For 0.8, y is about 0.75 and g about 0.407.
    EXPECT_NEAR(g(i), 1.0 / ((y(i) * y(i) + 1.0) * c), 1e-12);
  }
  EXPECT_EQ(w.elem_value(2), 0.8);
}

TEST_F(ParamObjects, FailedElementReadsAreReportedOneByOne) {
  // Only the first of the three elements can be read: the x stops the second, which must be
  // reported by its index and the vector's name.
  write_file("values.txt", "1 x\n");
  param_init_vector v;
  v.allocate(1, 3, "v");
  cifstream in("values.txt", static_cast<int>(std::ios::in), '#');
  ::testing::internal::CaptureStderr();
  in >> v;
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(v.elem_value(1), 1.0);
  EXPECT_NE(err.find("Error reading element 2 of the vector v\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("element 1 "), std::string::npos) << err;
}

TEST_F(ParamObjectsDeathTest, SharedVectorWithFlagsOfAnotherDimensionStops) {
  param_init_vector v;
  v.allocate(1, 3, "v");
  ivector sf(1, 3), af(1, 3);
  sf = 1;
  af = 1;
  v.share_flags = new shareinfo(index_type(sf), index_type(af));
  // The accessor returns a reference, so the assignment changes the stored dimension. A vector
  // needs flags of dimension 1, and 2 must end the run.
  v.share_flags->get_dimension() = 2;
  dvector x(1, 3);
  int ii = 1;
  EXPECT_FATAL(v.set_value_inv(x, ii), 1, "grouping flags dimension error\n");
  v.share_flags->get_dimension() = 1;
  v.set_value_inv(x, ii);
  // With the dimension put right the call returns, and in this setup it leaves the flat index
  // where it was.
  EXPECT_EQ(ii, 1);
}

}  // namespace
