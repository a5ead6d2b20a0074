// The text of a profile's confidence limits in its plot file: the
// minimum-width limits as a table of levels, and the one-sided limits as
// sentences naming the profiled quantity.
#pragma once

#include <fstream>

#include "containers/dvector.hpp"

// "Minimum width confidence limits:", a heading, then one line per level
// k = 1..nsig with siglevel(k), lower(k) and upper(k), and an empty line.
void report_confidence_limits(const std::ofstream& ofs, int nsig, const dvector& siglevel,
                              const dvector& lower, const dvector& upper);

// For each level "The probability is <level> that <label> is greater than
// <lower(k)>", an empty line, the same with "is less than" and upper(k), and
// an empty line; label is that of profiled quantity i.
void report_onesided_confidence_limits(const std::ofstream& ofs, int nsig, const dvector& siglevel,
                                       const dvector& lower, const dvector& upper, int i);
