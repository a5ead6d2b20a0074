// The profile report: for each profiled quantity two densities on the
// quantity's own scale, the profile likelihood (the likelihood ratio against
// the best fit over the norm of the quantity's gradient) and the normal
// approximation from its standard deviation. Both are interpolated linearly
// on a grid seven times finer than the profile's points and normalised; the
// minimum-width and one-sided limits at each level are read off that grid
// and written with the densities to the quantity's plot file.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "analysis/profiles/confidence_limit_report.hpp"
#include "analysis/profiles/likeprof_params.hpp"
#include "analysis/result_files.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/text_array_io.hpp"
#include "program/result_file.hpp"

namespace {

// The fine grid between coarse points t and t + 1: fine(7t + k) moves from
// coarse(t) towards coarse(t + 1) by k/7.
void refine(const dvector& coarse, dvector& fine, int np) {
  for (int t = -np; t <= np; ++t) {
    fine(7 * t) = coarse(t);
    if (t == np) break;
    for (int k = 1; k <= 6; ++k) {
      fine(7 * t + k) = coarse(t) + (k / 7.0) * (coarse(t + 1) - coarse(t));
    }
  }
}

// Divides the density by its integral over the fine grid (left-point rule).
void normalize(dvector& density, const dvector& xf) {
  double integral = 0.0;
  for (int u = xf.indexmin(); u < xf.indexmax(); ++u) {
    if (density(u) < 0.0) {
      density(u) = 0.0;
    } else {
      integral += density(u) * (xf(u + 1) - xf(u));
    }
  }
  if (integral != 0.0) {
    for (int u = density.indexmin(); u <= density.indexmax(); ++u) density(u) /= integral;
  }
}

// One line " x density" per grid point of the window.
void write_density_table(std::ostream& s, const dvector& xf, const dvector& density, int first,
                         int last) {
  for (int u = first; u <= last; ++u) s << ' ' << xf(u) << ' ' << density(u) << '\n';
}

}  // namespace

void function_minimizer::normalize_posterior_distribution(
    double udet, const dvector& siglevel, const std::ofstream& profile_file_, int np,
    const dvector& rv_, const dmatrix& value, double ydiff, int, const dmatrix& lprof,
    const dmatrix&, const dmatrix& gradnorm, const dmatrix&) {
  std::ofstream& profile_file = const_cast<std::ofstream&>(profile_file_);
  dvector rv(rv_);  // shallow: the caller's scratch storage
  const int nsig = siglevel.indexmax();
  result_file<std::ofstream> diags("diags");

  for (int i = 0; i < likeprof_params::num_likeprof_params; ++i) {
    likeprof_params* profiled = likeprof_params::likeprofptr[i];
    // Each profile over its own points: np sizes the tables, and a quantity
    // walked with fewer steps has no values beyond its own last point.
    const int steps = profiled->get_stepnumber();
    const int np_i = steps > 0 && steps < np ? steps : np;
    const int nf = 7 * np_i;
    const double sigma = profiled->get_sigma();
    const std::string label = profiled->label();
    const std::string plot_name = label.substr(0, 8) + ".plt";
    result_file<std::ofstream> plot(plot_name);
    profile_file << label << ":\n" << sigma << '\n' << ydiff << ' ' << udet << '\n';
    plot << label << ":\n";
    {
      result_file<std::ofstream> dgs2("dgs2");
      dgs2 << "lprof\n" << lprof << '\n';
      dgs2.commit();
    }

    // Row 2 the profile density, row 3 the normal one; row 1 carries none.
    dvector tempint(-np_i, np_i);
    dmatrix m(1, 3, -np_i, np_i);
    m(1).initialize();
    for (int t = -np_i; t <= np_i; ++t) {
      rv(t) = value(i, t);
      tempint(t) = std::exp(ydiff - lprof(i, t));
      const double z = (value(i, t) - value(i, 0)) / (1.414 * sigma);
      m(3, t) = std::exp(-(z * z));
    }
    for (int t = -np_i; t <= np_i; ++t) {
      if (gradnorm(i, t) < 1e-50) {
        std::cerr << " xdist(" << i << "," << t << ") too small" << std::endl;
        std::cin.get();
        m(2, t) = 1e20;
      } else {
        m(2, t) = tempint(t) / gradnorm(i, t);
      }
    }
    diags << "tempint1 " << tempint << '\n';
    diags << "m(2) " << m(2) << '\n';
    diags << "m(3) " << m(3) << '\n';
    diags << "xdistance" << '\n' << gradnorm(i)(-np_i, np_i) << '\n' << '\n';

    dvector xf(-nf, nf);
    refine(rv, xf, np_i);
    for (int r = 1; r <= 3; ++r) {
      for (int t = -np_i; t <= np_i; ++t) {
        if (m(r, t) <= 0.0) m(r, t) = 1e-50;
      }
    }
    dmatrix mf(2, 3, -nf, nf);
    for (int r = 2; r <= 3; ++r) {
      refine(m(r), mf(r), np_i);
      normalize(mf(r), xf);
    }

    // Row: the density (2 or 3); column: the level.
    const int ncol = std::max(nsig, 1);
    dmatrix lower2(2, 3, 1, ncol), upper2(2, 3, 1, ncol);
    dmatrix lower1(2, 3, 1, ncol), upper1(2, 3, 1, ncol);
    lower2.initialize();
    upper2.initialize();
    lower1.initialize();
    upper1.initialize();
    for (int r = 2; r <= 3; ++r) {
      for (int k = 1; k <= nsig; ++k) {
        get_confidence_interval(lower2(r), upper2(r), mf, xf, siglevel, k, r);
        get_onesided_intervals(lower1(r), upper1(r), mf, xf, siglevel, k, r);
      }
    }

    // The window leaves out the ends where both densities are negligible.
    const double tiny = 0.001 / sigma;
    auto larger = [&mf](int u) { return std::max(mf(2, u), mf(3, u)); };
    int first = -nf;
    while (first < std::min(1, nf) && larger(first) <= tiny) ++first;
    int last = 0;
    while (last <= nf && larger(last) >= tiny) ++last;
    last = std::min(last, nf);

    plot << "Profile likelihood" << '\n';
    write_density_table(plot, xf, mf(2), first, last);
    report_confidence_limits(plot, nsig, siglevel, lower2(2), upper2(2));
    plot << "One sided confidence limits for the profile likelihood:" << '\n' << '\n';
    report_onesided_confidence_limits(plot, nsig, siglevel, lower1(2), upper1(2), i);
    plot << "Normal approximation" << '\n';
    write_density_table(plot, xf, mf(3), first, last);
    report_confidence_limits(plot, nsig, siglevel, lower2(3), upper2(3));
    plot << "One sided confidence limits for the Normal approximation:" << '\n' << '\n';
    report_onesided_confidence_limits(plot, nsig, siglevel, lower1(3), upper1(3), i);
    plot.commit();
  }
  diags.commit();
}
