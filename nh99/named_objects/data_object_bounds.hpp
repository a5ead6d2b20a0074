// The counts that the bounds of a data object give. A pair whose upper bound
// lies more than one below its lower bound gives a negative count of
// elements, which comes from a wrong count in the data file (a negative
// number of observations, say): it ends the run naming the object instead of
// leaving the object silently empty. A lower bound one above the upper is
// the count 0 and stays an empty object.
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

template <class Lo, class Hi, class... Inner>
void check_levels(const char* s, std::vector<int>& outer, const Lo& lo, const Hi& hi, const Inner&... inner) {
  const bound l = bound_at(lo, outer);
  const bound h = bound_at(hi, outer);
  if (!l.known || !h.known) return;
  if (static_cast<long long>(h.value) < static_cast<long long>(l.value) - 1) {
    report_negative_count(s, l.value, h.value);
    return;
  }
  if constexpr (sizeof...(Inner) > 0) {
    const int last = (differs_by_part<Inner> || ...) ? h.value : std::min(h.value, l.value);
    for (long long i = l.value; i <= last; ++i) {
      outer.push_back(static_cast<int>(i));
      check_levels(s, outer, inner...);
      outer.pop_back();
    }
  }
}

// Checks every level of the bounds of the object s, given as pairs from the
// outermost level in, as its allocate takes them.
template <class... Bounds>
void check_counts(const char* s, const Bounds&... bounds) {
  std::vector<int> outer;
  check_levels(s, outer, bounds...);
}

}  // namespace data_object_bounds
