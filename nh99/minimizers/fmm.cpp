// Construction of the quasi-Newton minimiser state (fmm, fmmq) and fmm's
// self-contained driver minimize, which runs the reverse-communication loop
// of fmin for a plain function of a variable vector: evaluate where fmin
// asks, take the gradient with the reverse sweep, call again.
#include "minimizers/fmm.hpp"

#include <cmath>

#include "containers/dvar_vector.hpp"
#include "containers/lvector.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"

namespace {

// The working state after the settings: the vectors are sized but, like the
// working scalars, hold nothing defined until fmin sets them. With disk_save
// the Hessian store is left for fmin to allocate.
void set_up(fmm& m, int nvar, int disk_save) {
  if (disk_save == 0) m.hess.allocate(nvar);
  m.work.allocate(1, 4 * nvar);
  m.fhist.allocate(1, 10);
  m.x_trial.allocate(0, nvar);
  m.g_best.allocate(0, nvar);
  m.x_hold.allocate(0, nvar);
  m.g_hold.allocate(0, nvar);
  m.hess_on_disk = disk_save;
  ctlc_flag = 0;
  m.n = nvar;
  m.fbest = 1.0e100;
}

}  // namespace

fmm::fmm(int nvar, int disk_save) : fmm_control() { set_up(*this, nvar, disk_save); }

fmm::fmm(int nvar, const lvector& ipar, int disk_save) : fmm_control(ipar) {
  set_up(*this, nvar, disk_save);
}

double fmm::minimize(independent_variables& x, double (*pf)(const dvar_vector&)) {
  const int nx = x.indexmax() - x.indexmin() + 1;
  dvector g(1, nx);
  g.initialize();
  gradient_structure engine(100000L);
  double f = 0.0;
  while (ireturn >= 0) {
    fmin(f, x, g);
    if (ireturn > 0) {
      dvar_vector vx(x);
      f = pf(vx);
      gradcalc(nx, g);
    }
  }
  return f;
}

fmmq::fmmq(int nvar) : fmm_control() {
  hess.allocate(1, nvar * (nvar + 1) / 2);
  work.allocate(1, 4 * nvar);
  fhist.allocate(1, 10);
  x_trial.allocate(1, nvar);
  g_best.allocate(1, nvar);
  x_hold.allocate(1, nvar);
  g_hold.allocate(1, nvar);
  scale.allocate(1, nvar);
  xa.allocate(1, nvar);
  xb.allocate(1, nvar);
  d.allocate(1, nvar);
  ga.allocate(1, nvar);
  gb.allocate(1, nvar);
  mp = 1;
  lp = 2;
  n = nvar;
  scale = 1.0;
  set_settings(packed_state_defaults);
  // No member reads the working fields; they start from zero.
  dmin = fbest = df = z = zz = gs = gso = alpha = gys = dgs = sig = tot = f1 = fsave = gmax = 0.0;
  llog = ic = iter = i = j = link = is = iu = iv = ib = 0;
  fhist.initialize();
}

double dafsqrt(double x) { return x > 0.0 ? std::sqrt(x) : 0.0; }
