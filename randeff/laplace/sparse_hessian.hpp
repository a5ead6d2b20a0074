// The full random-effects Hessian in its sparse form (-shess): compressed
// triplets holding each pair of random effects that share a separable call
// once, as (i, j) with i >= j, sorted by column and then row, and the same
// pattern for its adjoint. The passes meet the pairs call by call in the
// same order every time, so the k-th pair met keeps the position it was
// found at (sparse_position), and a pass only counts (sparse_count for the
// Hessian, sparse_adjoint_count for the adjoint).
#pragma once

#include "containers/compressed_triplet.hpp"

class laplace_approximation_calculator;

// The cell of pair (i, j), i >= j, as the count-th pair of a pass (count is
// advanced): its position from sparse_position, looked up in t's pattern
// and kept there when the pair is met for the first time.
double& sparse_hessian_cell(laplace_approximation_calculator& c, dcompressed_triplet& t, int& count,
                            int i, int j);
