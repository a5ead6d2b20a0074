// The deterministic quicksort behind every sort: an explicit stack that keeps
// the larger part pending while the smaller is processed, straight insertion
// for ranges of at most 7 elements, and a partition element chosen by a small
// linear congruential sequence (the scheme of the Numerical Recipes sort).
// The matrix forms sort a copy of one column with the index form.
#include "arith/sort.hpp"

#include <string>
#include <vector>

#include "arith/dmatrix_slices.hpp"
#include "arith/integer_matrix_arithmetic.hpp"
#include "engine/exit_hooks.hpp"

namespace {

const char* const dvector_stack_message = "Need to increase the stack in sort(_CONST dvector&)\n";
const char* const ivector_stack_message = "Need to increase the stack in sort(_CONST ivector&)\n";

// Sorts a[1..n] in ascending order; when tag is not null, tag[1..n] moves in
// step with a. Returns false, before writing any stack entry beyond nstack,
// when the stack proves too small; a is then only partly sorted.
template <class T>
bool quicksort(T* a, int* tag, int n, int nstack) {
  // Entries 1..nstack; pending ranges are pushed as (l, r) pairs.
  std::vector<int> stack(static_cast<std::size_t>(nstack > 0 ? nstack : 0) + 1);
  int jstack = 0;
  int l = 1;
  int r = n;
  int jx = 0;
  for (;;) {
    if (r - l < 7) {
      // Elements before l are never greater than those in l..r, so letting
      // the insertion run down to position 1 stops where stopping at l would.
      for (int j = l + 1; j <= r; ++j) {
        const T value = a[j];
        const int value_tag = tag ? tag[j] : 0;
        int i = j - 1;
        for (; i >= 1 && !(a[i] <= value); --i) {
          a[i + 1] = a[i];
          if (tag) tag[i + 1] = tag[i];
        }
        a[i + 1] = value;
        if (tag) tag[i + 1] = value_tag;
      }
      if (jstack == 0) return true;
      r = stack[static_cast<std::size_t>(jstack)];
      l = stack[static_cast<std::size_t>(jstack - 1)];
      jstack -= 2;
      continue;
    }

    // The product can exceed 32 bits for ranges above about 270000 elements;
    // computed in 64 bits it always gives the intended place in l..r.
    jx = (jx * 211 + 1663) % 7875;
    const int pick = l + static_cast<int>(static_cast<long long>(r - l + 1) * jx / 7875);
    const T pivot = a[pick];
    const int pivot_tag = tag ? tag[pick] : 0;
    a[pick] = a[l];
    if (tag) tag[pick] = tag[l];

    // Two cursors close in from both ends, each filling the hole the other
    // left, until they meet at the pivot's place.
    int lo = l;
    int hi = r;
    int place;
    for (;;) {
      while (hi > 0 && pivot < a[hi]) --hi;
      if (hi <= lo) {
        place = lo;
        break;
      }
      a[lo] = a[hi];
      if (tag) tag[lo] = tag[hi];
      ++lo;
      while (lo <= n && a[lo] < pivot) ++lo;
      if (hi <= lo) {
        place = hi;
        break;
      }
      a[hi] = a[lo];
      if (tag) tag[hi] = tag[lo];
      --hi;
    }
    a[place] = pivot;
    if (tag) tag[place] = pivot_tag;

    jstack += 2;
    if (jstack > nstack) return false;
    if (r - place < place - l) {
      stack[static_cast<std::size_t>(jstack)] = place - 1;
      stack[static_cast<std::size_t>(jstack - 1)] = l;
      l = place + 1;
    } else {
      stack[static_cast<std::size_t>(jstack)] = r;
      stack[static_cast<std::size_t>(jstack - 1)] = place + 1;
      r = place - 1;
    }
  }
}

// The number of elements; an unallocated ivector reports size -1.
template <class Vector>
int element_count(const Vector& v) {
  return v.size() > 0 ? v.size() : 0;
}

// A copy of v sorted in ascending order; with index, the permutation too.
template <class Vector>
Vector sorted_copy(const Vector& v, const ivector* index, int nstack, const char* stack_message) {
  const int lb = v.indexmin();
  const int n = element_count(v);
  Vector result(lb, v.indexmax());
  if (n == 0) return result;
  for (int i = lb; i <= v.indexmax(); ++i) result.elem(i) = v.elem(i);

  int* tag = nullptr;
  ivector* order = nullptr;
  if (index) {
    // The caller's vector is written through the constant reference.
    order = const_cast<ivector*>(index);
    const int first = order->indexmin();
    for (int k = 0; k < n; ++k) order->elem(first + k) = lb + k;
    tag = order->get_v() + first - 1;
  }
  // Both work arrays are viewed with indices 1..n.
  if (!quicksort(result.get_v() + lb - 1, tag, n, nstack)) ad_fatal(stack_message, 1);
  if (order) order->shift(lb);
  return result;
}

template <class Vector>
bool sizes_agree(const Vector& v, const ivector& index) {
  return element_count(v) == element_count(index);
}

const char* const size_message = " Incompatible array sizes in vector v and ivector index\n";

// Rows of m reordered by the values of one column, each new row keeping the
// column range of the row it replaces.
template <class Matrix, class Vector>
Matrix rows_sorted_by(const Matrix& m, const Vector& key) {
  ivector order(m.rowmin(), m.rowmax());
  sort(key, order, 60);
  Matrix result;
  result.allocate(m);
  for (int k = m.rowmin(); k <= m.rowmax(); ++k) result(k) = m(order(k));
  return result;
}

}  // namespace

dvector sort(const dvector& v, int NSTACK) { return sorted_copy(v, nullptr, NSTACK, dvector_stack_message); }

ivector sort(const ivector& v, int NSTACK) { return sorted_copy(v, nullptr, NSTACK, ivector_stack_message); }

dvector sort(const dvector& v, const ivector& index, int NSTACK) {
  if (!sizes_agree(v, index)) {
    dvector result;
    ad_fatal(std::string(size_message) + " in dvector sort(_CONST dvector& v,_CONST ivector& index)\n", 1);
    return result;
  }
  return sorted_copy(v, &index, NSTACK, dvector_stack_message);
}

ivector sort(const ivector& v, const ivector& index, int NSTACK) {
  if (!sizes_agree(v, index)) {
    ivector result;
    ad_fatal(std::string(size_message) + " in ivector sort(_CONST ivector& v,_CONST ivector& index)\n", 1);
    return result;
  }
  return sorted_copy(v, &index, NSTACK, ivector_stack_message);
}

dmatrix sort(const dmatrix& m, int column, int NSTACK) {
  (void)NSTACK;
  return rows_sorted_by(m, ::column(m, column));
}

imatrix sort(const imatrix& m, int column, int NSTACK) {
  (void)NSTACK;
  return rows_sorted_by(m, ::column(m, column));
}
