// What the chain tests read from a run: the saved draws of a P".psv" file
// (an int32 count, then records of that many doubles), and the mean of a
// function of the draws with its Monte Carlo standard error by batch means.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace chain_draws {

struct saved_draws {
  std::int32_t count = 0;
  std::vector<std::vector<double>> records;
  std::size_t trailing_bytes = 0;  // after the last whole record
};

inline saved_draws read_saved_draws(const std::string& bytes) {
  saved_draws d;
  if (bytes.size() < 4) return d;
  std::memcpy(&d.count, bytes.data(), 4);
  const std::size_t length = static_cast<std::size_t>(d.count) * sizeof(double);
  std::size_t at = 4;
  for (; length > 0 && at + length <= bytes.size(); at += length) {
    std::vector<double> rec(static_cast<std::size_t>(d.count));
    std::memcpy(rec.data(), bytes.data() + at, length);
    d.records.push_back(rec);
  }
  d.trailing_bytes = bytes.size() - at;
  return d;
}

struct estimate {
  double mean;
  double standard_error;
};

// The mean of g over the draws and its standard error from the means of 20
// consecutive batches, which carries the chain's autocorrelation.
inline estimate batch_mean(const std::vector<std::vector<double>>& draws,
                           const std::function<double(const std::vector<double>&)>& g) {
  const int batches = 20;
  const std::size_t per_batch = draws.size() / batches;
  std::vector<double> means(batches, 0.0);
  for (int b = 0; b < batches; ++b) {
    for (std::size_t k = 0; k < per_batch; ++k) means[b] += g(draws[b * per_batch + k]) / per_batch;
  }
  double mean = 0.0;
  for (double m : means) mean += m / batches;
  double ss = 0.0;
  for (double m : means) ss += (m - mean) * (m - mean);
  return {mean, std::sqrt(ss / (batches - 1) / batches)};
}

}  // namespace chain_draws
