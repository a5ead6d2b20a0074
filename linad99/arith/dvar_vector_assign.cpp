// Recorded assignment, initialisation and index selection of variable
// vectors. Each forward step changes the values, saves what its routine needs
// between two identifier markers and pushes one entry naming the routine; the
// routine takes the overwritten elements' adjoints (zeroing them, since the
// old values reach nothing) and passes them to what was copied in.
#include "arith/dvar_vector_assign.hpp"

#include <cstring>

#include "containers/ivector.hpp"
#include "containers/lvector.hpp"
#include "engine/sweep_scratch.hpp"
#include "recording/record.hpp"

using namespace recording;

namespace {

constexpr record copy_record{"bbbb", vector_position, vector_position, "aaaa"};
constexpr record overwrite_record{"b", vector_position, "a"};
constexpr record double_overwrite_record{"trut", vector_position, "ssss"};
constexpr record scalar_overwrite_record{"dddd", scalar_position, vector_position, "ssss"};
constexpr record selection_record{
    "by", vector_position, vector_position, values, integer_vector_position, "ay"};

// Every copy of constants into v leaves the same record: its cells lose
// their adjoints in the reverse sweep.
void record_constant_overwrite(const dvar_vector& v) {
  overwrite_record.save(v);
  record_entry(dv_init);
}

}  // namespace

// ---- z := t -------------------------------------------------------------
// z_i = t_i
// dz_i/dt_i = 1; the old z_i reaches nothing
dvar_vector& dvar_vector::operator=(const dvar_vector& t) {
  if (!shape) {
    allocatec(t);
    return *this;
  }
  if (index_min != t.index_min || index_max != t.index_max) {
    ad_fatal(" Incompatible bounds in dvar_vector& dvar_vector::operator = (_CONST dvar_vector& t)\n",
             21);
    return *this;
  }
  if (va == t.va) return *this;
  // Views of one block may overlap with an offset; a move copies them right.
  std::memmove(va + index_min, t.va + index_min, sizeof(double_and_int) * size());
  copy_record.save(t, *this);
  record_entry(dv_assign);
  return *this;
}

// The source's cells may overlap the target's (views of one block, shifted).
// Walked like a memmove, from the end the source lies towards, each target
// cell gives up its adjoint before any adjoint of the source lands in it.
void dv_assign() {
  const auto [saved_source, saved_target] = copy_record.restore();
  const auto& source = saved_source;
  const auto& target = saved_target;
  auto pass = [&](int i) {
    const double dz = target.va[i].x;
    target.va[i].x = 0.0;
    source.va[i].x += dz;
  };
  if (&source.va[source.min] > &target.va[target.min]) {
    for (int i = target.max; i >= target.min; --i) pass(i);
  } else {
    for (int i = target.min; i <= target.max; ++i) pass(i);
  }
}

// ---- z := c, z := 0, z := w (constants) ------------------------------------
// z_i = c_i
// dz_i/d(old z_i) = 0: the adjoint is cleared
dvar_vector& dvar_vector::operator=(const dvector& t) {
  if (index_min != t.indexmin() || index_max != t.indexmax()) {
    ad_fatal(" Incompatible bounds in dvar_vector& dvar_vector::operator = (_CONST dvector& t)\n", 21);
    return *this;
  }
  for (int i = index_min; i <= index_max; ++i) va[i].x = t.elem(i);
  record_constant_overwrite(*this);
  return *this;
}

void dvar_vector::initialize() {
  if (!shape) return;
  for (int i = index_min; i <= index_max; ++i) va[i].x = 0.0;
  record_constant_overwrite(*this);
}

void dvar_vector::initialize(const dvector& w) {
#ifdef MORVIL_SAFE_BUILD
  if (index_min != w.indexmin() || index_max != w.indexmax()) {
    ad_fatal("Index bounds do not match in void dvar_vector::initialize(_CONST dvector& ww)\n", 1);
    return;
  }
#endif
  for (int i = index_min; i <= index_max; ++i) va[i].x = w.elem(i);
  record_constant_overwrite(*this);
}

dvar_vector::dvar_vector(const dvector& t) {
  if (!t) {
    allocate();
    return;
  }
  allocate(t.indexmin(), t.indexmax());
  initialize();
  for (int i = index_min; i <= index_max; ++i) va[i].x = t.elem(i);
}

void dv_init() {
  const auto [target] = overwrite_record.restore();
  zero_dvar_vector_derivatives(target);
}

// ---- z := d -------------------------------------------------------------
// z_i = d
// dz_i/d(old z_i) = 0: the adjoint is cleared
dvar_vector& dvar_vector::operator=(double d) {
  for (int i = index_min; i <= index_max; ++i) va[i].x = d;
  double_overwrite_record.save(*this);
  record_entry(dv_eqdoub);
  return *this;
}

void dv_eqdoub() {
  const auto [target] = double_overwrite_record.restore();
  zero_dvar_vector_derivatives(target);
}

// ---- z := x, x a scalar variable -------------------------------------------
// z_i = x
// dz_i/dx = 1, so x receives the sum of the adjoints of z
dvar_vector& dvar_vector::operator=(const prevariable& x) {
  // x may be an element of this vector: read it before the first store.
  const double d = x.xval();
  for (int i = index_min; i <= index_max; ++i) va[i].x = d;
  scalar_overwrite_record.save(x, *this);
  record_entry(dv_eqprev);
  return *this;
}

void dv_eqprev() {
  const auto [x, target] = scalar_overwrite_record.restore();
  // Summed from the lowest index up while the cells are cleared; x's cell may
  // be one of them, which is why the sum is added only afterwards.
  double sum = 0.0;
  for (int i = target.min; i <= target.max; ++i) {
    sum += target.va[i].x;
    target.va[i].x = 0.0;
  }
  save_double_derivative(sum, x);
}

// ---- r := v(iv) ---------------------------------------------------------
// r_i = v_{iv_i}
// dr_i/dv_j = 1 when iv_i = j, so repeated indices accumulate
dvar_vector dvar_vector::operator()(const ivector& iv) const {
  dvar_vector r(iv.indexmin(), iv.indexmax());
  // The element accessor tests each index in the safe build.
  for (int i = r.index_min; i <= r.index_max; ++i) r.va[i].x = (*this)(iv.elem(i)).xval();
  selection_record.save(*this, r, iv, iv);
  record_entry(dv_subassign);
  return r;
}

// The result's adjoints are summed per source element in the engine's
// scratch, then added to the source's; the result's cells are cleared.
void dv_subassign() {
  const auto [source, result, iv, index_range] = selection_record.restore();
  (void)index_range;  // the indices run over the result's range
  const int n = source.max >= source.min ? source.max - source.min + 1 : 1;
  double* const g = sweep_scratch::block<double>(sweep_scratch::own_block, n) - source.min;
  for (int j = source.min; j <= source.max; ++j) g[j] = 0.0;
  for (int i = result.min; i <= result.max; ++i) {
    g[iv[i]] += result.va[i].x;
    result.va[i].x = 0.0;
  }
  for (int j = source.min; j <= source.max; ++j) source.va[j].x += g[j];
}

// ---- r := v(lv), by recorded scalar assignments -------------------------------
dvar_vector dvar_vector::operator()(const lvector& lv) const {
  if (!lv) return dvar_vector();
  dvar_vector r(lv.indexmin(), lv.indexmax());
  for (int i = r.index_min; i <= r.index_max; ++i) r(i) = (*this)(static_cast<int>(lv.elem(i)));
  return r;
}
