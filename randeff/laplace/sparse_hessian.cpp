// The sparse form of the full random-effects Hessian (see the header): its
// pattern from the random effects of each separable call, and the cells the
// passes add into.
#include "laplace/sparse_hessian.hpp"

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

#include "engine/exit_hooks.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// The position of (i, j) in t's pattern (sorted by column, then row), or 0.
int find_pair(const dcompressed_triplet& t, int i, int j) {
  int lo = t.indexmin();
  int hi = t.indexmax();
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::pair<int, int> at(t(2, mid), t(1, mid));
    if (at == std::make_pair(j, i)) return mid;
    if (at < std::make_pair(j, i)) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return 0;
}

}  // namespace

void laplace_approximation_calculator::allocate_sparse_hessian() {
  const imatrix& lists = *separable_re_lists;
  std::vector<std::pair<int, int>> pairs;  // (column, row)
  int pairs_per_pass = 0;
  for (int i = 1; i <= num_random_effects; ++i) pairs.emplace_back(i, i);
  for (int c = lists.rowmin(); c <= lists.rowmax(); ++c) {
    const ivector& r = lists(c);
    const int m = r.indexmax() - r.indexmin() + 1;
    pairs_per_pass += m * (m + 1) / 2;
    for (int a = r.indexmin(); a <= r.indexmax(); ++a) {
      for (int b = r.indexmin(); b <= r.indexmax(); ++b) {
        if (r(a) > r(b)) pairs.emplace_back(r(b), r(a));
      }
    }
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  const int nnz = static_cast<int>(pairs.size());
  delete sparse_hessian;
  delete sparse_hessian_adjoint;
  sparse_hessian = new dcompressed_triplet(1, nnz, num_random_effects);
  sparse_hessian_adjoint = new dcompressed_triplet(1, nnz, num_random_effects);
  for (int k = 1; k <= nnz; ++k) {
    for (dcompressed_triplet* t : {sparse_hessian, sparse_hessian_adjoint}) {
      (*t)(1, k) = pairs[static_cast<std::size_t>(k - 1)].second;
      (*t)(2, k) = pairs[static_cast<std::size_t>(k - 1)].first;
    }
  }
  sparse_hessian->get_x().initialize();
  sparse_hessian_adjoint->get_x().initialize();
  delete sparse_position;
  sparse_position = new ivector(1, pairs_per_pass);
  sparse_position->initialize();
  sparse_count = 0;
  sparse_adjoint_count = 0;
  // The dense matrices are not needed beside the sparse ones.
  hessian.deallocate();
  hessian_adjoint.deallocate();
}

double& sparse_hessian_cell(laplace_approximation_calculator& c, dcompressed_triplet& t, int& count,
                            int i, int j) {
  ivector& positions = *c.sparse_position;
  static double nowhere = 0.0;
  ++count;
  if (count > positions.indexmax()) {
    std::cerr << "this can't happen\n";
    ad_exit(1);
    return nowhere;
  }
  int& p = positions(count);
  if (p == 0 || t(1, p) != i || t(2, p) != j) p = find_pair(t, i, j);
  if (p == 0) {
    std::cerr << "this can't happen\n";
    ad_exit(1);
    return nowhere;
  }
  return t(p);
}
