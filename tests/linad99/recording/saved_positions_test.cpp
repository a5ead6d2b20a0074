// Positions, values and adjoints saved on the derivative-information stack:
// every save comes back from its restore (with a buffer large enough and with
// one so small that the items cross spilled blocks), the adjoint transfers
// zero, keep, add or store as named, the refusals end the run, the markers are
// checked in the safe build only, and nothing is kept while recording is off.
#include <fvar.hpp>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

// Drives the derivative-information stack, whose state is the engine's shared `fp`: an offset into
// the current block plus the position of the file that takes spilled blocks. Saves push raw bytes
// and restores pop them, so restores must run in exactly the reverse order and with the same
// types, and a balanced test ends with both the offset and the file position at zero. Adjoint
// transfers work differently: they take a position, which holds bounds and a cell address, and
// read or write the variable's cells directly. An engine must exist before anything is saved,
// because the probes read its `fp`.
constexpr std::size_t position_bytes = 2 * sizeof(int) + sizeof(void*);

// A seek of zero bytes from the current place only reports the position, so probing leaves the
// spill file undisturbed.
long file_position() { return static_cast<long>(::lseek(gradient_structure::fp->file_ptr, 0, SEEK_CUR)); }
unsigned int stack_top() { return gradient_structure::fp->offset; }

// Runs its tests once per buffer size, with the size as the test parameter.
class SavedRoundTrips : public ::testing::TestWithParam<long> {
 protected:
  void SetUp() override {
    // The size has to be set before the engine is constructed, which is why the engine is a
    // pointer filled here and not a plain member.
    gradient_structure::set_CMPDIF_BUFFER_SIZE(GetParam());
    engine = std::make_unique<gradient_structure>();
  }
  // The threshold merely separates the two sizes instantiated below: 40 spills, 1400000 does not.
  bool spills() const { return GetParam() < 1000; }
  std::unique_ptr<gradient_structure> engine;
};

TEST_P(SavedRoundTrips, ScalarsComeBackInReverseOrder) {
  dvariable x = 2.5;
  int target = 0;
  save_int_value(-17);
  save_double_value(0.125);
  save_prevariable_value(x);
  save_prevariable_position(x);
  save_ad_pointer(&target);
  save_int_value(9);
  if (spills()) {
    EXPECT_GT(file_position(), 0);
  }
  // The last item pushed is the first popped, so 9 comes back before -17. A restore of the wrong
  // width here would shift all the later ones.
  EXPECT_EQ(restore_int_value(), 9);
  EXPECT_EQ(restore_ad_pointer(), static_cast<void*>(&target));
  prevariable_position p = restore_prevariable_position();
  EXPECT_EQ(p.v, x.get_v());
  EXPECT_EQ(p.xval(), 2.5);
  EXPECT_EQ(restore_prevariable_value(), 2.5);
  EXPECT_EQ(restore_double_value(), 0.125);
  EXPECT_EQ(restore_int_value(), -17);
  // Both checks are needed: the offset covers the current block only, so the file position must
  // also be back at its start to show that no spilled block remains.
  EXPECT_EQ(stack_top(), 0u);
  EXPECT_EQ(file_position(), 0);
}

