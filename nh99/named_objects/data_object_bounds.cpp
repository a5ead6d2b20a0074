// The bounds of ivectors and descriptors at one part of a data object, and
// the report of a negative count.
#include "named_objects/data_object_bounds.hpp"

#include <string>

#include "engine/exit_hooks.hpp"

namespace data_object_bounds {

void report_negative_count(const char* s, int lo, int hi) {
  ad_fatal(std::string("Error reading data object ") + (s ? s : "") + ": the bounds " + std::to_string(lo) +
               " to " + std::to_string(hi) + " give a negative count\n",
           1);
}

bound bound_at(const ivector& b, const std::vector<int>& outer) {
  if (outer.empty()) return {false, 0};
  const int i = outer.front();
  if (!b || i < b.indexmin() || i > b.indexmax()) return {false, 0};
  return {true, b(i)};
}

namespace {

// A number descriptor is the same at every part; an array descriptor is
// indexed by the next outer index.
bound descend(const index_type& b, const int* i, const int* end) {
  if (b.isinteger() == 0) return {true, b.integer()};
  if (i == end || *i < b.indexmin() || *i > b.indexmax()) return {false, 0};
  return descend(b[*i], i + 1, end);
}

}  // namespace

bound bound_at(const index_type& b, const std::vector<int>& outer) {
  return descend(b, outer.data(), outer.data() + outer.size());
}

}  // namespace data_object_bounds
