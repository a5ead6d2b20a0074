// The sparse Cholesky factorisation (see the header). The factor is stored
// by columns, each column's rows ascending with the diagonal first; column j
// holds j, the rows of H's column j below the diagonal and the rows of its
// children in the elimination tree (the columns whose first row below the
// diagonal is j), which is where the factorisation fills in.
#include "linear_algebra/sparse_choleski.hpp"

#include <algorithm>
#include <cmath>

sparse_choleski::sparse_choleski(const dcompressed_triplet& t)
    : n_(t.get_n()), first_entry_(t.indexmin()) {
  std::vector<std::vector<int>> below(n_ + 1);
  for (int k = t.indexmin(); k <= t.indexmax(); ++k) {
    const int i = std::max(t(1, k), t(2, k));
    const int j = std::min(t(1, k), t(2, k));
    if (i > j) below[j].push_back(i);
  }
  std::vector<std::vector<int>> children(n_ + 1);
  start_.push_back(0);
  for (int j = 1; j <= n_; ++j) {
    std::vector<int> s = below[j];
    for (int c : children[j]) {
      for (int p = start_[c - 1] + 1; p < start_[c]; ++p) {
        if (rows_[p] > j) s.push_back(rows_[p]);
      }
    }
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    if (!s.empty()) children[s.front()].push_back(j);
    rows_.push_back(j);
    rows_.insert(rows_.end(), s.begin(), s.end());
    start_.push_back(static_cast<int>(rows_.size()));
  }
  l_.assign(rows_.size(), 0.0);
  for (int k = t.indexmin(); k <= t.indexmax(); ++k) {
    entry_at_.push_back(position(std::max(t(1, k), t(2, k)), std::min(t(1, k), t(2, k))));
  }
}

int sparse_choleski::position(int i, int j) const {
  const auto first = rows_.begin() + start_[j - 1];
  const auto last = rows_.begin() + start_[j];
  return static_cast<int>(std::lower_bound(first, last, i) - rows_.begin());
}

bool sparse_choleski::factor(const dcompressed_triplet& t) {
  std::fill(l_.begin(), l_.end(), 0.0);
  for (int k = t.indexmin(); k <= t.indexmax(); ++k) {
    l_[entry_at_[k - first_entry_]] += t(k);
  }
  const int n = n_;
  std::vector<double> w(n + 1, 0.0);
  // head[r]: the first of the columns whose next row to subtract is r;
  // link chains them; next[k]: that row's position in column k.
  std::vector<int> head(n + 1, 0);
  std::vector<int> link(n + 1, 0);
  std::vector<int> next(n + 1, 0);
  auto wait_for_next_row = [&](int k, int p) {
    next[k] = p;
    if (p < start_[k]) {
      const int r = rows_[p];
      link[k] = head[r];
      head[r] = k;
    }
  };
  for (int j = 1; j <= n_; ++j) {
    const int begin = start_[j - 1];
    const int end = start_[j];
    for (int p = begin; p < end; ++p) w[rows_[p]] = l_[p];
    int k = head[j];
    head[j] = 0;
    while (k != 0) {
      const int following = link[k];
      const int p = next[k];
      const double ljk = l_[p];
      for (int q = p; q < start_[k]; ++q) {
        w[rows_[q]] -= l_[q] * ljk;
      }
      wait_for_next_row(k, p + 1);
      k = following;
    }
    const double d = w[j];
    if (!(d > 0.0)) return false;
    const double ljj = std::sqrt(d);
    l_[begin] = ljj;
    w[j] = 0.0;
    for (int p = begin + 1; p < end; ++p) {
      double& wi = w[rows_[p]];
      l_[p] = wi / ljj;
      wi = 0.0;
    }
    wait_for_next_row(j, begin + 1);
  }
  return true;
}

double sparse_choleski::log_det() const {
  double s = 0.0;
  for (int j = 1; j <= n_; ++j) s += std::log(l_[start_[j - 1]]);
  return 2.0 * s;
}

dvector sparse_choleski::solve(const dvector& b) const {
  dvector y(1, n_);
  for (int j = 1; j <= n_; ++j) y(j) = b(b.indexmin() + j - 1);
  for (int j = 1; j <= n_; ++j) {
    const int begin = start_[j - 1];
    y(j) /= l_[begin];
    for (int p = begin + 1; p < start_[j]; ++p) {
      y(rows_[p]) -= l_[p] * y(j);
    }
  }
  for (int j = n_; j >= 1; --j) {
    const int begin = start_[j - 1];
    for (int p = begin + 1; p < start_[j]; ++p) {
      y(j) -= l_[p] * y(rows_[p]);
    }
    y(j) /= l_[begin];
  }
  return y;
}

dvector sparse_choleski::inverse_on_pattern() const {
  // Z = H^-1 satisfies Z L = L'^-1, upper triangular with 1 / L(j, j) on the
  // diagonal: column j of that gives Z(i, j) for the rows i of L's column j
  // from the entries Z(i, k) of later columns, which the pattern holds.
  std::vector<double> z(l_.size(), 0.0);
  auto z_at = [&](int i, int k) { return z[position(std::max(i, k), std::min(i, k))]; };
  for (int j = n_; j >= 1; --j) {
    const int begin = start_[j - 1];
    const int end = start_[j];
    const double ljj = l_[begin];
    for (int p = begin + 1; p < end; ++p) {
      const int i = rows_[p];
      double s = 0.0;
      for (int q = begin + 1; q < end; ++q) {
        s += l_[q] * z_at(i, rows_[q]);
      }
      z[p] = -s / ljj;
    }
    double s = 0.0;
    for (int q = begin + 1; q < end; ++q) s += l_[q] * z[q];
    z[begin] = (1.0 / ljj - s) / ljj;
  }
  dvector r(first_entry_, first_entry_ + static_cast<int>(entry_at_.size()) - 1);
  for (int k = r.indexmin(); k <= r.indexmax(); ++k) {
    r(k) = z[entry_at_[k - first_entry_]];
  }
  return r;
}

dvector symmetric_product(const dcompressed_triplet& t, const dvector& x) {
  dvector y(x.indexmin(), x.indexmax());
  y.initialize();
  const int base = x.indexmin() - 1;
  for (int k = t.indexmin(); k <= t.indexmax(); ++k) {
    const int i = t(1, k) + base;
    const int j = t(2, k) + base;
    y(i) += t(k) * x(j);
    if (i != j) y(j) += t(k) * x(i);
  }
  return y;
}

void positivize(dcompressed_triplet& t, double d) {
  for (int k = t.indexmin(); k <= t.indexmax(); ++k) {
    if (t(1, k) == t(2, k)) t(k) += d;
  }
}
