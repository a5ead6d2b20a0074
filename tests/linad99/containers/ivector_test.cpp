// Constant int vectors: the 1..-1 empty state, shared blocks, assignment that
// tests shared storage before bounds, views, shift, reallocate, fills,
// truncating conversion, selection, clean, and the fatal reports.
#include <fvar.hpp>

#include <climits>

#include "fatal_expect.hpp"

namespace {

// A vector over lb..ub whose element i holds 10 * i.
ivector numbered(int lb, int ub) {
  // The values follow the index and not the position, so numbered(-1, 1) holds -10, 0 and 10. This
  // makes a renumbered view or a shifted handle easy to tell apart.
  ivector x(lb, ub);
  for (int i = lb; i <= ub; ++i) x(i) = 10 * i;
  return x;
}

unsigned int holders_beyond_first(const ivector& x) { return x.get_shape()->get_ncopies(); }

int shape_records_in_use() { return vector_shapex::xpool->num_allocated; }

}  // namespace

TEST(Ivector, EveryWayToAnEmptyVectorGivesOneToMinusOne) {
  testing::internal::CaptureStderr();
  // Releasing the block and then calling allocate() without bounds must lead back to the same
  // empty state as default construction.
  ivector deallocated(1, 3);
  deallocated.deallocate();
  deallocated.allocate();
  // The two widest ranges hold more elements than an int can count, 4000000001 for the second, and
  // they too end up empty.
  const ivector empties[] = {ivector(), ivector(5, 4), ivector(1, 0), ivector(INT_MIN, INT_MAX),
                             ivector(-2000000000, 2000000000), deallocated, ivector(dvector())};
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // empty ivector copies are silent
  for (const ivector& x : empties) {
    EXPECT_EQ(x.indexmin(), 1);
    EXPECT_EQ(x.indexmax(), -1);
    // The size follows from the bounds: -1 - 1 + 1 = -1. An empty vector therefore doesn't report
    // 0, and code testing for size() == 0 would miss it.
    EXPECT_EQ(x.size(), -1);
    EXPECT_EQ(x.get_v(), nullptr);
    EXPECT_FALSE(x.allocated());
    EXPECT_TRUE(!x);
  }
}

TEST(Ivector, CopiesShareTheBlockAndTheLastHolderFreesIt) {
  // The pool is shared by all int vectors, so the test compares with the count at the start and
  // doesn't expect zero.
  const int records_before = shape_records_in_use();
  {
    // The source is on the heap so that it can be deleted while the two other holders still use
    // the block.
    ivector* source = new ivector(numbered(0, 2));
    ivector copy(*source);
    ivector shallow;
    shallow.shallow_copy(*source);
    EXPECT_EQ(holders_beyond_first(copy), 2u);
    (*source)(1) = -3;
    EXPECT_EQ(copy(1), -3);
    EXPECT_EQ(shallow[1], -3);
    delete source;
    EXPECT_EQ(holders_beyond_first(copy), 1u);
    EXPECT_EQ(copy(2), 20);
  }
  EXPECT_EQ(shape_records_in_use(), records_before);

  ivector empty;
  ivector copy_of_empty(empty);
  EXPECT_EQ(copy_of_empty.get_v(), nullptr);
  EXPECT_EQ(copy_of_empty.indexmax(), -1);
}

TEST(Ivector, AssignmentSharesIntoEmptyAndOtherwiseTestsStorageBeforeBounds) {
  ivector x = numbered(1, 5);
  ivector y;
  // An empty target becomes another holder of the block, so later writes through y are seen in x.
  y = x;
  EXPECT_EQ(y.get_v(), x.get_v());
  EXPECT_EQ(holders_beyond_first(x), 1u);

  ivector z(1, 5);
  z = 4;
  // y is now allocated, with the same bounds as z but another block. The values are copied into
  // the block it shares with x, and so x(5) becomes 4.
  y = z;
  EXPECT_EQ(x(5), 4);

  // Same pointer, other bounds: nothing happens.
  ivector w = numbered(1, 5);
  // The view starts at the same pointer as w. The storage test comes first and ends the assignment
  // before the bounds 1..3 and 1..5 are compared, which would otherwise be fatal.
  w = w(1, 3);
  EXPECT_EQ(w.indexmax(), 5);
  EXPECT_EQ(w(5), 50);

  ivector empty_target;
  empty_target = ivector();
  EXPECT_FALSE(empty_target.allocated());
  EXPECT_EQ(empty_target.get_v(), nullptr);
}

