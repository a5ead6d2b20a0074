// Banded matrices (diagonal layout, both element orders of the symmetric
// forms, shifting, assignment, full-matrix conversion, the exact text output,
// the constant band shaped from a saved variable band), compressed triplets,
// the singular value decomposition holder, the packed symmetric store with
// its own and borrowed blocks, and the print selectors.
#include <fvar.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

// The band covers rows and columns lb..ub and has bw diagonals, numbered from 0 for the main one
// to bw - 1.
struct band_case {
  int lb, ub, bw;
};

// Diagonal k must cover exactly lb + k..ub, or be empty when that is no range.
template <class Band>
void expect_band_layout(const Band& b, const band_case& c) {
  SCOPED_TRACE("band " + std::to_string(c.lb) + ".." + std::to_string(c.ub) + " bw " +
               std::to_string(c.bw));
  EXPECT_EQ(b.bandwidth(), c.bw);
  EXPECT_EQ(b.rowmin(), 0);
  EXPECT_EQ(b.rowmax(), c.bw - 1);
  EXPECT_EQ(b.indexmin(), c.ub >= c.lb ? c.lb : 1);
  EXPECT_EQ(b.indexmax(), c.ub >= c.lb ? c.ub : 0);
  for (int k = 0; k < c.bw; ++k) {
    // With auto the same check serves constant and variable bands, whose diagonals are different
    // vector types.
    auto diagonal = b(k);
    // For the range -4..-2 with bandwidth 5, diagonal 2 holds the single index -2, while diagonals
    // 3 and 4 would start at -1 and 0, past the end, and must be unallocated.
    if (c.lb + k <= c.ub) {
      EXPECT_FALSE(!diagonal) << "diagonal " << k;
      EXPECT_EQ(diagonal.indexmin(), c.lb + k) << "diagonal " << k;
      EXPECT_EQ(diagonal.indexmax(), c.ub) << "diagonal " << k;
    } else {
      EXPECT_TRUE(!diagonal) << "diagonal " << k;
    }
  }
}

// The cases include ranges that start below, at and above 1, a single element, and bandwidths
// equal to the size of the range. For {1, 4, 4} the last diagonal is just 4..4.
const std::vector<band_case> layout_cases = {
    {1, 4, 2}, {0, 5, 3}, {-2, 2, 1}, {3, 3, 1}, {1, 4, 4}, {7, 9, 3}};

// The 1..4, bandwidth 2 band with (i, i) = 10 i and (i + 1, i) = i + 0.5.
banded_symmetric_dmatrix tridiagonal_example() {
  banded_symmetric_dmatrix s(1, 4, 2);
  for (int i = 1; i <= 4; ++i) s(i, i) = 10.0 * i;
  // The loop stops at 3 because the first subdiagonal ends with (4, 3). The values are 1.5, 2.5
  // and 3.5, which tell the positions apart in the tests that follow.
  for (int i = 1; i <= 3; ++i) s(i + 1, i) = i + 0.5;
  return s;
}

}  // namespace

TEST(BandedMatrices, DiagonalKCoversItsStretchOfTheIndexRange) {
  for (const band_case& c : layout_cases) {
    banded_symmetric_dmatrix s(c.lb, c.ub, c.bw);
    expect_band_layout(s, c);
    banded_lower_triangular_dmatrix l(c.lb, c.ub, c.bw);
    expect_band_layout(l, c);
  }
}

TEST(BandedMatrices, VariableBandsHaveTheDiagonalBoundsOfTheConstantOnes) {
  gradient_structure engine;
  for (const band_case& c : layout_cases) {
    banded_symmetric_dvar_matrix s(c.lb, c.ub, c.bw);
    expect_band_layout(s, c);
    banded_lower_triangular_dvar_matrix l(c.lb, c.ub, c.bw);
    expect_band_layout(l, c);
  }
}

TEST(BandedMatrices, ConstantBandsStartZeroed) {
  banded_lower_triangular_dmatrix l(0, 4, 3);
  for (int k = 0; k < 3; ++k) {
    // Element (i, i - k) lies on diagonal k, which starts at row k because the range starts at 0.
    // A smaller i would ask for a negative column.
    for (int i = k; i <= 4; ++i) EXPECT_EQ(l(i, i - k), 0.0);
  }
}

