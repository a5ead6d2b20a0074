// Allocation of the parameter families. Each family makes its members as one
// array and allocates them in increasing index order, so the registry sees
// member min first and member max last; the per-member arguments are index
// descriptors read at the member's index (a single number serves them all).
#include "parameters/parameter_families.hpp"

#include <new>
#include <string>

#include "containers/ad_integer.hpp"
#include "engine/exit_hooks.hpp"

// The family owns its copy of the descriptor and replaces an earlier one. Members already built
// are not touched: the values reach them in allocate_members, so this has to be called before
// allocate.
template <class Element>
void parameter_family<Element>::set_initial_value(const double_index_type& x) {
  delete it;
  it = new double_index_type(x);
}

// v was shifted down by index_min, so adding index_min gives back the pointer that new[] returned;
// index_min must not change while the array lives. Clearing both pointers makes a repeated call do
// nothing.
template <class Element>
void parameter_family<Element>::deallocate() {
  delete it;
  it = nullptr;
  if (v == nullptr) return;
  delete[] (v + index_min);
  v = nullptr;
}

template <class Element>
void parameter_family<Element>::set_scalefactor(double s) {
  if (v == nullptr) return;
  // The qualified name calls the version in initial_params directly, with no virtual dispatch and
  // past any function of the same name in Element.
  for (int i = index_min; i <= index_max; ++i) v[i].initial_params::set_scalefactor(s);
}

// Each member takes the entry at its own index, so s must cover index_min..index_max; a family
// 3..5 reads s(3), s(4) and s(5).
template <class Element>
void parameter_family<Element>::set_scalefactor(const dvector& s) {
  if (v == nullptr) return;
  for (int i = index_min; i <= index_max; ++i) v[i].initial_params::set_scalefactor(s(i));
}

// The result is numbered like the family, so s(i) belongs to v[i] and can be handed back to
// set_scalefactor. Without members it is an empty vector.
template <class Element>
dvector parameter_family<Element>::get_scalefactor() const {
  if (v == nullptr) return dvector();
  dvector s(index_min, index_max);
  for (int i = index_min; i <= index_max; ++i) s(i) = v[i].initial_params::get_scalefactor();
  return s;
}

// Shared by the allocate functions below, which differ only in the callback that turns the
// descriptors into one member's arguments. An empty range (max < min) returns with v null, the
// state that the scale factor functions and deallocate test for.
template <class Element>
template <class AllocateMember>
void parameter_family<Element>::allocate_members(int min, int max, const char* name,
                                                 AllocateMember allocate_member) {
  index_min = min;
  index_max = max;
  v = nullptr;
  if (max < min) return;
  // Widened before the subtraction, since the count may not fit an int: -2000000000..2000000000
  // has 4000000001 members.
  const long long n = static_cast<long long>(max) - min + 1;
  // The nothrow form reports a failed allocation as a null pointer, which the test below turns
  // into the fatal exit. The members are only default constructed here; their ranges, names and
  // phases come from allocate_member.
  Element* members = new (std::nothrow) Element[static_cast<std::size_t>(n)];
  if (members == nullptr) {
    ad_fatal(" error trying to allocate memory in param_init_vector_vector \n", 1);
    return;
  }
  // Shifted so that v takes family indices directly: with min = 3, v[3] is members[0].
  v = members - min;
  const std::string stem = name ? name : "";
  for (int i = min; i <= max; ++i) {
    // Must come before allocate_member, because a member's allocate falls back on its initial
    // value when no file supplies one. Without a descriptor the member keeps its own default.
    if (it) v[i].set_initial_value(ad_double((*it)[i]));
    // Member 3 of a family named b is called b[3]. The string lasts for this pass only, so the
    // pointer given to the member is not valid after it.
    const std::string member_name = stem + "[" + std::to_string(i) + "]";
    allocate_member(v[i], i, member_name.c_str());
  }
}

// The template bodies are in this source file, so a family over another element type needs its own
// line here to link. These lines do not instantiate allocate_members, a template in its own right;
// the calls below do, so they have to stay in this file.
template class parameter_family<param_init_number>;
template class parameter_family<param_init_bounded_number>;
template class parameter_family<param_init_vector>;
template class parameter_family<param_init_bounded_vector>;
template class parameter_family<param_init_matrix>;
template class parameter_family<param_init_bounded_matrix>;

// ---- numbers ----

void param_init_number_vector::allocate(int min, int max, const index_type& phase, const char* name) {
  // Capturing by reference is enough because the callback runs only inside allocate_members, while
  // the descriptors are still alive.
  allocate_members(min, max, name, [&](param_init_number& p, int i, const char* s) {
    p.allocate(ad_integer(phase[i]), s);
  });
}

// The 1 serves as the phase descriptor, giving every member phase 1.
void param_init_number_vector::allocate(int min, int max, const char* name) { allocate(min, max, 1, name); }

