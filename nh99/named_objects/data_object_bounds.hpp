// The counts that the bounds of a data object give. A pair whose upper bound
// lies more than one below its lower bound gives a negative count of
// elements, which comes from a wrong count in the data file (a negative
// number of observations, say): it ends the run naming the object instead of
// leaving the object silently empty. A lower bound one above the upper is
// the count 0 and stays an empty object. The total count lets the reader
// refuse an object the rest of the file cannot hold before allocating it.
#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

#include "containers/ad_integer.hpp"
#include "containers/index_type.hpp"
#include "containers/ivector.hpp"

namespace data_object_bounds {

// "Error reading data object <s>: the bounds <lo> to <hi> give a negative
// count" on standard error, then the exit hook with status 1.
void report_negative_count(const char* s, int lo, int hi);

// The bound that b gives to the part reached through the indices of the
// outer levels, outermost first: an int the same everywhere, an ivector one
// per outermost index, a descriptor level by level. An index that the
// ivector or descriptor does not cover gives nothing to check (the array's
// own allocation reports the mismatch).
struct bound {
  bool known;
  int value;
};
inline bound bound_at(int b, const std::vector<int>&) { return {true, b}; }
inline bound bound_at(const ad_integer& b, const std::vector<int>&) { return {true, int(b)}; }
bound bound_at(const ivector& b, const std::vector<int>& outer);
bound bound_at(const index_type& b, const std::vector<int>& outer);

// Bounds that are the same for every part need checking at one part only.
template <class Bound>
constexpr bool differs_by_part = !std::is_same_v<Bound, int> && !std::is_same_v<Bound, ad_integer>;

// Counts of elements saturate here, far above anything a file can hold, so
// that bounds of several levels cannot overflow the count.
constexpr long long count_limit = 1LL << 62;
inline long long capped_sum(long long a, long long b) { return a > count_limit - b ? count_limit : a + b; }
inline long long capped_product(long long a, long long b) {
  return (a != 0 && b > count_limit / a) ? count_limit : a * b;
}

// The number of elements the bounds give below the outer indices, after
// checking each level; a level whose bounds are not known counts nothing.
template <class Lo, class Hi, class... Inner>
long long count_levels(const char* s, std::vector<int>& outer, const Lo& lo, const Hi& hi,
                       const Inner&... inner) {
  const bound l = bound_at(lo, outer);
  const bound h = bound_at(hi, outer);
  if (!l.known || !h.known) return 0;
  const long long parts = static_cast<long long>(h.value) - l.value + 1;
  if (parts < 0) {
    report_negative_count(s, l.value, h.value);
    return 0;
  }
  if constexpr (sizeof...(Inner) == 0) {
    return parts;
  } else if constexpr (!(differs_by_part<Inner> || ...)) {
    if (parts == 0) return 0;
    outer.push_back(l.value);
    const long long each = count_levels(s, outer, inner...);
    outer.pop_back();
    return capped_product(parts, each);
  } else {
    long long total = 0;
    for (long long i = l.value; i <= h.value; ++i) {
      outer.push_back(static_cast<int>(i));
      total = capped_sum(total, count_levels(s, outer, inner...));
      outer.pop_back();
    }
    return total;
  }
}

// Checks every level of the bounds of the object s, given as pairs from the
// outermost level in, as its allocate takes them, and returns the number of
// elements they give (at most count_limit).
template <class... Bounds>
long long check_counts(const char* s, const Bounds&... bounds) {
  std::vector<int> outer;
  return count_levels(s, outer, bounds...);
}

}  // namespace data_object_bounds