TEST(BandedMatrices, DefaultSymmetricBandHasNoStorage) {
  banded_symmetric_dmatrix s;
  // A default band answers -1, which no constructed band can give, since the constructors insist
  // on at least 1.
  EXPECT_EQ(s.bandwidth(), -1);
  EXPECT_EQ(s.get_dmatrix().get_shape(), nullptr);
  std::ostringstream out;
  out << s;
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(dmatrix(s).get_shape(), nullptr);
}

TEST(BandedMatrices, SymmetricElementIsStoredOnceAndReadInBothOrders) {
  banded_symmetric_dmatrix s(1, 4, 3);
  s(3, 1) = 7.5;
  s(2, 3) = -2.0;  // stored as (3, 2)
  EXPECT_EQ(s(1, 3), 7.5);
  EXPECT_EQ(s(3, 2), -2.0);
  // Comparing addresses proves that both orders reach one cell; equal values alone could come from
  // two copies kept in step.
  EXPECT_EQ(&s(1, 3), &s(3, 1));
  // (i, j) lives in element i of diagonal i - j of the store.
  EXPECT_EQ(&s(3, 1), &s.get_dmatrix()(2)(3));
  // The pair (2, 3) is turned into (3, 2), so it sits on diagonal 3 - 2 = 1 at element 3.
  EXPECT_EQ(&s(3, 2), &s.get_dmatrix()(1)(3));
  const banded_symmetric_dmatrix& c = s;
  EXPECT_EQ(c(1, 3), 7.5);
  EXPECT_EQ(&c(2, 3), &s(3, 2));
}

TEST(BandedMatrices, DiagonalAccessSharesTheBandStorage) {
  banded_lower_triangular_dmatrix l(1, 5, 2);
  // This vector is a second holder of diagonal 1, not a copy of its values. Element (4, 3) has 4 -
  // 3 = 1, so it is first(4), and writes pass in both directions.
  dvector first = l(1);
  first(4) = 3.25;
  EXPECT_EQ(l(4, 3), 3.25);
  l(5, 4) = -1.0;
  EXPECT_EQ(first(5), -1.0);
  // The lower-triangular band reads (i, j) with i >= j only: (i, i - k) is d(k)(i).
  EXPECT_EQ(&l(5, 4), &first(5));
}

TEST(BandedMatrices, ShiftRenumbersEveryDiagonalByTheSameAmount) {
  banded_symmetric_dmatrix s = tridiagonal_example();
  // The argument is the new lower bound, not a distance. The range 1..4 becomes 0..3, so the 2.5
  // stored at (3, 2) is now read at (2, 1).
  s.shift(0);
  expect_band_layout(s, {0, 3, 2});
  EXPECT_EQ(s(0, 0), 10.0);
  EXPECT_EQ(s(3, 3), 40.0);
  EXPECT_EQ(s(2, 1), 2.5);
  EXPECT_EQ(s(1, 2), 2.5);

  banded_lower_triangular_dmatrix l(1, 3, 5);  // diagonals 3 and 4 are empty
  l(3, 1) = 9.0;
  // Moving the lower bound from 1 to -4 lowers each index by 5, so (3, 1) becomes (-2, -4). The
  // empty diagonals must survive the move as empty ones.
  l.shift(-4);
  expect_band_layout(l, {-4, -2, 5});
  EXPECT_EQ(l(-2, -4), 9.0);
}

