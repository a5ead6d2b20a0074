// Settings and counters of the quasi-Newton minimisers: the defaults, the
// copy a minimiser hands on to the next, the form from an integer parameter
// vector, and the printed report of the settings.
#include "minimizers/fmm.hpp"

#include <cmath>
#include <ostream>

#include "containers/lvector.hpp"

fmm_control::fmm_control() { set_defaults(); }

void fmm_control::set_defaults() {
  quiet_flag = 0;
  maxfn = 500;
  iprint = 1;
  crit = 0.0001;
  fslack = 0.0;
  imax = 30;
  dfn = 0.0;
  ifn = 0;
  iexit = 0;
  ialph = 0;
  ihflag = 0;
  ihang = 0;
  scroll_flag = 1;
  maxfn_flag = 0;
  quit_flag = 0;
  min_improve = 1.0e-7;
  ireturn = 0;
  check_at_ifn = -1;
  ctlc_on = 1;
}

// The fields not handed on start from their defaults rather than from
// whatever the memory held, so a copy never reports a stale interrupt.
fmm_control::fmm_control(const fmm_control& t) {
  set_defaults();
  maxfn = t.maxfn;
  iprint = t.iprint;
  crit = t.crit;
  imax = t.imax;
  dfn = t.dfn;
  ifn = t.ifn;
  iexit = t.iexit;
  min_improve = t.min_improve;
  ialph = t.ialph;
  ihflag = t.ihflag;
  ihang = t.ihang;
  scroll_flag = t.scroll_flag;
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
