// Vector and matrix arguments of a separable call.
#include "laplace/funnel_init_containers.hpp"

#include "containers/imatrix.hpp"
#include "containers/index_type.hpp"
#include "containers/ivector.hpp"
#include "df1b2/init_df1b2variable.hpp"
#include "random_effects/init_df1b2vector.hpp"

namespace {

// A source element that stands for no parameter element (an intermediate,
// -1, or an element taking no part in this phase, 0) is a constant of the
// call, as a scalar argument with global number 0 is.
int global_number(const df1b2variable& source) { return source.ind_index > 0 ? source.ind_index : 0; }

// Registers an argument by its source's first element.
void join_list(funnel_init_var& f, const df1b2variable& first) {
  if (global_number(first) == 0) {
    f.add_to_inactive_list();
  } else {
    f.add_to_list();
  }
}

// The element takes a share of the independent y(ii) and answers to the
// source element's global number.
void share_independent(df1b2variable& own, const df1b2variable& source, const init_df1b2vector& y,
                       int ii) {
  own = static_cast<const df1b2variable&>(y(ii));
  own.ind_index = global_number(source);
}

}  // namespace

funnel_init_df1b2vector::funnel_init_df1b2vector(const df1b2vector& x) : p(&x) {
  noallocate(x.indexmin(), x.indexmax());
  if (x.indexmin() <= x.indexmax()) {
    join_list(*this, x(x.indexmin()));
  } else {
    add_to_inactive_list();
  }
}

void funnel_init_df1b2vector::allocate() {
  deallocate();
  df1b2vector::allocate(p->indexmin(), p->indexmax());
  for (int i = p->indexmin(); i <= p->indexmax(); ++i) (*this)(i) = *(*p)(i).u;
}

void funnel_init_df1b2vector::xinit(init_df1b2vector& y, int& ii) {
  for (int i = p->indexmin(); i <= p->indexmax(); ++i) y(ii++) = *(*p)(i).u;
}

void funnel_init_df1b2vector::set_value(const init_df1b2vector& y, const int& ii, const df1b2variable&) {
  int k = ii;
  for (int i = p->indexmin(); i <= p->indexmax(); ++i) share_independent((*this)(i), (*p)(i), y, k++);
}

void funnel_init_df1b2vector::set_index(imatrix& M, int& ii) {
  for (int i = p->indexmin(); i <= p->indexmax(); ++i) {
    M(ii, 1) = global_number((*p)(i));
    ++ii;
  }
}

int funnel_init_df1b2vector::nvar_calc() { return p->indexmax() - p->indexmin() + 1; }

funnel_init_df1b2matrix::funnel_init_df1b2matrix(const df1b2matrix& x) : p(&x) {
  const bool has_elements = x.allocated() && x.indexmin() <= x.indexmax() && x(x.indexmin()).allocated() &&
                            x.colmin() <= x.colmax();
  if (has_elements) {
    join_list(*this, x(x.indexmin(), x.colmin()));
  } else {
    add_to_inactive_list();
  }
  if (!x.allocated()) return;
  // Each row over the source row's bounds; the elements get no blocks until
  // the call gives them shares of its independents or constants.
  ivector lb(x.indexmin(), x.indexmax());
  ivector ub(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    lb(i) = x(i).indexmin();
    ub(i) = x(i).indexmax();
  }
  df1b2variable::noallocate = 1;
  df1b2matrix::allocate(x.indexmin(), x.indexmax(), index_type(lb), index_type(ub));
  df1b2variable::noallocate = 0;
}

template <class Visit>
void funnel_init_df1b2matrix::each_element(Visit visit) const {
  if (!p->allocated()) return;
  for (int i = p->indexmin(); i <= p->indexmax(); ++i) {
    const df1b2vector& row = (*p)(i);
    for (int j = row.indexmin(); j <= row.indexmax(); ++j) visit((*this)(i, j), row(j));
  }
}

void funnel_init_df1b2matrix::xinit(init_df1b2vector& y, int& ii) {
  each_element([&](df1b2variable&, const df1b2variable& source) { y(ii++) = *source.u; });
}

void funnel_init_df1b2matrix::set_value(const init_df1b2vector& y, const int& ii, const df1b2variable&) {
  int k = ii;
  each_element([&](df1b2variable& own, const df1b2variable& source) { share_independent(own, source, y, k++); });
}

void funnel_init_df1b2matrix::set_index(imatrix& M, int& ii) {
  each_element([&](df1b2variable&, const df1b2variable& source) {
    M(ii, 1) = global_number(source);
    ++ii;
  });
}

int funnel_init_df1b2matrix::nvar_calc() {
  int n = 0;
  each_element([&](df1b2variable&, const df1b2variable&) { ++n; });
  return n;
}

void funnel_init_df1b2matrix::set_constant() {
  each_element([](df1b2variable& own, const df1b2variable& source) { own = df1b2variable(*source.u); });
}