TEST(BandedMatrices, InitializeZeroesEveryDiagonal) {
  // Starting from a band filled with nonzero values shows that the zeros come from initialize and
  // not from construction.
  banded_symmetric_dmatrix s = tridiagonal_example();
  s.initialize();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(s(i, i), 0.0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(s(i + 1, i), 0.0);
}

TEST(BandedMatrices, ConversionGivesTheFullMatrixWithZerosOutsideTheBand) {
  const banded_symmetric_dmatrix s = tridiagonal_example();
  const dmatrix full(s);
  ASSERT_EQ(full.rowmin(), 1);
  ASSERT_EQ(full.rowmax(), 4);
  const double expected_symmetric[4][4] = {
      {10, 1.5, 0, 0}, {1.5, 20, 2.5, 0}, {0, 2.5, 30, 3.5}, {0, 0, 3.5, 40}};
  for (int i = 1; i <= 4; ++i) {
    ASSERT_EQ(full(i).indexmin(), 1);
    ASSERT_EQ(full(i).indexmax(), 4);
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(full(i, j), expected_symmetric[i - 1][j - 1]) << i << "," << j;
  }
  // The full matrix is a copy: the band keeps its values.
  dmatrix again = static_cast<dmatrix>(s);
  again(2, 1) = 99.0;
  EXPECT_EQ(s(2, 1), 1.5);

  banded_lower_triangular_dmatrix l(0, 2, 2);
  l(0, 0) = 1;
  l(1, 0) = 2;
  l(1, 1) = 3;
  l(2, 1) = 4;
  l(2, 2) = 5;
  // The lower triangular band is not mirrored: (1, 0) is 2 while (0, 1) is 0. The symmetric
  // conversion above fills both places.
  const dmatrix lower(l);
  const double expected_lower[3][3] = {{1, 0, 0}, {2, 3, 0}, {0, 4, 5}};
  for (int i = 0; i <= 2; ++i) {
    for (int j = 0; j <= 2; ++j) EXPECT_EQ(lower(i, j), expected_lower[i][j]) << i << "," << j;
  }
}

TEST(BandedMatrices, TextOutputWritesTheFullSymmetricMatrixRowByRow) {
  const banded_symmetric_dmatrix s = tridiagonal_example();
  std::ostringstream plain;
  plain << s;
  // Each number is followed by one blank, the last of a row included, so every line ends with a
  // blank before its newline.
  EXPECT_EQ(plain.str(),
            "10 1.5 0 0 \n"
            "1.5 20 2.5 0 \n"
            "0 2.5 30 3.5 \n"
            "0 0 3.5 40 \n");

  // The width the stream had on entry applies to every number, not the blanks.
  std::ostringstream wide;
  // A stream drops its width after one formatted item, so the operator has to apply the entry
  // width again for each number. The bar printed afterwards has no padding, which shows that no
  // width is left over.
  wide.width(5);
  wide << s << "|";
  EXPECT_EQ(wide.str(),
            "   10   1.5     0     0 \n"
            "  1.5    20   2.5     0 \n"
            "    0   2.5    30   3.5 \n"
            "    0     0   3.5    40 \n|");
}

TEST(BandedMatrices, CopiesShareAndAssignmentCopiesValues) {
  banded_symmetric_dmatrix s = tridiagonal_example();
  // Copy construction shares the storage, so a write through the copy shows in s. Assignment to an
  // allocated band, tested next, copies values into storage of its own.
  banded_symmetric_dmatrix shared(s);
  shared(2, 1) = -8.0;
  EXPECT_EQ(s(1, 2), -8.0);

  banded_symmetric_dmatrix copy(1, 4, 2);
  copy = s;
  copy(3, 3) = 0.5;
  EXPECT_EQ(s(3, 3), 30.0);
  EXPECT_EQ(copy(2, 1), -8.0);

  // An unallocated target becomes another holder.
  banded_symmetric_dmatrix empty;
  empty = s;
  EXPECT_EQ(empty.bandwidth(), 2);
  empty(4, 4) = 1.0;
  EXPECT_EQ(s(4, 4), 1.0);
}

TEST(BandedMatricesDeath, AssignmentBetweenBandwidthsIsAShapeError) {
  banded_lower_triangular_dmatrix a(1, 4, 2);
  banded_lower_triangular_dmatrix b(1, 4, 3);
  // Both bands cover 1..4, so the number of diagonals is the only difference the assignment can
  // object to.
  EXPECT_FATAL(a = b, 1, "shape error\n");
  banded_symmetric_dmatrix s(1, 4, 2);
  banded_symmetric_dmatrix t(1, 4, 1);
  EXPECT_FATAL(s = t, 1, "shape error\n");
}

TEST(BandedMatricesDeath, BandwidthBelowOneEndsTheRun) {
  EXPECT_FATAL(banded_symmetric_dmatrix(1, 4, 0), 1,
               "Error in banded matrix constructor: the bandwidth must be at least 1, it was 0\n");
  EXPECT_FATAL(banded_lower_triangular_dmatrix(1, 4, -3), 1, "it was -3\n");
}

TEST(BandedMatrices, ConstantBandFromASavedPositionTakesItsShape) {
  gradient_structure engine;
  // A variable band store laid out as the banded constructors lay it out.
  dvar_matrix store(0, 2);
  store(0).allocate(2, 6);
  store(1).allocate(3, 6);
  store(2).allocate(4, 6);
  // The bands below take their bounds from this position alone: bandwidth 3 from the rows 0..2,
  // and the range 2..6 from the first diagonal.
  const dvar_matrix_position pos(store, 1);
  banded_symmetric_dmatrix s(pos);
  expect_band_layout(s, {2, 6, 3});
  banded_lower_triangular_dmatrix l(pos);
  expect_band_layout(l, {2, 6, 3});
}

TEST(BandedMatrices, VariableElementsAreTheCellsOfTheBand) {
  gradient_structure engine;
  banded_symmetric_dvar_matrix s(1, 3, 2);
  s.initialize();
  s.elem_value(2, 1) = 4.0;
  EXPECT_EQ(value(s(1, 2)), 4.0);
  EXPECT_EQ(s(1, 2).get_v(), s(2, 1).get_v());
  // The pair (1, 2) is reached through diagonal 1 at element 2, the larger of the two indices.
  EXPECT_EQ(&s.elem_value(1, 2), &s(1).elem_value(2));
  EXPECT_EQ(value(s(3, 3)), 0.0);

  banded_lower_triangular_dvar_matrix l(0, 2, 2);
  l.initialize();
  l.elem_value(2, 1) = 6.0;
  EXPECT_EQ(value(l(2, 1)), 6.0);
  // The pointer from get_va is offset so that adding an index gives its element. Diagonal 1 starts
  // at index 1, and (2, 1) is its element 2, so 2 is added without subtracting the lower bound.
  EXPECT_EQ(l(2, 1).get_v(), l(1).get_va() + 2);
}

TEST(BandedMatrices, VariableElementsCarryDerivativesInBothOrders) {
  gradient_structure engine;
  // f = S(1,2) S(2,1) + S(2,2) L(3,2) with S(2,1) = x1, S(2,2) = x2, L(3,2) = x3.
  recorded_function f = [](const dvar_vector& x) {
    banded_symmetric_dvar_matrix s(1, 3, 2);
    s.initialize();
    s(2, 1) = x(1);
    s(2, 2) = x(2);
    banded_lower_triangular_dvar_matrix l(1, 3, 2);
    l.initialize();
    l(3, 2) = x(3);
    // The first product reads one stored variable in both orders, so f = x1 * x1 + x2 * x3. The
    // gradient is (2 * x1, x3, x2) = (3, 0.75, -2); it would be wrong if one of the orders lost
    // its link to x1.
    dvariable r = s(1, 2) * s(2, 1) + s(2, 2) * l(3, 2);
    return r;
  };
  const dvector x = make_point(1, {1.5, -2.0, 0.75});
  expect_gradient_agrees("banded elements", f, x, {2 * 1.5, 0.75, -2.0});
}

TEST(BandedMatrices, VariableAssignmentCopiesTheDiagonals) {
  gradient_structure engine;
  banded_lower_triangular_dvar_matrix a(1, 3, 2);
  a.initialize();
  a.elem_value(3, 2) = 2.5;
  banded_lower_triangular_dvar_matrix b(1, 3, 2);
  // The target already has cells, so the assignment keeps them and takes over the values. The copy
  // constructed below shares the cells of a instead.
  b = a;
  EXPECT_EQ(value(b(3, 2)), 2.5);
  EXPECT_NE(b(3, 2).get_v(), a(3, 2).get_v());
  banded_lower_triangular_dvar_matrix shared(a);
  EXPECT_EQ(shared(3, 2).get_v(), a(3, 2).get_v());
}

TEST(CompressedTriplets, CoordinatesAndValuesShareOneEntryRange) {
  dcompressed_triplet t(1, 3, 5);
  EXPECT_EQ(t.get_n(), 5);
  EXPECT_EQ(t.indexmin(), 1);
  EXPECT_EQ(t.indexmax(), 3);
  ASSERT_EQ(t.get_coords().rowmin(), 1);
  ASSERT_EQ(t.get_coords().rowmax(), 2);
  EXPECT_EQ(t.get_coords()(2).indexmin(), 1);
  EXPECT_EQ(t.get_coords()(2).indexmax(), 3);
  // With two indices the first picks the row of coordinates and the second the entry; with one
  // index the value is meant. Entry 2 is thus the value 0.25 at the coordinates (4, 3).
  t(1, 2) = 4;
  t(2, 2) = 3;
  t(2) = 0.25;
  EXPECT_EQ(t.get_coords()(1, 2), 4);
  EXPECT_EQ(t.get_coords()(2, 2), 3);
  EXPECT_EQ(t[2], 0.25);
  EXPECT_EQ(&t.get_x()(2), &t(2));

  const dcompressed_triplet empty;
  EXPECT_EQ(empty.get_n(), 0);
  EXPECT_TRUE(!empty.get_x());
}

TEST(CompressedTriplets, VariableValuesAreCellsOfTheValueVector) {
  gradient_structure engine;
  dvar_compressed_triplet t(0, 1, 2);
  EXPECT_EQ(t.indexmin(), 0);
  EXPECT_EQ(t.indexmax(), 1);
  EXPECT_EQ(t.get_n(), 2);
  t.get_x().elem_value(1) = 1.75;
  EXPECT_EQ(value(t(1)), 1.75);
  EXPECT_EQ(t[1].get_v(), t.get_x().get_va() + 1);
  t(1, 0) = 2;
  EXPECT_EQ(t.get_coords()(1, 0), 2);
}

TEST(SingValDecomp, GettersShareTheFactors) {
  dmatrix u(1, 2, 1, 2);
  dvector w(1, 2);
  dmatrix v(1, 2, 1, 2);
  u = 1.0;
  w = 2.0;
  v = 3.0;
  // The holder shares storage with u, w and v, so the writes through the getters below must show
  // in the original objects.
  sing_val_decomp svd(u, w, v);
  svd.get_u()(1, 2) = 7.0;
  svd.get_w()(2) = 8.0;
  svd.get_v()(2, 1) = 9.0;
  EXPECT_EQ(u(1, 2), 7.0);
  EXPECT_EQ(w(2), 8.0);
  EXPECT_EQ(v(2, 1), 9.0);
}

TEST(Dfsdmat, LowerTrianglePackedByRows) {
  dfsdmat h(3);
  EXPECT_EQ(h.size(), 3);
  EXPECT_FALSE(!h);
  EXPECT_EQ(h.disk_save(), 0);
  // Element (i, j) with i >= j sits at offset i(i - 1)/2 + j - 1. For (3, 2) that is 3 + 1 = 4,
  // the cell read directly at the end of the test.
  const int order[][2] = {{1, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {3, 3}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(&h(order[k][0], order[k][1]), h.getminp() + k) << k;
    EXPECT_EQ(&h.elem(order[k][0], order[k][1]), h.getminp() + k) << k;
  }
  h(3, 2) = 1.5;
  EXPECT_EQ(h.getminp()[4], 1.5);
}

TEST(Dfsdmat, EmptyStoresHaveNoOrder) {
  dfsdmat none;
  EXPECT_TRUE(!none);
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(none.disk_save(), 0);
  dfsdmat zero(0);
  EXPECT_EQ(zero.size(), 0);
  dfsdmat h(4);
  h.deallocate();
  EXPECT_TRUE(!h);
  EXPECT_EQ(h.size(), 0);
}

TEST(Dfsdmat, BorrowedBlocksComeFromTheEngine) {
  gradient_structure engine;
  {
    // The block ends the life of the store before its buffer is read again below. A disk_save of 1
    // goes with borrowed storage here; stores with a block of their own report 0.
    dfsdmat over_memblock(5, engine);
    EXPECT_EQ(over_memblock.getminp(), gradient_structure::get_ARRAY_MEMBLOCK_BASE());
    EXPECT_EQ(over_memblock.disk_save(), 1);
    // The last element of order 5 has the offset 10 + 4 = 14, where the value is looked up after
    // the store is gone.
    over_memblock(5, 5) = 2.0;
  }
  // This flag is global and makes a store built from an order alone use the buffer at hessian_ptr.
  // It is set back to 0 after the block so that later stores are not affected.
  gradient_structure::set_USE_FOR_HESSIAN(1);
  {
    dfsdmat over_stack(4);
    EXPECT_EQ(over_stack.getminp(), gradient_structure::hessian_ptr);
    EXPECT_EQ(over_stack.disk_save(), 1);
    over_stack(4, 1) = 3.0;
  }
  gradient_structure::set_USE_FOR_HESSIAN(0);
  // The borrowed buffers outlive the stores that used them.
  EXPECT_EQ(gradient_structure::hessian_ptr[6], 3.0);
  EXPECT_EQ(gradient_structure::get_ARRAY_MEMBLOCK_BASE()[14], 2.0);
}

TEST(Dfsdmat, BorrowedBufferTooSmallGivesABlockOfItsOwn) {
  gradient_structure engine;
  const long entries = gradient_structure::GRAD_STACK1->true_length;
  // An order whose n(n+1)/2 doubles exceed the gradient stack's buffer.
  int order = 1;
  // Doubling finds an order that is too large without a search for the exact limit. For a buffer
  // of 1000 bytes, order 8 needs 36 * 8 = 288 and order 16 needs 136 * 8 = 1088, so the loop would
  // stop at 16. The wide type keeps the product from overflowing int.
  while (static_cast<long long>(order) * (order + 1) / 2 * 8 <=
         entries * static_cast<long long>(sizeof(grad_stack_entry)))
    order *= 2;
  gradient_structure::set_USE_FOR_HESSIAN(1);
  {
    dfsdmat big(order);
    EXPECT_EQ(big.size(), order);
    EXPECT_NE(big.getminp(), gradient_structure::hessian_ptr);
    EXPECT_EQ(big.disk_save(), 0);
    // Writing the last and the first packed element touches both ends of the block, so a block
    // that was cut short to the buffer's size would not do.
    big(order, order) = 4.0;
    big(1, 1) = 5.0;
    EXPECT_EQ(big.getminp()[0], 5.0);
  }
  gradient_structure::set_USE_FOR_HESSIAN(0);
  // The same for the array memory block.
  int block_order = 1;
  while (static_cast<unsigned long long>(block_order) * (block_order + 1) / 2 * 8 <=
         gradient_structure::ARRAY_MEMBLOCK_SIZE)
    block_order *= 2;
  dfsdmat over_memblock(block_order, engine);
  EXPECT_EQ(over_memblock.size(), block_order);
  EXPECT_NE(over_memblock.getminp(), gradient_structure::get_ARRAY_MEMBLOCK_BASE());
  EXPECT_EQ(over_memblock.disk_save(), 0);
  over_memblock(block_order, 1) = 6.0;
}

TEST(DfsdmatDeath, NegativeOrderEndsTheRun) {
  EXPECT_FATAL(dfsdmat wrong(-1), 1, "Error -- the order of a dfsdmat must not be negative, it was -1\n");
}

TEST(PrintSelectors, RememberTheVectorToPrint) {
  dvector v(1, 3);
  const pre_column_print column(v);
  const pre_zero_print zero(v);
  // The selector keeps the address of the vector and not a copy, so the vector must outlive it.
  EXPECT_EQ(column.ptr, &v);
  EXPECT_EQ(zero.ptr, &v);
}
