// The confidence-limit text of the profile plot files.
#include "analysis/profiles/confidence_limit_report.hpp"

#include <iomanip>
#include <string>

#include "analysis/profiles/likeprof_params.hpp"

// Both writers format limits the caller has already computed, pairing siglevel(k) with lower(k)
// and upper(k), so all three vectors must cover 1..nsig. Numbers take the stream's current
// precision.
void report_confidence_limits(const std::ofstream& ofs_, int nsig, const dvector& siglevel,
                              const dvector& lower, const dvector& upper) {
  // Insertion changes the stream, so const is cast away; this is defined only if the caller's
  // stream object is itself non-const.
  std::ofstream& ofs = const_cast<std::ofstream&>(ofs_);
  ofs << "Minimum width confidence limits:\n"
      << " significance level  lower bound" << "  upper bound" << '\n';
  for (int k = 1; k <= nsig; ++k) {
    // setw lasts for one insertion, so it pads the level alone.
    ofs << std::string(17, ' ') << std::setw(12) << siglevel(k) << std::string(13, ' ')
        << lower(k) << std::string(5, ' ') << upper(k) << '\n';
  }
  ofs << '\n';
}

void report_onesided_confidence_limits(const std::ofstream& ofs_, int nsig, const dvector& siglevel,
                                       const dvector& lower, const dvector& upper, int i) {
  std::ofstream& ofs = const_cast<std::ofstream&>(ofs_);
  // Read before the loops, so entry i must exist even when nsig is 0.
  const char* label = likeprof_params::likeprofptr[i]->label();
  for (int k = 1; k <= nsig; ++k) {
    ofs << "The probability is " << std::setw(7) << siglevel(k) << " that " << label
        << " is greater than " << lower(k) << '\n';
  }
  ofs << '\n';
  for (int k = 1; k <= nsig; ++k) {
    ofs << "The probability is " << std::setw(7) << siglevel(k) << " that " << label
        << " is less than " << upper(k) << '\n';
  }
  ofs << '\n';
}
