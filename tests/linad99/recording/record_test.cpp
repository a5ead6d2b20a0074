// The recording vocabulary: a record's items come back from restore() in the
// order of its list whatever their kind (with a buffer large enough and with
// one so small that the items cross spilled blocks), values over the range of
// the position that follows them; an item pushed by the forward step itself
// takes its place in the list; a marker out of step stops the run in the safe
// build; and nothing is kept while recording is off.
#include <fvar.hpp>
#include <unistd.h>

#include <memory>

#include "fatal_expect.hpp"
#include "recording/record.hpp"

namespace {

using namespace recording;

long file_position() { return static_cast<long>(::lseek(gradient_structure::fp->file_ptr, 0, SEEK_CUR)); }

class RecordRoundTrips : public ::testing::TestWithParam<long> {
 protected:
  void SetUp() override {
    gradient_structure::set_CMPDIF_BUFFER_SIZE(GetParam());
    engine = std::make_unique<gradient_structure>();
  }
  std::unique_ptr<gradient_structure> engine;
};

constexpr record every_kind{
    "open", values, vector_position, values, constant_position, values, integer_vector_position,
    "mid", values, variable_matrix_position, values, constant_matrix_position, values,
    integer_matrix_position, scalar_position, number, number, integer, "close"};

TEST_P(RecordRoundTrips, EveryItemComesBackInTheOrderOfTheList) {
  dvar_vector w(0, 9);
  for (int i = 0; i <= 9; ++i) w.elem_value(i) = 0.5 * i;
  dvector d(3, 5);
  ivector iv(-1, 1);
  for (int i = -1; i <= 1; ++i) iv(i) = 7 * i + 1;
  for (int i = 3; i <= 5; ++i) d(i) = 1.5 * i;
  dvar_matrix m(1, 2, 0, 3);
  dmatrix c(-1, 0, 2, 4);
  imatrix k(2, 3, 1, 2);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 0; j <= 3; ++j) m.elem_value(i, j) = 10 * i + j;
  }
  for (int i = -1; i <= 0; ++i) {
    for (int j = 2; j <= 4; ++j) c(i, j) = -(10.0 * i + j);
  }
  for (int i = 2; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) k(i, j) = 100 * i + j;
  }
  dvariable x = 2.5;

  every_kind.save(w, w, d, d, iv, iv, m, m, c, c, k, k, x, 0.125, x, -17);
  if (GetParam() < 1000) {
    EXPECT_GT(file_position(), 0) << "the items crossed into spilled blocks";
  }
  const auto [wv, wpos, dv, dpos, ivv, ivpos, mv, mpos, cv, cpos, kv, kpos, xpos, e, xv, n] =
      every_kind.restore();
  EXPECT_EQ(gradient_structure::fp->offset, 0u);
  EXPECT_EQ(file_position(), 0);

  EXPECT_EQ(wpos.min, 0);
  EXPECT_EQ(wpos.max, 9);
  EXPECT_EQ(wpos.va, w.get_va());
  for (int i = 0; i <= 9; ++i) EXPECT_EQ(wv[i], 0.5 * i);
  EXPECT_EQ(dpos.min, 3);
  EXPECT_EQ(dpos.max, 5);
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(dv[i], 1.5 * i);
  EXPECT_EQ(ivpos.min, -1);
  for (int i = -1; i <= 1; ++i) EXPECT_EQ(ivv[i], 7 * i + 1);
  EXPECT_EQ(mpos.row_min, 1);
  EXPECT_EQ(mpos.row_max, 2);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(mv.row(i)[j], 10 * i + j);
  }
  EXPECT_EQ(cpos.row_min, -1);
  for (int i = -1; i <= 0; ++i) {
    for (int j = 2; j <= 4; ++j) EXPECT_EQ(cv.row(i)[j], -(10.0 * i + j));
  }
  EXPECT_EQ(kpos.row_max, 3);
  for (int i = 2; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(kv.row(i)[j], 100 * i + j);
  }
  EXPECT_EQ(xpos.v, x.get_v());
  EXPECT_EQ(e, 0.125);
  EXPECT_EQ(xv, 2.5);
  EXPECT_EQ(n, -17);
}

// The forward step pushes the values while it computes them, as
// save_double_value would one by one; they come back as a block.
TEST_P(RecordRoundTrips, AnItemPushedByTheForwardStepTakesItsPlace) {
  constexpr static record computed{"a", values, constant_position, integer, "b"};
  dvector squares(1, 4);
  computed.save(pushed_by([&squares] {
                  for (int i = 1; i <= 4; ++i) {
                    squares(i) = i * i;
                    save_double_value(squares(i));
                  }
                }),
                dvector_position(1, 4, nullptr), 5);
  EXPECT_EQ(squares(4), 16.0) << "the forward step ran";
  const auto [v, range, n] = computed.restore();
  EXPECT_EQ(range.max, 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(v[i], i * i);
  EXPECT_EQ(n, 5);
}

INSTANTIATE_TEST_SUITE_P(DefaultAndSpillingBuffers, RecordRoundTrips, ::testing::Values(1400000L, 40L));

TEST(Record, NothingIsKeptWhileRecordingIsOff) {
  gradient_structure engine;
  constexpr static record items{"on", values, vector_position, number, "off"};
  dvar_vector w(1, 3);
  gradient_structure::no_derivatives = 1;
  items.save(w, w, 1.0);
  gradient_structure::no_derivatives = 0;
  EXPECT_EQ(gradient_structure::fp->offset, 0u);
}

#ifdef MORVIL_SAFE_BUILD
// A routine whose list has another closing marker than the forward step's.
TEST(Record, AMarkerOutOfStepStopsTheRun) {
  gradient_structure engine;
  constexpr static record saved{"open", number, "shut"};
  constexpr static record read{"open", number, "done"};
  saved.save(1.0);
  EXPECT_FATAL(read.restore(), 1, "Error reading stack identifer for done\n");
}
#endif

}  // namespace
