// The histograms of the reported quantities and the restart file of the
// Metropolis chain.
#include "analysis/mcmc/mcmc_histograms.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/reports/stddev_params.hpp"
#include "io/binary_streams.hpp"
#include "io/cifstream.hpp"
#include "io/cifstream_arrays.hpp"
#include "io/text_array_io.hpp"
#include "program/ad_comm.hpp"
#include "program/result_file.hpp"

namespace {

// These two let functions write results through arguments declared const. The object behind the
// reference must not itself be const, or the write is undefined behaviour.
dmatrix& out(const dmatrix& x) { return const_cast<dmatrix&>(x); }
dvector& out(const dvector& x) { return const_cast<dvector&>(x); }

std::string file_of(const char* extension) {
  return std::string(static_cast<const char*>(ad_comm::adprogram_name)) + extension;
}

// The bin of x: the nearest centre, halves away from the grid's centre, the
// end bins taking everything beyond.
int bin_of(double x, double m, double h, int nslots) {
  const double t = (x - m) / h;
  // Adding or subtracting a half before truncating rounds to the nearest bin: t = 1.4 becomes 1.9
  // and gives 1, t = 1.5 becomes 2.0 and gives 2, and t = -1.5 gives -2.
  double k = t > 0 ? std::trunc(t + 0.5) : std::trunc(t - 0.5);
  // Clamping happens while k is still a double, because converting an out-of-range value or NaN to
  // int is undefined. The negated comparison is what catches NaN, which arises for example when h
  // is 0 and x equals m; it lands in the lowest bin.
  if (!(k >= -nslots)) k = -nslots;  // NaN too
  if (k > nslots) k = nslots;
  return static_cast<int>(k);
}

// Each draw adds the same weight once to every row it covers, so the rows keep equal totals.
// print_hist_data relies on this when it takes the sample size from row 1 alone.
void add_draw(dmatrix& hist, const dvector& sample, const dvector& m, const dvector& h, int nslots,
              double weight) {
  for (int i = sample.indexmin(); i <= sample.indexmax(); ++i) {
    hist(i, bin_of(sample(i), m(i), h(i), nslots)) += weight;
  }
}

// Row i's centres from m(i) - (total_spread/2) s(i) + h(i)/2 upward in steps
// of h(i), which puts bin j's centre at m(i) + j h(i).
void fill_bin_centres(dmatrix& values, const dvector& s, const dvector& m, const dvector& h, int nslots,
                      double total_spread) {
  for (int i = values.rowmin(); i <= values.rowmax(); ++i) {
    // With h = total_spread s/(2 nslots + 1) the start works out at m - nslots h. For nslots 2, h
    // 1 and total_spread s = 5 it is m - 2.5 + 0.5 = m - 2, and five steps end at m + 2.
    double centre = m(i) - 0.5 * total_spread * s(i) + 0.5 * h(i);
    for (int j = -nslots; j <= nslots; ++j) {
      values(i, j) = centre;
      centre += h(i);
    }
  }
}

// The printed bins of row i: one either side of its non-empty bins, within
// the grid; all of them when every bin is empty.
struct printed_range {
  int lower;
  int upper;
};

printed_range printed_bins(const dmatrix& hist, int i) {
  const int lo = hist(i).indexmin();
  const int hi = hist(i).indexmax();
  // Both ends start just outside the grid, so first > hi afterwards means that no bin was filled.
  int first = hi + 1;
  int last = lo - 1;
  for (int j = lo; j <= hi; ++j) {
    if (hist(i, j) != 0.0) {
      if (first > hi) first = j;
      last = j;
    }
  }
  if (first > hi) return {lo, hi};
  // On a grid of -3..3 with counts only in bins 0 and 2 this gives -1..3; the empty bin 1 between
  // them is kept.
  return {first - 1 < lo ? lo : first - 1, last + 1 > hi ? hi : last + 1};
}

// The label of each reported value: the object's label, with [k] when the
// object holds more than one value.
std::vector<std::string> reported_labels() {
  // Labels are matched to histogram rows by position alone, so this walk must follow the order in
  // which the reported values are laid out in a draw.
  std::vector<std::string> labels;
  for (int p = 0; p < stddev_params::num_stddev_params; ++p) {
    stddev_params* q = stddev_params::stddevptr[p];
    const int size = q->size_count();
    for (int k = 1; k <= size; ++k) {
      labels.push_back(size > 1 ? std::string(q->label()) + "[" + std::to_string(k) + "]"
                                : std::string(q->label()));
    }
  }
  return labels;
}

}  // namespace

