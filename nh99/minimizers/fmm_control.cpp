// Settings and counters of the quasi-Newton minimisers: the defaults, the
// copy a minimiser hands on to the next, the form from an integer parameter
// vector, and the printed report of the settings.
#include "minimizers/fmm.hpp"

#include <cmath>
#include <ostream>

#include "containers/lvector.hpp"

fmm_control::fmm_control() { set_defaults(); }

void fmm_control::set_defaults() {
  set_settings(minimizer_defaults);
  quiet_flag = 0;
  fslack = 0.0;
  ifn = 0;
  iexit = iexit_before_first_step;
  ialph = 0;
  ihflag = 0;
  ihang = 0;
  maxfn_flag = 0;
  quit_flag = 0;
  ireturn = 0;
  check_at_ifn = -1;
  ctlc_on = 1;
}

void fmm_control::set_settings(const minimizer_settings& s) {
  maxfn = s.maxfn;
  iprint = s.iprint;
  crit = s.crit;
  imax = s.imax;
  dfn = s.dfn;
  scroll_flag = s.scroll_flag;
  min_improve = s.min_improve;
}

minimizer_settings fmm_control::settings() const {
  return {maxfn, iprint, crit, imax, dfn, scroll_flag, min_improve};
}

// The fields not handed on start from their defaults rather than from
// whatever the memory held, so a copy never reports a stale interrupt.
fmm_control::fmm_control(const fmm_control& t) {
  set_defaults();
  set_settings(t.settings());
  ifn = t.ifn;
  iexit = t.iexit;
  ialph = t.ialph;
  ihflag = t.ihflag;
  ihang = t.ihang;
  check_at_ifn = t.check_at_ifn;
  ireturn = t.ireturn;
}

fmm_control::fmm_control(const lvector& ipar) {
  set_defaults();
  maxfn = static_cast<int>(ipar(1));
  iprint = static_cast<int>(ipar(2));
  crit = std::pow(10.0, -static_cast<double>(ipar(3)));
  imax = static_cast<int>(ipar(4));
  scroll_flag = static_cast<int>(ipar(5));
}

void fmm_control::writeon(std::ostream& s) const {
  s << "values of fmm_control structure:\n";
  s << "  maxfn  =  " << maxfn << "\n";
  s << "  iprint =  " << iprint << "\n";
  s << "  crit   =  " << crit << "\n";
  s << "  imax   =  " << imax << "\n";
  s << "  dfn    =  " << dfn << "\n";
  s << "  ifn    =  " << ifn << "\n";
  s << "  iexit  =  " << iexit << "\n";
  s << "  ialph  =  " << ialph << "\n";
  s << "  ihflag =  " << ihflag << "\n";
  s << "  ihang  =  " << ihang << "\n";
  s << "  scroll_flag  =  " << scroll_flag << "\n";
  s << "  ireturn  = " << ireturn << "\n";
}

std::ostream& operator<<(std::ostream& s, const fmm_control& fmc) {
  fmc.writeon(s);
  return s;
}
