// Indexed families of estimated parameters: vectors of numbers, of vectors and
// of matrices, bounded or not, whose members may differ in shape, bounds,
// phase and start value. Every member is an ordinary parameter object,
// allocated with its own entries of the per-member arguments under the
// family's name and its index ("lnq[3]"), so the members register one after
// another and take consecutive places in the flat vector and the files.
#pragma once

#include "containers/double_index_type.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/index_type.hpp"
#include "parameters/param_init_bounded_matrix.hpp"
#include "parameters/param_init_matrix.hpp"
#include "parameters/param_init_number.hpp"
#include "parameters/param_init_vector.hpp"
#include "variables/prevariable.hpp"

// What the six families share: the member array, biased so that v[i] is
// member i, its index range, and the per-member start values. Accessors test
// no index. A family owns its members: it cannot be copied.
template <class Element>
class parameter_family {
 public:
  parameter_family() = default;
  parameter_family(const parameter_family&) = delete;
  parameter_family& operator=(const parameter_family&) = delete;
  ~parameter_family() { deallocate(); }

  Element& operator[](int i) { return v[i]; }
  const Element& operator[](int i) const { return v[i]; }
  Element& operator()(int i) { return v[i]; }
  const Element& operator()(int i) const { return v[i]; }
  // 1 once allocate has made the members.
  int allocated() const { return v != nullptr; }
  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }

  // Member i starts at x[i] when no initial-value file is open. Takes effect
  // only when called before allocate; a second call replaces the first.
  void set_initial_value(const double_index_type& x);
  // Drops the start values, then destroys the members; an unallocated family
  // is left as it is.
  void deallocate();

  // Scale factors of the members' flat entries (0: unscaled). They act on
  // the members made by allocate; an unallocated family has none.
  void set_scalefactor(double s);
  // Member i gets s(i).
  void set_scalefactor(const dvector& s);
  // Member i's scale factor at i; empty when unallocated.
  dvector get_scalefactor() const;

 protected:
  // The members min..max (none when max < min), then for each i upwards its
  // start value when one was given and allocate_member(member, i, "name[i]"),
  // which registers it. A member array that cannot be had ends the run.
  template <class AllocateMember>
  void allocate_members(int min, int max, const char* name, AllocateMember allocate_member);

  Element* v = nullptr;
  int index_min = 1;
  int index_max = 0;
  double_index_type* it = nullptr;
};

extern template class parameter_family<param_init_number>;
extern template class parameter_family<param_init_bounded_number>;
extern template class parameter_family<param_init_vector>;
extern template class parameter_family<param_init_bounded_vector>;
extern template class parameter_family<param_init_matrix>;
extern template class parameter_family<param_init_bounded_matrix>;

class param_init_number_vector : public parameter_family<param_init_number> {
 public:
  // Member i is registered for phase[i] (1 when omitted).
  void allocate(int min, int max, const index_type& phase, const char* name);
  void allocate(int min, int max, const char* name);
};

class param_init_bounded_number_vector : public parameter_family<param_init_bounded_number> {
 public:
  // Member i lies between bmin[i] and bmax[i], registered for phase[i] (1
  // when omitted).
  void allocate(int min, int max, const double_index_type& bmin, const double_index_type& bmax,
                const index_type& phase, const char* name);
  void allocate(int min, int max, const double_index_type& bmin, const double_index_type& bmax,
                const char* name);
};

class param_init_vector_vector : public parameter_family<param_init_vector> {
 public:
  // Member i has the elements lo[i]..hi[i]; an empty member is registered
  // but never estimated.
  void allocate(int min, int max, const index_type& lo, const index_type& hi, const index_type& phase,
                const char* name);
  void allocate(int min, int max, const index_type& lo, const index_type& hi, const char* name);

  using parameter_family::operator();
  // Element j of member i.
  prevariable operator()(int i, int j) const { return v[i](j); }
};

class param_init_bounded_vector_vector : public parameter_family<param_init_bounded_vector> {
 public:
  // Member i has the elements lo[i]..hi[i] between bmin[i] and bmax[i].
  void allocate(int min, int max, const index_type& lo, const index_type& hi, const double_index_type& bmin,
                const double_index_type& bmax, const index_type& phase, const char* name);
  void allocate(int min, int max, const index_type& lo, const index_type& hi, const double_index_type& bmin,
                const double_index_type& bmax, const char* name);

  using parameter_family::operator();
  prevariable operator()(int i, int j) const { return v[i](j); }
};

class param_init_matrix_vector : public parameter_family<param_init_matrix> {
 public:
  // Member i has the rows rlo[i]..rhi[i]; its row k the columns
  // clo[i][k]..chi[i][k], so rows may be ragged. A member without rows is
  // registered but never estimated.
  void allocate(int min, int max, const index_type& rlo, const index_type& rhi, const index_type& clo,
                const index_type& chi, const index_type& phase, const char* name);
  void allocate(int min, int max, const index_type& rlo, const index_type& rhi, const index_type& clo,
                const index_type& chi, const char* name);

  using parameter_family::operator();
  // Row j of member i, and its element k.
  const dvar_vector& operator()(int i, int j) const { return v[i](j); }
  prevariable operator()(int i, int j, int k) const { return v[i].elem(j).elem(k); }
};

class param_init_bounded_matrix_vector : public parameter_family<param_init_bounded_matrix> {
 public:
  // As the matrix family, every element of member i between bmin[i] and
  // bmax[i].
  void allocate(int min, int max, const index_type& rlo, const index_type& rhi, const index_type& clo,
                const index_type& chi, const double_index_type& bmin, const double_index_type& bmax,
                const index_type& phase, const char* name);
  void allocate(int min, int max, const index_type& rlo, const index_type& rhi, const index_type& clo,
                const index_type& chi, const double_index_type& bmin, const double_index_type& bmax,
                const char* name);

  using parameter_family::operator();
  const dvar_vector& operator()(int i, int j) const { return v[i](j); }
  prevariable operator()(int i, int j, int k) const { return v[i].elem(j).elem(k); }
};