// The three vectors start at -1, 0 and 3, so a restore that assumed a lower bound of 1 would fail.
// The ten doubles of w take 80 bytes and cannot fit in the 40-byte buffer.
TEST_P(SavedRoundTrips, VectorValuesAndPositionsComeBackOverTheirRanges) {
  dvector d = make_point(3, {1, 2, 3});
  ivector iv(-1, 1);
  iv(-1) = 7;
  iv(0) = -8;
  iv(1) = 9;
  dvar_vector w(0, 9);
  for (int i = 0; i <= 9; ++i) w.elem_value(i) = 0.5 * i;

  // Values go down before their position, so the position pops first and supplies the bounds that
  // the value restore needs to know how much to read.
  save_dvar_vector_value(w);
  save_dvar_vector_position(w);
  save_dvector_value(d);
  save_dvector_position(d);
  save_ivector_value(iv);
  save_ivector_position(iv);
  if (spills()) {
    EXPECT_GT(file_position(), 0) << "the items crossed into spilled blocks";
  }

  const ivector_position ip = restore_ivector_position();
  EXPECT_EQ(ip.indexmin(), -1);
  EXPECT_EQ(ip.indexmax(), 1);
  const ivector iv2 = restore_ivector_value(ip);
  EXPECT_EQ(iv2(-1), 7);
  EXPECT_EQ(iv2(0), -8);
  EXPECT_EQ(iv2(1), 9);

  const dvector_position dp = restore_dvector_position();
  const dvector d2 = restore_dvector_value(dp);
  EXPECT_EQ(d2.indexmin(), 3);
  EXPECT_EQ(d2.indexmax(), 5);
  // The point starts at index 3 with 1, so element i holds i - 2; for example d2(5) is 3.
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(d2(i), i - 2.0);

  const dvar_vector_position wp = restore_dvar_vector_position();
  // The position carries the address of the original cells, which is how a later adjoint transfer
  // can find them; the restored values are a separate dvector.
  EXPECT_EQ(wp.va, w.get_va());
  const dvector w2 = restore_dvar_vector_value(wp);
  EXPECT_EQ(w2.indexmin(), 0);
  EXPECT_EQ(w2.indexmax(), 9);
  for (int i = 0; i <= 9; ++i) EXPECT_EQ(w2(i), 0.5 * i);

  EXPECT_EQ(stack_top(), 0u);
  EXPECT_EQ(file_position(), 0);
}

TEST_P(SavedRoundTrips, PairedValueAndPositionHelpersMirrorEachOther) {
  dvar_vector w(2, 4);
  for (int i = 2; i <= 4; ++i) w.elem_value(i) = i * i;
  const dvector d = make_point(-2, {4, 5});
  save_dvar_vector_value_and_position(w);
  save_dvector_value_and_position(d);
  const dvector d2 = restore_dvector_value_and_position();
  EXPECT_EQ(d2.indexmin(), -2);
  EXPECT_EQ(d2(-1), 5.0);
  dvar_vector_position p;
  // The values are the return value, while p is filled with the saved position for use in adjoint
  // transfers.
  const dvector w2 = restore_dvar_vector_value_and_position(p);
  EXPECT_EQ(p.va, w.get_va());
  EXPECT_EQ(w2(4), 16.0);
  save_dvar_vector_value_and_position(w);
  // The position is on top after a paired save, so it can be popped by itself; the drop then uses
  // its bounds to discard the three values, leaving the stack empty.
  drop_dvar_vector_value(restore_dvar_vector_position());
  EXPECT_EQ(stack_top(), 0u);
  EXPECT_EQ(file_position(), 0);
}

INSTANTIATE_TEST_SUITE_P(Buffers, SavedRoundTrips, ::testing::Values(1400000L, 40L));

// Each test starts with 10, 20 and 30 in the cells of w. The same cell serves as value and
// adjoint, so elem_value both plants adjoints and inspects them.
class SavedAdjoints : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 3; ++i) w.elem_value(i) = 10.0 * i;
  }
  // Declared before w because members are constructed in order and destroyed in reverse, which
  // keeps the engine alive for as long as w exists.
  gradient_structure engine;
  dvar_vector w{1, 3};
};

TEST_F(SavedAdjoints, RestoringDerivativesZeroesTheCellsUnlessNozero) {
  const dvar_vector_position p(w);
  // The two nozero reads must come first: the plain restore clears the cells as it reads, so its
  // second call finds 0 where the first found 10, 20 and 30.
  const dvector kept = restore_dvar_vector_der_nozero(p);
  const dvector again = restore_dvar_vector_der_nozero(p);
  const dvector first = restore_dvar_vector_derivatives(p);
  const dvector second = restore_dvar_vector_derivatives(p);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(kept(i), 10.0 * i);
    EXPECT_EQ(again(i), 10.0 * i);
    EXPECT_EQ(first(i), 10.0 * i);
    EXPECT_EQ(second(i), 0.0);
  }
  EXPECT_EQ(stack_top(), 0u) << "adjoint transfers touch cells, not the stack";
}