// The two vectors own separate blocks, so the storage test doesn't apply and the differing upper
// bounds, 4 and 3, are reported.
TEST(IvectorDeathTest, AssignmentBetweenVectorsOfOtherBoundsEndsWithStatusOne) {
  EXPECT_FATAL(
      {
        ivector x(1, 4);
        x = ivector(1, 3);
      },
      1, " Array sizes do not match in ivector operator =(_CONST ivector&)\n");
}

TEST(Ivector, ViewsShareTheParentBlockWithoutRenumbering) {
  ivector x = numbered(1, 5);
  {
    ivector view = x.sub(2, 3);
    EXPECT_EQ(view.indexmin(), 2);
    EXPECT_EQ(view(2), 20);
    EXPECT_EQ(holders_beyond_first(x), 1u);
    view(3) = 7;
    EXPECT_EQ(x(3), 7);
    // The fill goes through a temporary view, so it writes into the parent's elements 4 and 5.
    x(4, 5) = 0;
    EXPECT_EQ(x(4), 0);
    EXPECT_EQ(x(5), 0);
  }
  EXPECT_EQ(holders_beyond_first(x), 0u);

  testing::internal::CaptureStderr();
  ivector empty;
  // A view of an empty vector gives a message and an unallocated result. It doesn't end the
  // program.
  ivector view = empty(2, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Taking a subvector  of an unallocated ivector\n");
  EXPECT_FALSE(view.allocated());
}

TEST(Ivector, ShiftRenumbersThisHandleOnly) {
  ivector x = numbered(1, 5);
  ivector other(x);
  x.shift(0);
  EXPECT_EQ(x.indexmin(), 0);
  EXPECT_EQ(x.indexmax(), 4);
  EXPECT_EQ(x(0), 10);
  // The shift reaches the shape record as well, yet the other handle still finds its first element
  // at index 1.
  EXPECT_EQ(x.get_shape()->indexmin(), 0);
  EXPECT_EQ(other(1), 10);
  ++x;
  EXPECT_EQ(x(1), 10);
  EXPECT_EQ(x.indexmax(), 5);
  --x;
  EXPECT_EQ(x(0), 10);
}

TEST(Ivector, ReallocateKeepsTheValuesThatFit) {
  // The new length is the factor times 5, truncated: 1.5 gives 7.5 and so 7, and 0.5 gives 2.
  // kept_ub is the smaller of the old and new upper bounds.
  const struct {
    double factor;
    int new_ub;
    int kept_ub;
  } cases[] = {{2.0, 10, 5}, {0.5, 2, 2}, {1.5, 7, 5}};
  for (const auto& c : cases) {
    ivector x = numbered(1, 5);
    x.reallocate(c.factor);
    EXPECT_EQ(x.indexmin(), 1);
    EXPECT_EQ(x.indexmax(), c.new_ub) << c.factor;
    for (int i = 1; i <= c.kept_ub; ++i) EXPECT_EQ(x(i), 10 * i) << c.factor;
  }
  ivector x = numbered(1, 4);
  ivector other(x);
  // Reallocating a shared vector moves this handle to a new block. The other holder keeps all four
  // values and is left as the only one.
  x.reallocate(0.5);
  EXPECT_EQ(other.indexmax(), 4);
  EXPECT_EQ(other(4), 40);
  EXPECT_EQ(holders_beyond_first(other), 0u);

  ivector empty;
  empty.reallocate(3.0);
  EXPECT_FALSE(empty.allocated());
}

TEST(Ivector, FillsAndClean) {
  ivector x(2, 4);
  // The sequence starts at the lower bound with 3 and adds -2 for each element: 3, 1, -1.
  x.fill_seqadd(3, -2);
  EXPECT_EQ(x(2), 3);
  EXPECT_EQ(x(3), 1);
  EXPECT_EQ(x(4), -1);
  x = 9;
  // The second argument is the last index to keep, so elements 3 and 4 are zeroed.
  clean(x, 2);
  EXPECT_EQ(x(2), 9);
  EXPECT_EQ(x(3), 0);
  EXPECT_EQ(x(4), 0);
  x.initialize();
  EXPECT_EQ(x(2), 0);
  ivector empty;
  empty.initialize();
  empty = 1;
  empty.fill_seqadd(1, 1);
  EXPECT_FALSE(empty.allocated());
}

TEST(Ivector, ConversionFromDoublesTruncatesTowardZero) {
  dvector d(0, 3);
  // Rounding down would give -2 here, while truncation gives -1.
  d(0) = -1.7;
  d(1) = 1.7;
  d(2) = -0.2;
  d(3) = 2.0;
  ivector x(d);
  EXPECT_EQ(x.indexmin(), 0);
  EXPECT_EQ(x.indexmax(), 3);
  EXPECT_EQ(x(0), -1);
  EXPECT_EQ(x(1), 1);
  EXPECT_EQ(x(2), 0);
  EXPECT_EQ(x(3), 2);

  ivector y;
  y.allocate(d);
  EXPECT_EQ(y.indexmax(), 3);
  ivector z;
  // Allocating from another int vector takes its bounds but makes a separate block.
  z.allocate(x);
  EXPECT_EQ(z.indexmin(), 0);
  EXPECT_NE(z.get_v(), x.get_v());
}

TEST(Ivector, ConstructionFromACountAndLongValuesReportsEachElement) {
  long values[] = {4L, -5L};
  testing::internal::CaptureStdout();
  // The first argument is a count, and the indices start at 0, so two values occupy 0..1.
  ivector x(2u, values);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Doing the assignment in constructor\nDoing the assignment in constructor\n");
  EXPECT_EQ(x.indexmin(), 0);
  EXPECT_EQ(x(0), 4);
  EXPECT_EQ(x(1), -5);
}

TEST(Ivector, SelectionByAnIndexVectorTakesTheNamedElements) {
  ivector x = numbered(1, 5);
  ivector pick(1, 3);
  pick(1) = 4;
  pick(2) = 4;
  pick(3) = 1;
  // The result takes its bounds from pick, and an index may repeat: 4, 4, 1 gives 40, 40, 10.
  ivector chosen = x(pick);
  EXPECT_EQ(chosen.indexmax(), 3);
  EXPECT_EQ(chosen(1), 40);
  EXPECT_EQ(chosen(2), 40);
  EXPECT_EQ(chosen(3), 10);
}

TEST(IvectorDeathTest, MisuseOfAllocationAndReleaseEndsTheProgram) {
  EXPECT_FATAL(
      {
        ivector x(1, 2);
        x.safe_allocate(1, 3);
      },
      1, "trying to allocate an already allocated ivector \n");
  EXPECT_FATAL(
      {
        ivector x(1, 2);
        ivector copy(x);
        x.safe_deallocate();
      },
      1, "trying to deallocate a ivector with copies\n");
}

#ifdef MORVIL_SAFE_BUILD
TEST(IvectorDeathTest, SafeBuildAccessorsReportMissingBlocksAndIndicesOutsideTheRange) {
  const struct {
    const char* name;
    void (*access)();
    const char* text;
  } cases[] = {
      {"[] empty", [] { ivector()[1] = 0; },
       "\nattempting to acces non-allocated ivector in ivector::operator[]"},
      {"() empty", [] { const ivector x; (void)x(0); },
       "\nattempting to acces non-allocated ivector in ivector::operator()"},
      {"[] high", [] { numbered(1, 5)[6] = 0; },
       "\narray bound exceeded -- index too high in ivector::operator[]index value 6 max value 5\n\n"},
      {"() high", [] { const ivector x = numbered(-1, 1); (void)x(2); },
       "\narray bound exceeded -- index too high in ivector::operator()index value 2 max value 1\n\n"},
      {"[] low", [] { const ivector x = numbered(1, 5); (void)x[0]; },
       "\narray bound exceeded -- index too low in ivector::operator[]\n"},
      {"() low", [] { numbered(1, 5)(-4) = 0; },
       "\narray bound exceeded -- index too low in ivector::operator()\n"},
      {"clean below the range", [] {
         // clean starts at the index after the one it is given, here 2, which is below the range
         // 3..5. The report names operator() because the elements are reached through it.
         ivector x = numbered(3, 5);
         clean(x, 1);
       },
       "\narray bound exceeded -- index too low in ivector::operator()\n"},
  };
  for (const auto& c : cases) EXPECT_FATAL(c.access(), 1, c.text) << c.name;
}
#endif
