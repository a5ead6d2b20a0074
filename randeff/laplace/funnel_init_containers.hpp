// Vector and matrix arguments of a separable call: a copy of a second-order
// vector or matrix whose elements stand for parameter elements (their
// ind_index holds the global number) becomes local independents of the
// call, one per element, in index order (a matrix row by row). A source
// whose first element stands for no parameter element (ind_index below 1)
// makes an inactive argument: its elements become constants of the call.
#pragma once

#include "df1b2/df1b2matrix.hpp"
#include "df1b2/df1b2vector.hpp"
#include "laplace/funnel_init_var.hpp"

class dvector;

class funnel_init_df1b2vector : public funnel_init_var, public df1b2vector {
 public:
  // The source must outlive the call.
  explicit funnel_init_df1b2vector(const df1b2vector& x);

  // The source's bounds, each element a constant of the source's value.
  void allocate() override;
  void xinit(init_df1b2vector& y, int& ii) override;
  void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) override;
  void set_index(imatrix& M, int& ii) override;
  int nvar_calc() override;
  void set_constant() override { allocate(); }

 private:
  const df1b2vector* p;
};

class funnel_init_df1b2matrix : public funnel_init_var, public df1b2matrix {
 public:
  // Takes the source's shape, ragged rows included; the source must outlive
  // the call.
  explicit funnel_init_df1b2matrix(const df1b2matrix& x);

  void xinit(init_df1b2vector& y, int& ii) override;
  void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) override;
  void set_index(imatrix& M, int& ii) override;
  int nvar_calc() override;
  void set_constant() override;

 private:
  // visit(own element, source element) for every element, row by row.
  template <class Visit>
  void each_element(Visit visit) const;

  const df1b2matrix* p;
};
