// Allocation and the registry operations of the matrix parameter. Every
// operation walks the rows in order and each allocated row from its lowest
// column, which is the matrix's order in the flat vector, the vectors of the
// analyses and the parameter files.
#include "parameters/param_init_matrix.hpp"

#include <istream>

#include "containers/ad_integer.hpp"
#include "containers/index_type.hpp"
#include "containers/size_count.hpp"
#include "io/binary_array_io.hpp"
#include "io/binary_streams.hpp"
#include "io/cifstream.hpp"
#include "io/cifstream_arrays.hpp"
#include "io/text_variable_array_io.hpp"
#include "parameters/flat_vector_transfer.hpp"
#include "parameters/initial_value_files.hpp"
#include "parameters/registry_walk.hpp"
#include "parameters/sampling_steps.hpp"
#include "parameters/shared_parameters.hpp"
#include "program/ad_comm.hpp"

using namespace registry_walk;
using namespace sampling_steps;

namespace {

// Tells a matrix without rows, which has no shape, from one with storage. Both allocations and the
// savers to the global files ask this before they touch a row.
bool is_allocated(const dvar_matrix& m) { return m.get_shape() != nullptr; }

}  // namespace

void param_init_matrix::allocate(int rmin, int rmax, int cmin, int cmax, int phase, const char* name) {
  named_dvar_matrix::allocate(rmin, rmax, cmin, cmax, name);
  // The test must follow the named allocation, because that call creates the shape. Leaving here
  // also keeps the initial-value files at the values of the next object.
  if (!is_allocated(*this)) {
    initial_params::allocate(-1);
    return;
  }
  initial_params::allocate(phase);
  // A true result means that a file supplied the values, and initial_value is then ignored.
  if (read_initial_values(*this)) return;
  const double v = initial_value;
  // Writing through elem_value stores plain numbers, so the start values leave nothing in the
  // derivative record.
  for_each_matrix_element(*this, [v](const dvar_vector& row, int j) { row.elem_value(j) = v; });
}

void param_init_matrix::allocate(int rmin, int rmax, int cmin, int cmax, const char* name) {
  allocate(rmin, rmax, cmin, cmax, 1, name);
}

void param_init_matrix::allocate(const ad_integer& rmin, const ad_integer& rmax, const index_type& cmin,
                                 const index_type& cmax, int phase, const char* name) {
  dvar_matrix::allocate(rmin, rmax, cmin, cmax);
  // The ragged allocation of the base takes no name, so the name tag is set by a separate call.
  model_name_tag::allocate(name);
  // Registration comes before the test for rows, so here a matrix without rows keeps the phase it
  // was given.
  initial_params::allocate(phase);
  // A matrix without rows has nothing to read: reading it would take the
  // values that belong to the objects after it.
  if (!is_allocated(*this)) return;
  if (read_initial_values(*this)) return;
  const double v = initial_value;
  for_each_matrix_element(*this, [v](const dvar_vector& row, int j) { row.elem_value(j) = v; });
}

void param_init_matrix::allocate(const ad_integer& rmin, const ad_integer& rmax, const index_type& cmin,
                                 const index_type& cmax, const char* name) {
  allocate(rmin, rmax, cmin, cmax, 1, name);
}

// This and the next three assignments change element values only; the phase, the scale factor and
// the sharing record stay as they are. They are declared again because a class's own operator=
// hides those of its bases.
param_init_matrix& param_init_matrix::operator=(double x) {
  dvar_matrix::operator=(x);
  return *this;
}

param_init_matrix& param_init_matrix::operator=(const dvariable& x) {
  dvar_matrix::operator=(x);
  return *this;
}

param_init_matrix& param_init_matrix::operator=(const dvar_matrix& x) {
  dvar_matrix::operator=(x);
  return *this;
}

param_init_matrix& param_init_matrix::operator=(const dmatrix& x) {
  dvar_matrix::operator=(x);
  return *this;
}

void param_init_matrix::setshare(const index_type& sf, const index_type& af) {
  setshare_matrix(*this, rowmin(), rowmax(), sf, af);
}

// Without a sharing record the object has no groups to move or count.
void param_init_matrix::shared_set_value_inv(const dvector& x, const int& ii) {
  if (share_flags) shared_set_value_inv_matrix(*share_flags, *this, x, ii);
}

// The penalty argument is ignored, since unbounded elements have nothing to penalise.
void param_init_matrix::shared_set_value(const dvar_vector& x, const int& ii, const dvariable&) {
  if (share_flags) shared_set_value_matrix(*share_flags, *this, x, ii);
}

int param_init_matrix::shared_size_count() {
  return share_flags ? shared_size_count_matrix(*share_flags) : 0;
}

void param_init_matrix::set_value(const dvar_vector& x, const int& ii, const dvariable&) {
  // A scale factor of zero means that none is set. The leading :: is needed because the member of
  // the same name hides the free functions.
  if (scalefactor != 0.0) {
    ::set_value(*this, x, ii, scalefactor);
  } else {
    ::set_value(*this, x, ii);
  }
}

// No correction applies, but ii must still pass over the matrix's block, or the next object would
// work on the wrong rows. A matrix of 3 rows by 4 columns moves it by 12.
void param_init_matrix::dev_correction(const dmatrix&, const int& ii) { running(ii) += size_count(); }

