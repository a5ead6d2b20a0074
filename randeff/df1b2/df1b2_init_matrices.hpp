// The random-effects parameter matrices: second-order twins of the model's
// matrices, unbounded and bounded, rows of their own bounds (ragged rows
// allowed), elements taken row by row. A name given to allocate labels the
// matrix part, as it does the first-order twin.
#pragma once

#include "df1b2/df1b2matrix.hpp"
#include "df1b2/initial_df1b2params.hpp"

class df1b2_init_bounded_vector;
class index_type;

class df1b2_init_matrix : public initial_df1b2params, public df1b2matrix {
 public:
  df1b2_init_matrix() = default;

  void allocate(int rmin, int rmax, int cmin, int cmax, const char* name);
  void allocate(int rmin, int rmax, int cmin, int cmax, int phase, const char* name);
  void allocate(int rmin, int rmax, const index_type& cmin, const index_type& cmax, const char* name);
  void allocate(int rmin, int rmax, const index_type& cmin, const index_type& cmax, int phase,
                const char* name);
  // The bounds are those of a bounded matrix; the unbounded one ignores them.
  void allocate(int rmin, int rmax, int cmin, int cmax, double, double, int phase, const char* name);
  void allocate(int rmin, int rmax, int cmin, int cmax);

  void set_value(const dvector& x, const int& ii) override;
  void set_index(int aflag, const int& ii) override;
  void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) override;
  void sd_scale(const dvector& d, const dvector& x, const int& ii) override;
  int size_count() const override;
};

class df1b2_init_bounded_matrix : public df1b2_init_matrix {
 public:
  double minb = 0.0;
  double maxb = 0.0;

  void allocate(int rmin, int rmax, int cmin, int cmax, double min, double max, const char* name);
  void allocate(int rmin, int rmax, int cmin, int cmax, double min, double max, int phase, const char* name);
  void allocate(int rmin, int rmax, const index_type& cmin, const index_type& cmax, double min, double max,
                const char* name);
  // Every element starts at the midpoint of the bounds.
  void allocate(int rmin, int rmax, const index_type& cmin, const index_type& cmax, double min, double max,
                int phase, const char* name);
  void allocate(int rmin, int rmax, int cmin, int cmax, double min, double max);

  void set_value(const dvector& x, const int& ii) override;
  // Records the elements in pointer_table first when there is one.
  void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) override;
  // Always by the plain bound transform's derivative, also in the Monte
  // Carlo phase.
  void sd_scale(const dvector& d, const dvector& x, const int& ii) override;
};

int allocated(const df1b2matrix& m);
int allocated(const df1b2_init_matrix& m);

// v, each element of a vector (in index order) or of a matrix (row by row)
// := the bound transform of x(ii) between fmin and fmax, ii advanced per
// element; the penalty is dropped.
void set_value(const df1b2variable& v, const dvector& x, const int& ii, double fmin, double fmax);
void set_value(const df1b2vector& v, const dvector& x, const int& ii, double fmin, double fmax);
void set_value(const df1b2_init_bounded_vector& v, const dvector& x, const int& ii, double fmin, double fmax);
void set_value(const df1b2_init_bounded_matrix& m, const dvector& x, const int& ii, double fmin, double fmax);
// Each element of m, row by row, := the recorded bound transform of y(ii),
// its penalty added to pen.
void set_value(const df1b2matrix& m, const init_df1b2vector& y, const int& ii, double fmin, double fmax,
               const df1b2variable& pen);
