/*
 * Computes the standard-error test's statistics for repeated runs. SpreadOf reduces values and
 * their estimated errors to a population spread and its ratio to the mean estimated error, and
 * RatioWarning grades that ratio into a two-level warning mark.
 */
#include "output/file/standard_error_test.h"

#include <cmath>

namespace zolt::output {

SpreadStatistics SpreadOf(std::span<const double> values,
                          std::span<const double> errors,
                          double noEstimateRatio)
{
  double sum = 0, sum_squares = 0, sum_errors = 0;
  for (const double v : values) {
    sum += v;
    sum_squares += v * v;
  }
  for (const double e : errors)
    sum_errors += e;
  const double N = static_cast<double>(values.size());
  SpreadStatistics s;
  s.mean = sum / N;
  const double variance = sum_squares / N - s.mean * s.mean;
  // Rounding can make the one-pass variance slightly negative for nearly equal values, so it is
  // clamped to 0 before the root.
  s.trueSe = std::sqrt(variance < 0 ? 0.0 : variance); // NaN stays NaN
  s.estimatedSe = sum_errors / N;
  s.ratio = s.estimatedSe > 0 ? s.trueSe / s.estimatedSe : noEstimateRatio;
  return s;
}

std::string_view RatioWarning(double ratio, double x)
{
  // Example with x = 0.1: a ratio above 1.3 gives "!!", above 1.2 gives "!", otherwise nothing.
  if (ratio > 3 * x + 1)
    return "!!";
  if (ratio > (1 + x) + x)
    return "!";
  return "";
}

} // namespace zolt::output