TEST_F(SavedAdjoints, SavingDerivativesAddsOrStores) {
  const dvar_vector_position p(w);
  save_dvector_derivatives(make_point(1, {1, 1, 1}), p);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(w.elem_value(i), 10.0 * i + 1);
  // Storing zeros tells the two forms apart: adding them would leave 11, 21 and 31 from the step
  // before, while storing leaves 0.
  save_dvector_derivatives_na(make_point(1, {0, 0, 0}), p);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(w.elem_value(i), 0.0);
  zero_dvar_vector_derivatives(p);
}

TEST_F(SavedAdjoints, ScalarDerivativesAreTakenOnceAndAdded) {
  dvariable x = 3.0;
  save_double_derivative(0.5, prevariable_position(x));
  EXPECT_EQ(value(x), 3.5);
  // The restore without an argument pops its position from the stack, so one is pushed first. The
  // overload taking a position needs no push, and it reads 0 because the first restore cleared the
  // cell.
  save_prevariable_position(x);
  EXPECT_EQ(restore_prevariable_derivative(), 3.5);
  EXPECT_EQ(value(x), 0.0);
  EXPECT_EQ(restore_prevariable_derivative(prevariable_position(x)), 0.0);
  EXPECT_EQ(stack_top(), 0u);
}

TEST_F(SavedAdjoints, PositionIndexGivesTheCellAndRefusesOutsideItsRange) {
  dvar_vector_position p(w);
  // The address in va is offset so that index i lies at va + i whatever the lower bound. Indices 0
  // and 4 are the nearest ones outside 1 to 3.
  EXPECT_EQ(&p(2), w.get_va() + 2);
  const char* text =
      "Error -- Index out of bounds in\ndouble_and_int& dvar_vector_position::operator () (BOR_CONST int& i)\n";
  EXPECT_FATAL(p(0), 1, text);
  EXPECT_FATAL(p(4), 1, text);
}

TEST_F(SavedAdjoints, TransfersWithOtherBoundsEndTheRunBeforeTouchingCells) {
  const dvar_vector_position p(w);
  // Bounds 0 to 3 are wider than the position's 1 to 3, and the 2 to 3 used further down are
  // narrower; both must be refused.
  const dvector wider = make_point(0, {1, 1, 1, 1});
  EXPECT_FATAL(save_dvector_derivatives(wider, p), 1,
               "Incompatible array sizes in void dvector::save_dvector_derivatives(BOR_CONST "
               "dvar_vector_position& pos)\n");
  EXPECT_FATAL(save_dvector_derivatives_na(make_point(2, {1, 1}), p), 1,
               "Incompatible array sizes in void dvector::save_dvector_derivatives_na(BOR_CONST "
               "dvar_vector_position& pos)\n");
  // Even under an exit hook that returns, no cell inside or beside the
  // position changes.
  auto transfer_under_returning_hook = [&] {
    ad_exit = [](int) {};
    dvar_vector wide(0, 4);
    for (int i = 0; i <= 4; ++i) wide.elem_value(i) = 1.0;
    // The position covers cells 1 to 3 of a 0 to 4 vector, so cells 0 and 4 act as guards that
    // would turn from 1 to 5 if the source's own bounds were used for writing.
    const dvar_vector_position inner(wide(1, 3));
    save_dvector_derivatives(make_point(0, {5, 5, 5, 5, 5}), inner);
    save_dvector_derivatives_na(make_point(0, {5, 5, 5, 5, 5}), inner);
    bool untouched = true;
    for (int i = 0; i <= 4; ++i) untouched = untouched && wide.elem_value(i) == 1.0;
    // The exit code carries the result out of the child process: 3 when all five cells still hold
    // 1, 4 otherwise.
    std::exit(untouched ? 3 : 4);
  };
  // The death test runs the lambda in a child process, so the replaced ad_exit does not reach
  // other tests.
  EXPECT_EXIT(transfer_under_returning_hook(), ::testing::ExitedWithCode(3), "Incompatible array sizes");
}

