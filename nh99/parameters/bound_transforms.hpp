// Bound transforms: a bounded parameter fmin <= v <= fmax is estimated through
// an unbounded variable x. boundp maps x to v (its penalised forms charge a
// small penalty that grows towards the bounds), boundpin maps a value back,
// and the df forms give the map's derivatives for the scalings of the
// analyses. gradient_structure::Hybrid_bounded_flag selects the map: 0 for
// the sine map, otherwise the logistic map, which has no penalty.
#pragma once

#include "variables/prevariable.hpp"

// Sine map, recorded: v = fmin + r z with z = 0.5 + 0.4999999999999999
// sin(x pi/2), r = fmax - fmin; fpen is lowered by (1e-6/r)(log z + log(1 - z)
// + log 4) (guarded by 1e-40), so it grows by 0 at the centre and more towards
// the bounds. Both v and the penalty carry derivatives in x.
dvariable boundp(const prevariable& x, double fmin, double fmax, const prevariable& fpen);
// The same applied to x / s: the flat vector holds s times the unbounded variable.
dvariable boundp(const prevariable& x, double fmin, double fmax, const prevariable& fpen,
                 double s);
// Sine map with amplitude 0.499999999999999 and penalty coefficient 0.001,
// written into fpen although it is declared constant.
double boundp(double x, double fmin, double fmax, const double& fpen);
// Sine map with amplitude 0.5, no penalty: x = +-1 gives the bounds exactly.
double boundp(double x, double fmin, double fmax);

// The inverse map. A value below fmin is first moved up to min(fmin + 0.001,
// fmin + 0.01 r), one above fmax down to max(fmax - 0.001, fmax - 0.01 r),
// each move announced through ad_printf; a value on a bound stays.
double boundpin(const prevariable& x, double fmin, double fmax);
// The inverse map times s.
double boundpin(const prevariable& x, double fmin, double fmax, double s);
double boundpin(double x, double fmin, double fmax);
double boundpin(double x, double fmin, double fmax, double s);

// dv/dx, recorded. The logistic form reports a slope of exactly 0 on
// standard output ("error in dfboundp") and goes on.
dvariable dfboundp(const prevariable& x, double fmin, double fmax);
// dv/dx; fpen is not used.
double ndfboundp(double x, double fmin, double fmax, const double& fpen);
// d2v/dx2 by second differences (step 1e-6) of the penalised constant boundp,
// one-sided within 1e-5 of +-1; each of the three evaluations lowers fpen.
double nd2fboundp(double x, double fmin, double fmax, const double& fpen);

// Arctangent map, recorded: fmin + r (atan(x)/3.1415926 + 0.5); beyond
// |x| = 12, 0.1 (|x| - 12)^2 is added to fpen.
dvariable dfatan1(dvariable x, double fmin, double fmax, const prevariable& fpen);
// Its inverse. Only the lower bound is guarded: a value at or below fmin is
// moved up as in boundpin, with a message through ad_printf.
double dftinv(double x, double fmin, double fmax);

// Every map above divides by fmax - fmin: a bounded parameter is refused at
// allocation unless fmin < fmax (message naming it on standard error, exit
// hook with status 1).
void check_bounds(const char* name, double fmin, double fmax);