// The limits are steps away from the current value, so without bounds they are the same for all
// elements and the element itself is not read.
void param_init_matrix::set_simulation_bounds(const dmatrix& bounds, const int& ii) {
  for_each_matrix_element(*this, [&](const dvar_vector&, int) {
    put_simulation_bounds(bounds, ii, -unbounded_step, unbounded_step);
  });
}

// Inverse of set_value. It must test the scale factor in the same way, or a round trip through the
// flat vector would change the values.
void param_init_matrix::set_value_inv(const dvector& x, const int& ii) {
  if (scalefactor != 0.0) {
    ::set_value_inv(*this, x, ii, scalefactor);
  } else {
    ::set_value_inv(*this, x, ii);
  }
}

// Adds d(ii) to each value without recording.
void param_init_matrix::add_value(const dvector& d, const int& ii) {
  // With ii at 4, a matrix of 2 rows by 2 columns takes entries 4 to 7 and leaves ii at 8 for the
  // next object.
  for_each_matrix_element(*this, [&](const dvar_vector& row, int j) { row.elem_value(j) += d(running(ii)++); });
}

void param_init_matrix::add_value(const dvector&, const dvector& y, const int& ii, const double&,
                                  const dvector& scale) {
  for_each_matrix_element(*this, [&](const dvar_vector& row, int j) {
    // The index is taken once and used for both vectors; advancing ii in each subscript would pair
    // a scale with the wrong step. A scale of 0.5 and a step of 2 add 1 to the value.
    const int k = running(ii)++;
    row.elem_value(j) += scale(k) * y(k);
  });
}

void param_init_matrix::get_jacobian(const dvector&, const dvector& g, const int& ii) {
  // The qualified name calls this class's own add_value directly, without virtual dispatch. The
  // first vector is neither read nor written.
  param_init_matrix::add_value(g, ii);
}

// Copies the values themselves, without the scale factor that set_value_inv applies.
// restore_value_from_vector reads back the same form.
void param_init_matrix::copy_value_to_vector(const dvector& y, const int& ii) {
  for_each_matrix_element(*this, [&](const dvar_vector& row, int j) { entry(y, ii) = row.elem_value(j); });
}

// Each element takes y(ii) by the recorded assignment of a number.
void param_init_matrix::restore_value_from_vector(const dvector& y, const int& ii) {
  for_each_matrix_element(*this, [&](const dvar_vector& row, int j) { row(j) = y(running(ii)++); });
}

void param_init_matrix::sd_scale(const dvector& d, const dvector&, const int& ii) {
  // Derivative of a value with respect to its flat entry. As the value is the entry divided by the
  // scale factor, a factor of 10 gives 0.1.
  const double v = scalefactor != 0.0 ? 1.0 / scalefactor : 1.0;
  for_each_matrix_element(*this, [&](const dvar_vector&, int) { entry(d, ii) = v; });
}

void param_init_matrix::sd_vscale(const dvar_vector& d, const dvar_vector&, const int& ii) {
  for_each_matrix_element(*this, [&](const dvar_vector&, int) { d(running(ii)++) = 1.0; });
}

void param_init_matrix::mc_scale(const dvector& d, const dvector&, const int& ii) {
  for_each_matrix_element(*this, [&](const dvar_vector&, int) { entry(d, ii) = 1.0; });
}

void param_init_matrix::curv_scale(const dvector& d, const dvector&, const int& ii) {
  // The map from flat entry to value is linear, so its second derivative is zero.
  for_each_matrix_element(*this, [&](const dvar_vector&, int) { entry(d, ii) = 0.0; });
}

// Writes nothing and leaves ii where it was.
void param_init_matrix::hess_scale(const dvector&, const dvector&, const int&) {}

int param_init_matrix::size_count() { return ::size_count(static_cast<const dvar_matrix&>(*this)); }

// "# name:", then the rows as vector lines, one per line.
void param_init_matrix::save_value() {
  std::ofstream* s = ad_comm::global_savefile;
  // Without rows the label is left out too, so the file gets no heading without values.
  if (!s || !is_allocated(*this) || rowsize() < 1) return;
  write_label_line(*s, label());
  *s << static_cast<const dvar_matrix&>(*this) << '\n';
}

void param_init_matrix::bsave_value() {
  uostream* s = ad_comm::global_bsavefile;
  // An unallocated matrix writes nothing, which matches allocate: it reads nothing for such a
  // matrix, so later objects stay aligned in the binary file.
  if (!s || !is_allocated(*this)) return;
  static_cast<const uostream&>(*s) << static_cast<const dvar_matrix&>(*this);
}

void param_init_matrix::save_value(const std::ofstream& s, int prec) {
  // The interface passes the stream as constant, but writing and formatting change its state.
  std::ofstream& out = const_cast<std::ofstream&>(s);
  // In the standard streams a width holds for the next formatted output only, while the precision
  // stays set. A prec of 6 asks for a width of 12.
  out.width(prec + 6);
  out.precision(prec);
  out << static_cast<const dvar_matrix&>(*this) << '\n';
}

const char* param_init_matrix::label() { return static_cast<const char*>(name); }

void param_init_matrix::restore_value(const std::ifstream& s) {
  // The casts select the reader for a standard input stream and a variable matrix. No label is
  // skipped here, so the stream must already stand at the first value.
  static_cast<std::istream&>(const_cast<std::ifstream&>(s)) >> static_cast<const dvar_matrix&>(*this);
}

cifstream& operator>>(cifstream& s, const param_init_matrix& x) {
  return s >> static_cast<const dvar_matrix&>(x);
}