void make_preliminary_hist(const dvector& s, const dvector& m, int nsim, const dmatrix& values, dmatrix& hist,
                           const dvector& h, int nslots, double total_spread, int probflag) {
  const int ndvar = s.indexmax();
  // A matrix the caller had allocated is given up first, not leaked.
  out(values).deallocate();
  out(values).allocate(1, ndvar, -nslots, nslots);
  hist.deallocate();
  hist.allocate(1, ndvar, -nslots, nslots);
  // The widths must be set before the centres are filled and before any draw is binned, since both
  // use h. A quantity with zero spread gets zero width.
  for (int i = 1; i <= ndvar; ++i) out(h)(i) = total_spread / (2 * nslots + 1) * s(i);
  hist.initialize();

  const std::string name = file_of(".mcm");
  uistream in(name.c_str());
  // The grid is filled before the stream is tested, so the caller has valid centres and zeroed
  // counts even when the file cannot be opened.
  fill_bin_centres(out(values), s, m, h, nslots, total_spread);
  if (!in) {
    std::cerr << "Error trying to open file " << name;
    return;
  }
  dvector sample(1, ndvar);
  for (int k = 1; k <= nsim; ++k) {
    for (int i = 1; i <= ndvar; ++i) {
      // The records hold float32 values, so each is read into a float and then widened; reading
      // straight into the double vector would take the wrong number of bytes.
      float v = 0.0f;
      in >> v;
      sample(i) = v;
    }
    float logdens = 0.0f;
    in >> logdens;
    // The test follows the whole record, so a draw cut short by the end of the file is never
    // counted, while the complete ones before it stay.
    if (!in) {
      std::cerr << "Error trying to read data from file " << name;
      return;
    }
    add_draw(hist, sample, m, h, nslots, probflag ? std::exp(static_cast<double>(logdens)) : 1.0);
  }
}

// Here m, h and nslots must be those the grid was built with in make_preliminary_hist; other
// values would mix counts from different grids in one row.
void add_hist_values(const dvector&, const dvector& m, const dmatrix& hist, dvector& sample, double logdens,
                     const dvector& h, int nslots, double, int probflag) {
  add_draw(out(hist), sample, m, h, nslots, probflag ? std::exp(logdens) : 1.0);
}