void param_init_bounded_number_vector::allocate(int min, int max, const double_index_type& bmin,
                                                const double_index_type& bmax, const index_type& phase,
                                                const char* name) {
  allocate_members(min, max, name, [&](param_init_bounded_number& p, int i, const char* s) {
    p.allocate(ad_double(bmin[i]), ad_double(bmax[i]), ad_integer(phase[i]), s);
  });
}

void param_init_bounded_number_vector::allocate(int min, int max, const double_index_type& bmin,
                                                const double_index_type& bmax, const char* name) {
  allocate(min, max, bmin, bmax, 1, name);
}

// ---- vectors ----

void param_init_vector_vector::allocate(int min, int max, const index_type& lo, const index_type& hi,
                                        const index_type& phase, const char* name) {
  // The ranges may differ between members. One with hi below lo, such as 1..0, keeps its index in
  // the family but is registered with phase -1 whatever phase[i] says.
  allocate_members(min, max, name, [&](param_init_vector& p, int i, const char* s) {
    p.allocate(ad_integer(lo[i]), ad_integer(hi[i]), ad_integer(phase[i]), s);
  });
}

void param_init_vector_vector::allocate(int min, int max, const index_type& lo, const index_type& hi,
                                        const char* name) {
  allocate(min, max, lo, hi, 1, name);
}

void param_init_bounded_vector_vector::allocate(int min, int max, const index_type& lo, const index_type& hi,
                                                const double_index_type& bmin, const double_index_type& bmax,
                                                const index_type& phase, const char* name) {
  // Each member needs bmin[i] < bmax[i]. With bounds 0 and 10 and no file open, an initial value
  // of 4 is kept, while 12 is not inside the bounds and the elements start at the midpoint 5.
  allocate_members(min, max, name, [&](param_init_bounded_vector& p, int i, const char* s) {
    p.allocate(ad_integer(lo[i]), ad_integer(hi[i]), ad_double(bmin[i]), ad_double(bmax[i]),
               ad_integer(phase[i]), s);
  });
}

void param_init_bounded_vector_vector::allocate(int min, int max, const index_type& lo, const index_type& hi,
                                                const double_index_type& bmin, const double_index_type& bmax,
                                                const char* name) {
  allocate(min, max, lo, hi, bmin, bmax, 1, name);
}

// ---- matrices ----

// A member without rows is registered with phase -1, never estimated. The
// integer form of the members' allocate does just that for an empty row
// range, while their ragged form would keep the phase, so it takes those.
void param_init_matrix_vector::allocate(int min, int max, const index_type& rlo, const index_type& rhi,
                                        const index_type& clo, const index_type& chi, const index_type& phase,
                                        const char* name) {
  allocate_members(min, max, name, [&](param_init_matrix& p, int i, const char* s) {
    const int rl = ad_integer(rlo[i]);
    const int rh = ad_integer(rhi[i]);
    const int ph = ad_integer(phase[i]);
    if (rh < rl) {
      p.allocate(rl, rh, 1, 0, ph, s);
    } else {
      // clo[i] and chi[i] are passed on as descriptors and not reduced to integers, so the rows of
      // one member can have different column ranges. The branch above never reads them.
      p.allocate(ad_integer(rl), ad_integer(rh), clo[i], chi[i], ph, s);
    }
  });
}

void param_init_matrix_vector::allocate(int min, int max, const index_type& rlo, const index_type& rhi,
                                        const index_type& clo, const index_type& chi, const char* name) {
  allocate(min, max, rlo, rhi, clo, chi, 1, name);
}

void param_init_bounded_matrix_vector::allocate(int min, int max, const index_type& rlo, const index_type& rhi,
                                                const index_type& clo, const index_type& chi,
                                                const double_index_type& bmin, const double_index_type& bmax,
                                                const index_type& phase, const char* name) {
  // The bounds are read before the row test because both forms take them; one pair holds for the
  // whole member, whatever the shape of its rows.
  allocate_members(min, max, name, [&](param_init_bounded_matrix& p, int i, const char* s) {
    const int rl = ad_integer(rlo[i]);
    const int rh = ad_integer(rhi[i]);
    const double lower = ad_double(bmin[i]);
    const double upper = ad_double(bmax[i]);
    const int ph = ad_integer(phase[i]);
    if (rh < rl) {
      p.allocate(rl, rh, 1, 0, lower, upper, ph, s);
    } else {
      p.allocate(ad_integer(rl), ad_integer(rh), clo[i], chi[i], lower, upper, ph, s);
    }
  });
}

void param_init_bounded_matrix_vector::allocate(int min, int max, const index_type& rlo, const index_type& rhi,
                                                const index_type& clo, const index_type& chi,
                                                const double_index_type& bmin, const double_index_type& bmax,
                                                const char* name) {
  // Phase 1 applies to the members that have rows; those without still end up with phase -1.
  allocate(min, max, rlo, rhi, clo, chi, bmin, bmax, 1, name);
}
