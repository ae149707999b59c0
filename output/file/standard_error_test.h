//! \file The statistics of the standard-error test: the spread of repeated runs' results
//! against the standard errors that the engine estimated for them.
#ifndef ZOLT_OUTPUT_FILE_STANDARD_ERROR_TEST_H
#define ZOLT_OUTPUT_FILE_STANDARD_ERROR_TEST_H

#include <span>
#include <string_view>

namespace zolt::output {

// ---- Types -------------------------------------------------------------------------------

struct SpreadStatistics
{
  double mean;        //!< sum(v) / N
  double trueSe;      //!< sqrt(max(0, sum(v^2) / N - mean^2)): the spread of the values
  double estimatedSe; //!< sum(e) / N: the mean estimated standard error
  double ratio;       //!< trueSe / estimatedSe
};

// ---- Functions ---------------------------------------------------------------------------

//! The statistics of N values and their standard errors, summed in the given order. The ratio
//! is `noEstimateRatio` when the estimated SE is not above 0. No division is guarded: no values
//! give NaN.
SpreadStatistics SpreadOf(std::span<const double> values,
                          std::span<const double> errors,
                          double noEstimateRatio);

//! "!!" when the ratio exceeds 3x + 1, "!" when it exceeds (1 + x) + x, else nothing; x is
//! the relative standard error of the ratio.
std::string_view RatioWarning(double ratio, double x);

} // namespace zolt::output

#endif
