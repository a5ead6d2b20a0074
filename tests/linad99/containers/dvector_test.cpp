// Constant double vectors: empty states, bounds, shared blocks and holder
// counts, views that keep their parent's numbering, shift, reallocate,
// fills, conversions, selection, and every fatal report with its status.
#include <fvar.hpp>

#include <climits>
#include <cstring>

#include "fatal_expect.hpp"
#include "memory_limit.hpp"

namespace {

// A vector over lb..ub whose element i holds 10 * i.
dvector numbered(int lb, int ub) {
  // The value names the index, so after a shift or through a view it shows which original element
  // is being read.
  dvector x(lb, ub);
  for (int i = lb; i <= ub; ++i) x(i) = 10.0 * i;
  return x;
}

// Needs an allocated vector, because an empty one has no shape record to ask. A lone holder gives
// 0.
unsigned int holders_beyond_first(const dvector& x) { return x.get_shape()->get_ncopies(); }

int shape_records_in_use() { return vector_shapex::xpool->num_allocated; }

// Takes a plain function pointer, so the lambdas passed in cannot capture. Vectors declared in the
// action are destroyed before the text is collected, so output from their destructors would count
// too.
std::string stderr_of(void (*action)()) {
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(Dvector, EveryWayToAnEmptyVectorGivesOneToZero) {
  dvector made_empty(1, 5);
  // Deallocating keeps the bounds 1..5; the allocate() that follows is what resets them to 1..0.
  made_empty.deallocate();
  made_empty.allocate();
  dvector by_allocate(1, 5);
  by_allocate.deallocate();
  by_allocate.allocate(3, 2);
  testing::internal::CaptureStderr();  // copies of empty vectors warn
  const dvector empties[] = {dvector(), dvector(5, 4), made_empty, by_allocate};
  for (const dvector& x : empties) {
    EXPECT_EQ(x.indexmin(), 1);
    EXPECT_EQ(x.indexmax(), 0);
    EXPECT_EQ(x.size(), 0);
    EXPECT_EQ(x.get_v(), nullptr);
    EXPECT_EQ(x.get_shape(), nullptr);
    EXPECT_FALSE(x.allocated());
    EXPECT_TRUE(!x);
    EXPECT_EQ(size_count(x), 0);
  }
  testing::internal::GetCapturedStderr();
}

TEST(Dvector, AllocatedVectorsAddressEachIndexThroughTheBiasedPointer) {
  // Covers ranges below, across and above zero, and single elements, where a wrong pointer offset
  // would show.
  const struct {
    int lb, ub;
  } ranges[] = {{1, 5}, {-3, 2}, {0, 0}, {7, 7}, {-9, -4}};
  for (const auto& r : ranges) {
    dvector x = numbered(r.lb, r.ub);
    EXPECT_EQ(x.indexmin(), r.lb);
    EXPECT_EQ(x.indexmax(), r.ub);
    EXPECT_EQ(x.size(), r.ub - r.lb + 1);
    EXPECT_EQ(size_count(x), r.ub - r.lb + 1);
    EXPECT_TRUE(x.allocated());
    EXPECT_EQ(x.initpointer(), &x[r.lb]);
    // address() is offset by the lower bound, so element i lies at address() + i. For 7..7 the
    // single cell is at address() + 7, and the block's true start is kept in the shape record.
    EXPECT_EQ(x.address() + r.lb, x.initpointer());
    EXPECT_EQ(x.get_shape()->get_truepointer(), x.initpointer());
    EXPECT_EQ(x.testmin(), r.lb);
    EXPECT_EQ(x.testmax(), r.ub);
    for (int i = r.lb; i <= r.ub; ++i) {
      EXPECT_EQ(x[i], 10.0 * i);
      EXPECT_EQ(x.elem(i), 10.0 * i);
      EXPECT_EQ(&x(i), x.get_v() + i);
    }
  }
}

TEST(Dvector, CopiesShareTheBlockAndTheLastHolderFreesIt) {
  const int records_before = shape_records_in_use();
  {
    dvector* source = new dvector(numbered(1, 3));
    EXPECT_EQ(holders_beyond_first(*source), 0u);
    dvector copy(*source);
    dvector shallow;
    shallow.shallow_copy(*source);
    // Three holders in all: the source, the copy and the shallow copy. They share one shape
    // record, as the record count below shows.
    EXPECT_EQ(holders_beyond_first(*source), 2u);
    EXPECT_EQ(copy.get_v(), source->get_v());
    (*source)(2) = -1.5;
    EXPECT_EQ(copy(2), -1.5);
    EXPECT_EQ(shallow(2), -1.5);
    EXPECT_EQ(shape_records_in_use(), records_before + 1);
    delete source;
    // Deleting the source drops a holder and leaves the block, so the count falls from 2 to 1 and
    // the values stay readable.
    EXPECT_EQ(holders_beyond_first(copy), 1u);
    EXPECT_EQ(copy(1), 10.0);
    EXPECT_EQ(copy(3), 30.0);
  }
  EXPECT_EQ(shape_records_in_use(), records_before);
}

TEST(Dvector, CopyingAnEmptyVectorWarnsAndStaysEmpty) {
  EXPECT_EQ(stderr_of([] {
              dvector empty;
              dvector copy(empty);
              EXPECT_FALSE(copy.allocated());
              EXPECT_EQ(copy.indexmax(), 0);
            }),
            "Making a copy of an unallocated dvector\n");
  EXPECT_EQ(stderr_of([] {
              dvector empty;
              dvector target;
              target.shallow_copy(empty);
              EXPECT_FALSE(target.allocated());
            }),
            "Making a copy of an unallocated dvector\n");
}

TEST(Dvector, AssignmentToAnEmptyVectorSharesAndToAnAllocatedOneCopies) {
  dvector x = numbered(1, 3);
  dvector y;
  // The empty target becomes a second holder of x's block, which is why the later assignment from
  // z also changes x.
  y = x;
  EXPECT_EQ(y.get_v(), x.get_v());
  EXPECT_EQ(holders_beyond_first(x), 1u);
  dvector z(1, 3);
  z = 7.0;
  y = z;  // y is allocated now: values are copied into the block y shares with x
  EXPECT_NE(y.get_v(), z.get_v());
  EXPECT_EQ(x(1), 7.0);
  EXPECT_EQ(x(3), 7.0);
  EXPECT_EQ(holders_beyond_first(z), 0u);

  dvector self = numbered(1, 3);
  // Source and target share one pointer; the values must come through unchanged.
  self = self;
  EXPECT_EQ(self(3), 30.0);

  dvector empty_target;
  dvector empty_source;
  empty_target = empty_source;
  EXPECT_FALSE(empty_target.allocated());
}

TEST(DvectorDeathTest, AssignmentBetweenAllocatedVectorsOfOtherBoundsEndsWithStatusOne) {
  const char* text = "Index bounds do not match in dvector& operator = (_CONST dvector&)\n";
  EXPECT_FATAL(
      {
        dvector x(1, 4);
        x = dvector(1, 3);
      },
      1, text);
  // The view over 1..3 shares x's pointer but not its bounds.
  EXPECT_FATAL(
      {
        dvector x = numbered(1, 5);
        x = x(1, 3);
      },
      1, text);
}

TEST(Dvector, ViewsShareTheParentBlockWithoutRenumbering) {
  dvector x = numbered(1, 5);
  {
    dvector view = x.sub(2, 3);
    EXPECT_EQ(view.indexmin(), 2);
    EXPECT_EQ(view.indexmax(), 3);
    EXPECT_EQ(view.size(), 2);
    EXPECT_EQ(view(2), 20.0);
    EXPECT_EQ(holders_beyond_first(x), 1u);
    view(2) = -2.0;
    EXPECT_EQ(x(2), -2.0);
    // The call makes a temporary view over 2..4 and the scalar is assigned to it, which writes
    // into x's own cells. The neighbours 1 and 5 stay as they were.
    x(2, 4) = 0.5;
    EXPECT_EQ(x(1), 10.0);
    EXPECT_EQ(x(4), 0.5);
    EXPECT_EQ(x(5), 50.0);
  }
  // The named view and the temporary one have both released the block by now.
  EXPECT_EQ(holders_beyond_first(x), 0u);
  const dvector& constant = x;
  // Index 5 is still valid in a view over 3..5, because views keep the parent's numbers and do not
  // restart at 1.
  EXPECT_EQ(constant(3, 5)(5), 50.0);
}

TEST(Dvector, AViewOfAnEmptyVectorWarnsAndHasNoBlock) {
  EXPECT_EQ(stderr_of([] {
              dvector empty;
              dvector view = empty.sub(2, 3);
              EXPECT_FALSE(view.allocated());
            }),
            "Taking a subvector  of an unallocated dvector\n");
}

TEST(Dvector, ShiftRenumbersThisHandleOnly) {
  dvector x = numbered(1, 5);
  dvector other(x);
  // Bounds and pointer offset belong to each handle, so the other holder still reads 10.0 at index
  // 1. The shared record does take the new range, as testmin() shows.
  x.shift(0);
  EXPECT_EQ(x.indexmin(), 0);
  EXPECT_EQ(x.indexmax(), 4);
  EXPECT_EQ(x(0), 10.0);
  EXPECT_EQ(x(4), 50.0);
  EXPECT_EQ(x.testmin(), 0);
  EXPECT_EQ(x.testmax(), 4);
  EXPECT_EQ(other.indexmin(), 1);
  EXPECT_EQ(other(1), 10.0);

  // The increment changes the handle alone. From here on testmin() gives 0 while indexmin() gives
  // 1, so the two must not be used for each other.
  ++x;
  EXPECT_EQ(x.indexmin(), 1);
  EXPECT_EQ(x.indexmax(), 5);
  EXPECT_EQ(x(1), 10.0);
  EXPECT_EQ(x.testmin(), 0);  // the record is not touched
  --x;
  --x;
  EXPECT_EQ(x.indexmin(), -1);
  EXPECT_EQ(x(-1), 10.0);
}

TEST(Dvector, ReallocateKeepsTheValuesThatFit) {
  // The scaled size is cut down, not rounded: 5 * 0.5 = 2.5 gives 2 and 5 * 0.99 = 4.95 gives 4.
  // Cells added by growing, 6 to 10 for factor 2, are not checked.
  const struct {
    double factor;
    int new_ub;
    int kept_ub;
  } cases[] = {{2.0, 10, 5}, {1.0, 5, 5}, {0.5, 2, 2}, {0.99, 4, 4}};
  for (const auto& c : cases) {
    dvector x = numbered(1, 5);
    x.reallocate(c.factor);
    EXPECT_EQ(x.indexmin(), 1) << c.factor;
    EXPECT_EQ(x.indexmax(), c.new_ub) << c.factor;
    EXPECT_EQ(x.get_shape()->indexmax(), c.new_ub) << c.factor;
    for (int i = 1; i <= c.kept_ub; ++i) EXPECT_EQ(x(i), 10.0 * i) << c.factor;
  }
  dvector vanishes = numbered(1, 5);
  // Factor 0 leaves no element, and the vector ends up unallocated.
  vanishes.reallocate(0.0);
  EXPECT_FALSE(vanishes.allocated());

  dvector empty;
  empty.reallocate(2.0);
  EXPECT_FALSE(empty.allocated());
  EXPECT_EQ(empty.indexmax(), 0);
}

TEST(Dvector, ReallocatingASharedVectorLeavesTheOtherHoldersTheirBlock) {
  const int records_before = shape_records_in_use();
  {
    dvector x = numbered(1, 4);
    dvector other(x);
    // x moves to a new block and gives up its share of the old one, so the other holder keeps four
    // elements and is then alone. A resize in place would have cut the range for both.
    x.reallocate(0.5);
    EXPECT_EQ(x.indexmax(), 2);
    EXPECT_NE(x.get_v(), other.get_v());
    EXPECT_EQ(holders_beyond_first(other), 0u);
    EXPECT_EQ(other.indexmax(), 4);
    EXPECT_EQ(other(4), 40.0);
    EXPECT_EQ(x(2), 20.0);
  }
  EXPECT_EQ(shape_records_in_use(), records_before);
}

TEST(Dvector, FillSeqaddAddsTheStepRepeatedly) {
  dvector x(3, 5);
  x.fill_seqadd(1.0, 0.5);
  EXPECT_EQ(x(3), 1.0);
  EXPECT_EQ(x(4), 1.5);
  EXPECT_EQ(x(5), 2.0);

  // Ten additions of 0.1 fall one unit short of 1.0, which 10 * 0.1 reaches.
  dvector y(0, 10);
  y.fill_seqadd(0.0, 0.1);
  // Repeats the fill's own additions, so the comparison is exact. Computing each element as base +
  // k * step would round differently, and the last check would then fail.
  double running = 0.0;
  for (int k = 0; k < 10; ++k) running += 0.1;
  EXPECT_EQ(y(10), running);
  EXPECT_NE(y(10), 10 * 0.1);
}

TEST(Dvector, InitializeAndScalarAssignmentFillTheRange) {
  dvector x = numbered(-1, 2);
  x = 2.5;
  for (int i = -1; i <= 2; ++i) EXPECT_EQ(x(i), 2.5);
  x.initialize();
  for (int i = -1; i <= 2; ++i) EXPECT_EQ(x(i), 0.0);
  dvector empty;
  empty = 1.0;
  empty.initialize();
  EXPECT_FALSE(empty.allocated());
}

TEST(Dvector, ConvertsFromIntegerVectors) {
  ivector iv(-1, 1);
  iv(-1) = -4;
  iv(0) = 0;
  iv(1) = 9;
  dvector x(iv);
  EXPECT_EQ(x.indexmin(), -1);
  EXPECT_EQ(x.indexmax(), 1);
  EXPECT_EQ(x(-1), -4.0);
  EXPECT_EQ(x(1), 9.0);

  lvector lv(2, 3);
  // Below 2147483647, so it fits a long of 32 bits as well.
  lv(2) = 2000000000L;
  lv(3) = -7L;
  dvector y(lv);
  EXPECT_EQ(y.indexmin(), 2);
  EXPECT_EQ(y(2), 2e9);
  EXPECT_EQ(y(3), -7.0);

  EXPECT_FALSE(dvector(ivector()).allocated());
  EXPECT_EQ(dvector(ivector()).indexmax(), 0);
  EXPECT_FALSE(dvector(lvector()).allocated());
}

TEST(Dvector, ConstructionFromACountAndValuesReportsEachElement) {
  double values[] = {1.5, -2.0, 4.0};
  testing::internal::CaptureStdout();
  // This form counts from 0: three values give the range 0..2, and the constructor writes one line
  // to standard output for each.
  dvector x(3u, values);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Doing the assignment in constructor\nDoing the assignment in constructor\n"
            "Doing the assignment in constructor\n");
  EXPECT_EQ(x.indexmin(), 0);
  EXPECT_EQ(x.indexmax(), 2);
  EXPECT_EQ(x(0), 1.5);
  EXPECT_EQ(x(2), 4.0);
}

// The result takes its bounds from the index vector, here 0..2, and its values from x. An index
// may occur twice, as 5 does, and the values go into a new block.
TEST(Dvector, SelectionByAnIndexVectorTakesTheNamedElements) {
  dvector x = numbered(1, 5);
  ivector pick(0, 2);
  pick(0) = 5;
  pick(1) = 1;
  pick(2) = 5;
  dvector chosen = x(pick);
  EXPECT_EQ(chosen.indexmin(), 0);
  EXPECT_EQ(chosen.indexmax(), 2);
  EXPECT_EQ(chosen(0), 50.0);
  EXPECT_EQ(chosen(1), 10.0);
  EXPECT_EQ(chosen(2), 50.0);
  EXPECT_NE(chosen.get_v(), x.get_v());

  lvector lpick(4, 5);
  lpick(4) = 3;
  lpick(5) = 2;
  dvector lchosen = x(lpick);
  EXPECT_EQ(lchosen.indexmin(), 4);
  EXPECT_EQ(lchosen(4), 30.0);
  EXPECT_EQ(lchosen(5), 20.0);
}

TEST(Dvector, AllocateFromAnotherVectorTakesItsBoundsOnly) {
  dvector x = numbered(-2, 2);
  dvector y;
  y.allocate(x);
  EXPECT_EQ(y.indexmin(), -2);
  EXPECT_EQ(y.indexmax(), 2);
  EXPECT_NE(y.get_v(), x.get_v());
}

TEST(Dvector, AllocatecSharesIntoAnEmptyVectorAndRefusesAnAllocatedOne) {
  dvector x = numbered(1, 3);
  dvector y;
  y.allocatec(x);
  EXPECT_EQ(y.get_v(), x.get_v());
  EXPECT_EQ(holders_beyond_first(x), 1u);

  // An allocated target is refused with a message while the run goes on. It must keep its block,
  // and x must not gain a holder.
  dvector z(1, 2);
  double* before = z.get_v();
  testing::internal::CaptureStderr();
  z.allocatec(x);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Trying to alocate to an already allocated dvector\n");
  EXPECT_EQ(z.get_v(), before);
  EXPECT_EQ(holders_beyond_first(x), 1u);
}

TEST(Dvector, DeallocateFreesTheBlockAndKeepsTheBounds) {
  const int records_before = shape_records_in_use();
  dvector x(2, 6);
  x.safe_deallocate();
  EXPECT_FALSE(x.allocated());
  EXPECT_EQ(x.get_v(), nullptr);
  // The old bounds remain after the release, so indexmin() and indexmax() say nothing about
  // storage; allocated() does. The vector can then be allocated again with another range.
  EXPECT_EQ(x.indexmin(), 2);
  EXPECT_EQ(x.indexmax(), 6);
  EXPECT_EQ(shape_records_in_use(), records_before);
  x.safe_allocate(0, 1);
  EXPECT_EQ(x.indexmax(), 1);
}

TEST(Dvector, ABlockPointerMissingAtDeallocateIsReportedAndTheRecordReturned) {
  const int records_before = shape_records_in_use();
  dvector x(1, 2);
  vector_shapex* record = const_cast<vector_shapex*>(x.get_shape());
  // Kept aside because the record is about to lose its pointer. deallocate() then has nothing to
  // free but must still return the record, and the test releases the block itself at the end.
  double* block = static_cast<double*>(record->trueptr);
  record->trueptr = nullptr;
  testing::internal::CaptureStderr();
  x.deallocate();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error in dvector shape not zero but v=0\n");
  EXPECT_FALSE(x.allocated());
  EXPECT_EQ(shape_records_in_use(), records_before);
  delete[] block;
}

TEST(DvectorDeathTest, MisuseOfAllocationAndReleaseEndsTheProgram) {
  EXPECT_FATAL(
      {
        dvector x(1, 2);
        x.safe_allocate(1, 3);
      },
      1, "trying to allocate an already allocated dvector \n");
  // The safe form refuses to release a block that another vector still holds, while plain
  // deallocation only drops this holder.
  EXPECT_FATAL(
      {
        dvector x(1, 2);
        dvector copy(x);
        x.safe_deallocate();
      },
      1, "trying to deallocate a dvector with copies\n");
  // The bounds are in order, but the range holds 4294967296 elements, more than an int can count.
  // It is refused with the same text as bounds in the wrong order.
  EXPECT_FATAL({ dvector x(INT_MIN, INT_MAX); }, 1,
               "Error in dvector constructor max index must be >= minindex\n"
               "minindex = -2147483648 maxindex = 2147483647\n");
  // get_v() gives access to the pointer itself. Clearing it while the shape record remains makes
  // the destructor end the run.
  EXPECT_FATAL(
      {
        dvector x(1, 2);
        x.get_v() = nullptr;
      },
      21, " Trying to delete NULL pointer in ~dvector\n");
}

TEST(DvectorDeathTest, ABlockThatCannotBeHadEndsWithStatusTwentyOne) {
  // 400000000 doubles of 8 bytes need 3.2 GB. The limit is set before the vector is declared, so
  // the allocation fails whatever memory the machine has.
  EXPECT_FATAL(
      {
        data_growth_limit limit(1 << 20);
        dvector x(1, 400000000);
      },
      21, " Error trying to allocate memory for dvector\n");
}

#ifdef MORVIL_SAFE_BUILD
TEST(DvectorDeathTest, SafeBuildAccessorsReportIndicesOutsideTheRange) {
  // The lambdas capture nothing and so fit a plain function pointer. Each builds its own vector,
  // and the bad access is the one step expected to end the run.
  const struct {
    const char* name;
    void (*access)();
    const char* text;
  } cases[] = {
      {"[] high", [] { numbered(1, 5)[6] = 0.0; },
       "array bound exceeded -- index too high in dvector::operator[]\n"
       " index value is 6 indexmax() is 5\n"},
      {"[] low", [] { numbered(1, 5)[0] = 0.0; },
       "array bound exceeded -- index too low in dvector::operator[] index value is 0 indexmin() is 1\n"},
      {"() high", [] { numbered(-2, 2)(3) = 0.0; },
       "array bound exceeded -- index too high in dvector::operator()\n"
       " index value is 3 indexmax() is 2\n"},
      {"() low", [] { numbered(-2, 2)(-3) = 0.0; },
       "array bound exceeded -- index too low in dvector::operator() index value is -3 indexmin() is -2\n"},
      {"const [] high", [] { const dvector x = numbered(1, 5); (void)x[6]; },
       "array bound exceeded -- index too high in dvector::operator[]\n"
       " index value is 6 indexmax() is 5\n"},
      {"const () low", [] { const dvector x = numbered(1, 5); (void)x(0); },
       "array bound exceeded -- index too low in dvector::operator() index value is 0 indexmin() is 1\n"},
      {"empty", [] { const dvector x; (void)x(1); },
       "array bound exceeded -- index too high in dvector::operator()\n"
       " index value is 1 indexmax() is 0\n"},
      {"selection", [] { (void)numbered(1, 5)(ivector(1, 1) = 9); },
       "array bound exceeded -- index too high in dvector::operator()\n"
       " index value is 9 indexmax() is 5\n"},
  };
  // An empty vector reports index 1 as too high, measured against its upper bound 0. Selection
  // reports a bad entry through operator(), with the entry, 9, as the index.
  for (const auto& c : cases) EXPECT_FATAL(c.access(), 1, c.text) << c.name;
}

// Holds even in the build where [] and () do test, so a caller of elem has to keep the index in
// range.
TEST(Dvector, ElemNeverTestsTheIndex) {
  dvector x(1, 5);
  x.elem(6) = 3.0;  // the block's spare cell beyond indexmax()
  EXPECT_EQ(x.elem(6), 3.0);
}
#else
// The counterpart for the build without index tests: the same access that ends a safe build goes
// straight to the cell.
TEST(Dvector, OptimisedAccessorsDoNotTestTheIndex) {
  dvector x(1, 5);
  x[6] = 3.0;  // the block's spare cell beyond indexmax()
  EXPECT_EQ(x(6), 3.0);
}
#endif
