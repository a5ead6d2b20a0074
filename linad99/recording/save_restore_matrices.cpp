// The matrix saves (members of the matrices), their restores, and the adjoint
// transfers of variable matrices. A transfer whose bounds differ from its
// position's ends the run before it touches a cell, since the cells beside a
// position belong to other variables.
#include "recording/save_restore_matrices.hpp"

#include <optional>
#include <string>
#include <utility>

#include "containers/d3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "engine/exit_hooks.hpp"
#include "recording/save_restore_values.hpp"

namespace {

using save_restore_detail::recording;
using save_restore_detail::stack;

// One row of a matrix position: its column bounds, then its element pointer.
void push_row(DF_FILE& s, int first, int last, const void* p) {
  s.fwrite(first);
  s.fwrite(last);
  s.fwrite(&p, sizeof p);
}

// A matrix position's row range, popped: row_max first, then row_min.
std::pair<int, int> pop_row_range(DF_FILE& s) {
  int max = -1;
  int min = 0;
  s.fread(max);
  s.fread(min);
  return {min, max};
}

// Every row of p from the last down.
void pop_rows(DF_FILE& s, matrix_position& p) {
  for (int i = p.row_max; i >= p.row_min; --i) {
    void* q = nullptr;
    int last = -1;
    int first = 0;
    s.fread(&q, sizeof q);
    s.fread(last);
    s.fread(first);
    p.set_row(i, first, last, q);
  }
}

template <class Position>
Position restore_position() {
  DF_FILE& s = stack();
  const auto [min, max] = pop_row_range(s);
  Position p(min, max);
  pop_rows(s, p);
  return p;
}

template <class Position>
const Position& restore_kept_position(std::size_t slot) {
  static std::optional<Position> kept[kept_matrix_positions];
  DF_FILE& s = stack();
  const auto [min, max] = pop_row_range(s);
  std::optional<Position>& p = kept[slot];
  if (!p || p->row_min != min || p->row_max != max) p.emplace(min, max);
  pop_rows(s, *p);
  return *p;
}

// A matrix of p's shape; row i, from the last up, takes the values saved
// after its row position. Values that match the row are read straight into
// it; others go through the vector assignment, which refuses other bounds.
template <class Matrix, class Position, class PopRowPosition, class PopValues>
Matrix restore_values(const Position& p, PopRowPosition pop_row_position, PopValues pop_values) {
  Matrix t(p);
  if (!t.get_shape()) return t;
  DF_FILE& s = stack();
  for (int i = p.row_max; i >= p.row_min; --i) {
    const auto saved = pop_row_position();
    auto& row = t.elem(i);
    if (saved.min == row.indexmin() && saved.max == row.indexmax()) {
      for (int j = saved.max; j >= saved.min; --j) s.fread(row.elem(j));
    } else {
      row = pop_values(saved);
    }
  }
  return t;
}

double_and_int* row_cells(const dvar_matrix_position& p, int i) {
  return static_cast<double_and_int*>(p.ptr.elem(i));
}

// The adjoints of p's cells in a matrix of its shape, zeroed when asked.
template <bool zero>
dmatrix restore_adjoints(const dvar_matrix_position& p) {
  dmatrix t(p);
  if (!t.get_shape()) return t;
  for (int i = p.row_max; i >= p.row_min; --i) {
    double_and_int* cells = row_cells(p, i);
    dvector& row = t.elem(i);
    for (int j = p.lb.elem(i); j <= p.ub.elem(i); ++j) {
      row.elem(j) = cells[j].x;
      if (zero) cells[j].x = 0.0;
    }
  }
  return t;
}

// True when t has p's rows and each allocated row of t has the bounds of p's
// row; otherwise the message of the first difference and status 1.
bool rows_match(const dmatrix& t, const dvar_matrix_position& p, const char* row_routine) {
  if (t.rowmin() != p.row_min || t.rowmax() != p.row_max) {
    ad_fatal("Incompatible array sizes in void dmatrix::save_dmatrix__derivatives(BOR_CONST "
             "dvar_matrix_position& pos)\n",
             1);
    return false;
  }
  if (!t.get_shape()) return true;
  for (int i = p.row_min; i <= p.row_max; ++i) {
    const dvector& row = t.elem(i);
    if (!row) continue;
    if (row.indexmin() != p.lb.elem(i) || row.indexmax() != p.ub.elem(i)) {
      ad_fatal(std::string("Incompatible array sizes in ") + row_routine + "\n", 1);
      return false;
    }
  }
  return true;
}

// Applies store(cell, element) to every element of t's allocated rows; the
// bounds were checked by rows_match.
template <class Store>
void transfer_rows(const dmatrix& t, const dvar_matrix_position& p, Store store) {
  if (!t.get_shape()) return;
  for (int i = p.row_min; i <= p.row_max; ++i) {
    const dvector& row = t.elem(i);
    if (!row) continue;
    double_and_int* cells = row_cells(p, i);
    for (int j = row.indexmin(); j <= row.indexmax(); ++j) store(cells[j].x, row.elem(j));
  }
}

}  // namespace

// ---- saves ---------------------------------------------------------------

void dvar_matrix::save_dvar_matrix_position() const {
  DF_FILE& s = stack();
  if (recording() && m) {
    for (int i = index_min; i <= index_max; ++i) {
      const dvar_vector& row = m[i];
      if (!!row) {
        push_row(s, row.indexmin(), row.indexmax(), row.get_va());
      } else {
        push_row(s, 0, -1, nullptr);
      }
    }
  }
  s.fwrite(index_min);
  s.fwrite(index_max);
}

void dvar_matrix::save_dvar_matrix_value() const {
  if (!recording() || !m) return;
  for (int i = index_min; i <= index_max; ++i) save_dvar_vector_value_and_position(m[i]);
}

