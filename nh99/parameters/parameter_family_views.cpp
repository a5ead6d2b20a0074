// The variable-vector constructors from the families of numbers (the engine
// type's constructors from framework classes live here, with the framework)
// and the two views built on them.
#include "parameters/parameter_family_views.hpp"

namespace {

// t's bounds, cleared by a recorded initialize() so earlier adjoints are
// dropped, then element i = member i by the recorded scalar assignment,
// upwards from the lowest index.
template <class Family>
void copy_members(dvar_vector& x, const Family& t) {
  x.allocate(t.indexmin(), t.indexmax());
  x.initialize();
  if (!t.allocated()) return;
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) x.elem(i) = static_cast<const prevariable&>(t[i]);
}

template <class Family>
void share_members(dvar_matrix& m, const Family& t) {
  if (!t.allocated()) return;
  m.allocate(t.indexmin(), t.indexmax());
  if (!m.get_shape()) return;
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) m.elem(i).shallow_copy(t[i]);
}

}  // namespace

dvar_vector::dvar_vector(const param_init_number_vector& t) { copy_members(*this, t); }

dvar_vector::dvar_vector(const param_init_bounded_number_vector& t) { copy_members(*this, t); }

vector_kludge::vector_kludge(const param_init_number_vector& t) : dvar_vector(t) {}

vector_kludge::vector_kludge(const param_init_bounded_number_vector& t) : dvar_vector(t) {}

matrix_kludge::matrix_kludge(const param_init_vector_vector& t) { share_members(*this, t); }

matrix_kludge::matrix_kludge(const param_init_bounded_vector_vector& t) { share_members(*this, t); }
