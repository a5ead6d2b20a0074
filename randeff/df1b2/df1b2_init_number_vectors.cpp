// Vectors of random-effects parameter numbers.
#include "df1b2/df1b2_init_number_vectors.hpp"

#include "containers/ad_integer.hpp"
#include "containers/double_index_type.hpp"
#include "containers/index_type.hpp"
#include "df1b2/df1b2_output.hpp"

// Makes arrays of parameter numbers over an arbitrary index range and gives each member its phase
// and, for the bounded kind, its bounds. Both allocate methods call make_members first, since v
// points at usable members only after it, and then set the members one by one. Allocating again
// destroys the old members before new ones are made, so references to them do not survive.
template <class Element>
void df1b2_init_number_family<Element>::make_members(int min, int max) {
  members_.reset();
  v = nullptr;
  index_min = min;
  index_max = max;
  // An empty range leaves v null, and the callers' loops then do nothing.
  if (max < min) return;
  members_.reset(new Element[max - min + 1]);
  // With min = 3, v[3] is the first member of the array.
  v = members_.get() - min;
}

void df1b2_init_number_vector::allocate(int min, int max, const index_type& phase) {
  make_members(min, max);
  for (int i = min; i <= max; ++i) v[i].allocate(ad_integer(phase[i]));
}

void df1b2_init_bounded_number_vector::allocate(int min, int max, const double_index_type& bmin,
                                                const double_index_type& bmax, const index_type& phase) {
  make_members(min, max);
  for (int i = min; i <= max; ++i) v[i].allocate(ad_double(bmin[i]), ad_double(bmax[i]), ad_integer(phase[i]));
}

namespace {

template <class Family>
std::ostream& write_members(std::ostream& s, const Family& x) {
  // The cast selects the member's variable part for output; an empty range writes nothing.
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) s << static_cast<const df1b2variable&>(x(i)) << " ";
  return s;
}

}  // namespace

std::ostream& operator<<(std::ostream& s, const df1b2_init_number_vector& x) { return write_members(s, x); }
std::ostream& operator<<(std::ostream& s, const df1b2_init_bounded_number_vector& x) {
  return write_members(s, x);
}