void print_hist_data(const dmatrix& hist, const dmatrix& values, const dvector& h, dvector& m, const dvector& s,
                     const dvector& parsave, long seed, double scale_factor) {
  const std::string name = file_of(".hst");
  result_file<std::ofstream> ofs(name);
  const int ndvar = hist.rowmax();
  const std::vector<std::string> labels = reported_labels();
  ivector lower(1, ndvar);
  ivector upper(1, ndvar);
  for (int i = 1; i <= ndvar; ++i) {
    const printed_range r = printed_bins(hist, i);
    lower(i) = r.lower;
    upper(i) = r.upper;
  }
  double total = 0.0;
  // Row 1 stands for all the rows, so at least one reported quantity is required.
  for (int j = hist(1).indexmin(); j <= hist(1).indexmax(); ++j) total += hist(1, j);
  const int samples = static_cast<int>(total);

  ofs << "# samples sizes" << '\n' << samples << '\n';
  ofs << "# step size scaling factor" << '\n' << scale_factor << '\n';
  ofs << "# step sizes" << '\n' << h << '\n';
  ofs << "# means" << '\n' << m << '\n';
  ofs << "# standard devs" << '\n' << s << '\n';
  ofs << "# lower bounds" << '\n' << lower << '\n';
  ofs << "# upper bounds" << '\n' << upper << '\n';
  ofs << "#number of parameters" << '\n' << parsave.indexmax() - parsave.indexmin() + 1 << '\n';
  ofs << "#current parameter values for mcmc restart" << '\n' << parsave << '\n';
  ofs << "#random nmber seed" << '\n' << seed << '\n';
  for (int i = 1; i <= ndvar; ++i) {
    const std::string label = i <= static_cast<int>(labels.size()) ? labels[i - 1] : std::string();
    ofs << "#" << label << '\n';
    for (int j = lower(i); j <= upper(i); ++j) {
      // Dividing by samples and width turns a count into a density: 50 of 1000 draws in a bin of
      // width 0.2 print as 50/(1000 * 0.2) = 0.25.
      ofs << values(i, j) << " " << hist(i, j) / (double(samples) * h(i)) << '\n';
    }
    if (i < ndvar) ofs << '\n';
  }
  ofs.commit();
}

// The order of reading mirrors the order of writing in print_hist_data, so a change to one needs
// the same change in the other.
int read_hist_data(const dmatrix& hist, const dvector& h, dvector& m, const dvector& s, const dvector& parsave,
                   long& seed, const double& scale_factor) {
  const std::string name = file_of(".hst");
  cifstream in(name.c_str(), 0, '#');
  if (!in) {
    std::cerr << "Error trying to open file " << name << '\n';
    return 0;
  }
  const int ndvar = hist.rowmax();
  // Everything is read into copies first: the caller's state changes only
  // when the whole file has been read.
  int samples = 0;
  double factor = 0.0;
  dvector hh(1, ndvar), mm(1, ndvar), ss(1, ndvar);
  ivector lower(1, ndvar), upper(1, ndvar);
  int n = 0;
  in >> samples >> factor;
  in >> hh >> mm >> ss >> lower >> upper;
  in >> n;
  if (!in) {
    std::cerr << "Error trying to read data from file " << name << '\n';
    return 0;
  }
  // This is checked before the values are read because their vector is sized from parsave; with
  // another count, the seed and the histogram rows after it would be read from the wrong
  // positions.
  if (n != parsave.indexmax()) {
    std::cerr << "wrong number of independent variables in file" << name << '\n';
    return 0;
  }
  dvector values(parsave.indexmin(), parsave.indexmax());
  long stored_seed = 0;
  in >> values >> stored_seed;
  dmatrix counts(1, ndvar, hist.colmin(), hist.colmax());
  counts.initialize();
  for (int i = 1; i <= ndvar && in; ++i) {
    // The bounds come from the file and index counts below, so they are checked against the grid
    // first. Setting failbit sends a mismatch to the common error exit, before any argument has
    // changed.
    if (lower(i) < counts.colmin() || upper(i) > counts.colmax()) {
      in.setstate(std::ios::failbit);
      break;
    }
    for (int j = lower(i); j <= upper(i); ++j) {
      double centre = 0.0;
      in >> centre >> counts(i, j);
    }
    // Undoes the density scaling with the file's own sample size and width: 0.25 * 1000 * 0.2
    // gives back 50. Bins outside the printed range were initialized to 0 and remain so.
    for (int j = counts.colmin(); j <= counts.colmax(); ++j) counts(i, j) *= samples * hh(i);
  }
  if (!in) {
    std::cerr << "Error trying to read data from file " << name << '\n';
    return 0;
  }
  out(hist) = counts;
  out(h) = hh;
  m = mm;
  out(s) = ss;
  out(parsave) = values;
  seed = stored_seed;
  const_cast<double&>(scale_factor) = factor;
  return 1;
}