// A default position has bounds 0 to -1, an empty range. With 4-byte ints and 8-byte pointers the
// offset grows from 16 to 24 to 48: bounds and pointer, one pointer, then three doubles with no
// header.
TEST(SavedPositions, DefaultsAndPushedSizesAreNative) {
  gradient_structure engine;
  const dvar_vector_position none;
  EXPECT_EQ(none.indexmin(), 0);
  EXPECT_EQ(none.indexmax(), -1);
  EXPECT_EQ(none.va, nullptr);
  EXPECT_EQ(dvector_position().v, nullptr);
  EXPECT_EQ(ivector_position().indexmax(), -1);

  dvar_vector w(4, 6);
  dvariable x = 1.0;
  save_dvar_vector_position(w);
  EXPECT_EQ(stack_top(), position_bytes);
  save_prevariable_position(x);
  EXPECT_EQ(stack_top(), position_bytes + sizeof(void*));
  save_dvar_vector_value(w);
  EXPECT_EQ(stack_top(), position_bytes + sizeof(void*) + 3 * sizeof(double));
}

TEST(SavedPositions, NothingIsKeptWhileRecordingIsOff) {
  gradient_structure engine;
  dvar_vector w(1, 3);
  dvariable x = 1.0;
  ivector iv(1, 2);
  iv.initialize();
  gradient_structure::set_NO_DERIVATIVES();
  save_int_value(1);
  save_double_value(2.0);
  save_prevariable_value(x);
  save_prevariable_position(x);
  save_ad_pointer(nullptr);
  save_dvar_vector_value_and_position(w);
  save_dvector_value_and_position(make_point(1, {1, 2}));
  save_ivector_value(iv);
  save_ivector_position(iv);
  save_identifier_string("abcd");
  EXPECT_EQ(stack_top(), 0u);
  EXPECT_EQ(file_position(), 0);
}

#ifdef MORVIL_SAFE_BUILD
TEST(IdentifierMarkers, AMarkerOtherThanTheOneSavedEndsTheRun) {
  gradient_structure engine;
  save_identifier_string("b");
  EXPECT_FATAL(verify_identifier_string("a"), 1, "Error reading stack identifer for a\n");
  // The refused check left the marker in place in this process, so the matching one can still pop
  // it.
  verify_identifier_string("b");
  EXPECT_EQ(stack_top(), 0u);
}

TEST(IdentifierMarkers, MarkersArePushedAsTheirCharactersOnly) {
  gradient_structure engine;
  save_int_value(42);
  save_identifier_string("uuuu");
  // No terminator or length is stored: four characters add four bytes to the int. A reader must
  // therefore know the marker's length in advance.
  EXPECT_EQ(stack_top(), sizeof(int) + 4);
  save_identifier_string("stack");
  EXPECT_EQ(std::string(get_string_marker()), "stack");
  verify_identifier_string("uuuu");
  EXPECT_EQ(restore_int_value(), 42) << "get_string_marker read exactly five characters";
}

TEST(IdentifierMarkers, LongMarkersAreVerifiedWhole) {
  gradient_structure engine;
  save_identifier_string("a-marker-of-21-chars.");
  save_identifier_string("a much longer marker than twenty-one characters");
  verify_identifier_string("a much longer marker than twenty-one characters");
  verify_identifier_string("a-marker-of-21-chars.");
  EXPECT_EQ(stack_top(), 0u);
  // The two texts differ in their last character only, so a comparison that stopped at a prefix
  // would miss it.
  save_identifier_string("marker of thirty characters!!");
  EXPECT_FATAL(verify_identifier_string("marker of thirty characters!?"), 1,
               "Error reading stack identifer for marker of thirty characters!?\n");
}
#else
TEST(IdentifierMarkers, TheOptimisedBuildNeitherWritesNorReadsMarkers) {
  gradient_structure engine;
  save_int_value(42);
  save_identifier_string("b");
  EXPECT_EQ(stack_top(), sizeof(int));
  // A mismatched name passes here because nothing is compared, and the int below stays untouched
  // for its restore.
  verify_identifier_string("a");
  EXPECT_EQ(std::string(get_string_marker()), "");
  EXPECT_EQ(restore_int_value(), 42);
}
#endif

}  // namespace