void dmatrix::save_dmatrix_position() const {
  DF_FILE& s = stack();
  if (recording() && m) {
    for (int i = index_min; i <= index_max; ++i) push_row(s, m[i].indexmin(), m[i].indexmax(), m[i].get_v());
  }
  s.fwrite(index_min);
  s.fwrite(index_max);
}

void dmatrix::save_dmatrix_value() const {
  if (!recording() || !m) return;
  for (int i = index_min; i <= index_max; ++i) save_dvector_value_and_position(m[i]);
}

void imatrix::save_imatrix_position() const {
  DF_FILE& s = stack();
  if (recording() && m) {
    for (int i = index_min; i <= index_max; ++i) push_row(s, m[i].indexmin(), m[i].indexmax(), m[i].get_v());
  }
  s.fwrite(index_min);
  s.fwrite(index_max);
}

void imatrix::save_imatrix_value() const {
  if (!recording() || !m) return;
  for (int i = index_min; i <= index_max; ++i) {
    save_ivector_value(m[i]);
    save_ivector_position(m[i]);
  }
}

void d3_array::save_d3_array_position() const {
  save_int_value(indexmin());
  save_int_value(indexmax());
}

void d3_array::save_d3_array_value() const {
  if (!shape) return;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    t[i].save_dmatrix_value();
    t[i].save_dmatrix_position();
  }
}

// ---- restores --------------------------------------------------------------

dvar_matrix_position restore_dvar_matrix_position() { return restore_position<dvar_matrix_position>(); }
dmatrix_position restore_dmatrix_position() { return restore_position<dmatrix_position>(); }
imatrix_position restore_imatrix_position() { return restore_position<imatrix_position>(); }

const dvar_matrix_position& restore_dvar_matrix_position(std::size_t slot) {
  return restore_kept_position<dvar_matrix_position>(slot);
}
const dmatrix_position& restore_dmatrix_position(std::size_t slot) {
  return restore_kept_position<dmatrix_position>(slot);
}
const imatrix_position& restore_imatrix_position(std::size_t slot) {
  return restore_kept_position<imatrix_position>(slot);
}

dmatrix restore_dmatrix_value(const dmatrix_position& p) {
  return restore_values<dmatrix>(p, restore_dvector_position, restore_dvector_value);
}

imatrix restore_imatrix_value(const imatrix_position& p) {
  return restore_values<imatrix>(p, restore_ivector_position, restore_ivector_value);
}

dmatrix restore_dvar_matrix_value(const dvar_matrix_position& p) {
  return restore_values<dmatrix>(p, restore_dvar_vector_position, restore_dvar_vector_value);
}

d3_array_position restore_d3_array_position() {
  const int max = restore_int_value();
  const int min = restore_int_value();
  return d3_array_position(min, max);
}

// The slices come back from the last down, each from the matrix position
// saved after its values; an empty slice takes the restored matrix's rows.
d3_array restore_d3_array_value(const d3_array_position& p) {
  d3_array a(p);
  for (int i = p.indexmax(); i >= p.indexmin(); --i) {
    const dmatrix_position slice = restore_dmatrix_position();
    a.elem(i) = restore_dmatrix_value(slice);
  }
  return a;
}

// ---- adjoints ----------------------------------------------------------------

dmatrix restore_dvar_matrix_derivatives(const dvar_matrix_position& p) { return restore_adjoints<true>(p); }

dmatrix restore_dvar_matrix_der_nozero(const dvar_matrix_position& p) { return restore_adjoints<false>(p); }

dvector restore_dvar_matrix_derivative_row(const dvar_matrix_position& p, const int& i) {
  return restore_dvar_vector_derivatives(p(i));
}

// Element (i, j) is reached through row i's vector position, so a column
// outside any row is refused as that position refuses an index, before any
// cell is read.
dvector restore_dvar_matrix_derivative_column(const dvar_matrix_position& p, const int& j) {
  dvector t(p.row_min, p.row_max);
  for (int i = p.row_min; i <= p.row_max; ++i) {
    if (j < p.lb.elem(i) || j > p.ub.elem(i)) {
      ad_fatal("Error -- Index out of bounds in\n"
               "double_and_int& dvar_vector_position::operator () (BOR_CONST int& i)\n",
               1);
      return t;
    }
  }
  for (int i = p.row_min; i <= p.row_max; ++i) {
    double_and_int& cell = row_cells(p, i)[j];
    t.elem(i) = cell.x;
    cell.x = 0.0;
  }
  return t;
}

void save_dmatrix_derivatives(const dvar_matrix_position& p, double x, const int& i, const int& j) {
  if (!p.has_row(i) || j < p.lb.elem(i) || j > p.ub.elem(i)) {
    ad_fatal("Error -- Index out of bounds in routine\n void save_dmatrix_derivatives(BOR_CONST "
             "dvar_matrix_position& pos  ,_CONST double& x,BOR_CONST int& i,BOR_CONST int& j)\n",
             1);
    return;
  }
  row_cells(p, i)[j].x += x;
}

void dmatrix::save_dmatrix_derivatives(const dvar_matrix_position& p) const {
  if (!rows_match(*this, p, "void dvector::save_dvector_derivatives(BOR_CONST dvar_vector_position& pos)"))
    return;
  transfer_rows(*this, p, [](double& cell, double d) { cell += d; });
}

void dmatrix::save_dmatrix_derivatives_na(const dvar_matrix_position& p) const {
  if (!rows_match(*this, p,
                  "void dvector::save_dvector_derivatives_na(BOR_CONST dvar_vector_position& pos)"))
    return;
  transfer_rows(*this, p, [](double& cell, double d) { cell = d; });
}
