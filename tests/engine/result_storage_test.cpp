// Distribution functions from the fine histograms, storage into a run's table rows, and the
// run status with its precedence.
#include "engine/result_storage.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sampling.h"

namespace zolt::engine {
namespace {

constexpr double MASS = tables::ELECTRON_MASS_KG;
constexpr double E = ELEMENTARY_CHARGE_C;
constexpr double DV = 593.0; // fine bin width [m/s]

struct DistributionFixture : ::testing::Test
{
  std::unique_ptr<FineHistograms> h = std::make_unique<FineHistograms>();
  std::unique_ptr<DistributionFunctions> d = std::make_unique<DistributionFunctions>();

  void SetUp() override { ClearHistograms(*h); }
  void Compute(int intervals) { ComputeDistributionFunctions(*h, intervals, DV, MASS, *d); }
  // An event of weight w at fine speed bin b, along +L (mu = 1), and its L velocity bin.
  void AlongL(int b, double w)
  {
    h->edf.F[b][0] += w;
    h->edf.F[b][1] += 3 * w;
    h->edf.F[b][2] += 5 * w;
    h->edf.F[b][3] += 7 * w;
    h->vdf.V[0][FINE_EDF_BINS + b] += w;
    h->vdf.V[1][FINE_EDF_BINS] += w;     // no T or X velocity: just below 0 ...
    h->vdf.V[2][FINE_EDF_BINS + 1] += w; // ... and just above
  }
};

TEST_F(DistributionFixture, FineBinsPerInterval)
{
  struct Case
  {
    int intervals, fineBin, G;
  };
  for (const Case k : { Case{ 200, 9999, 50 },
                        Case{ 200, 100, 1 },
                        Case{ 200, FINE_EDF_BINS, 1 },
                        Case{ 300, 9999, 34 },
                        Case{ 1000, 1, 1 } }) {
    SCOPED_TRACE(::testing::Message() << k.intervals << " intervals, bin " << k.fineBin);
    ClearHistograms(*h);
    AlongL(k.fineBin, 1.0);
    Compute(k.intervals);
    EXPECT_EQ(d->intervals, k.intervals);
    EXPECT_EQ(d->finePerInterval, k.G);
  }
  // Ni = 200 with the fastest event in bin 9999: the last interval ends at fine bin 10000.
  ClearHistograms(*h);
  AlongL(9999, 1.0);
  AlongL(10000, 1.0);
  Compute(200);
  EXPECT_GT(d->edf[200][2], 0.0);
  // Ni = 200 with nothing beyond bin 100: G = 1, and the faster overflow events are not shown.
  ClearHistograms(*h);
  AlongL(100, 1.0);
  AlongL(10000, 1.0);
  Compute(200);
  EXPECT_GT(d->edf[100][2], 0.0);
  EXPECT_EQ(d->edf[101][2], 0.0);
}

TEST_F(DistributionFixture, IntervalEnergiesAndNormalisation)
{
  for (int b : { 1, 2, 3, 50, 170 })
    AlongL(b, 0.25 * b);
  Compute(200); // G = 1
  const double unit = MASS * DV * DV / (2 * E);
  // Interval 1: the speed 1 / 1.5 of its width; interval 2: (8 - 1) / 1.5 / 3.
  EXPECT_NEAR(d->edf[1][1], unit * (1 / 1.5) * (1 / 1.5), 1e-6 * unit);
  EXPECT_NEAR(d->edf[2][1], unit * std::pow(7 / 1.5 / 3, 2), 1e-6 * unit);
  double area = 0.0;
  for (int j = 1; j <= 200; ++j) {
    const double width = (2 * j - 1) * unit;
    area += d->edf[j][2] * std::sqrt(d->edf[j][1]) * width;
    // Every event along +L: F1 = 3 F0, F2 = 5 F0, F3 = 7 F0.
    EXPECT_NEAR(d->edf[j][3], 3 * d->edf[j][2], 1e-12 * std::abs(d->edf[j][3]));
    EXPECT_NEAR(d->edf[j][5], 7 * d->edf[j][2], 1e-12 * std::abs(d->edf[j][5]));
  }
  EXPECT_NEAR(area, 1.0, 1e-12);
}

TEST_F(DistributionFixture, VelocityDistributionsAreSymmetricAndNormalised)
{
  AlongL(9999, 1.0); // G = 50 with 200 intervals
  AlongL(120, 3.0);
  h->vdf.V[0][1] += 2.0; // a fast particle towards -L
  Compute(200);
  const int Ni = 200, G = 50;
  EXPECT_DOUBLE_EQ(d->vdf[Ni][1], -0.5 * G * DV);
  EXPECT_DOUBLE_EQ(d->vdf[Ni + 1][1], 0.5 * G * DV);
  EXPECT_DOUBLE_EQ(d->vdf[1][1], -199.5 * G * DV);
  EXPECT_DOUBLE_EQ(d->vdf[2 * Ni][1], 199.5 * G * DV);
  // The T and X events lie just below and just above 0.
  EXPECT_GT(d->vdf[Ni][3], 0.0);
  EXPECT_EQ(d->vdf[Ni + 1][3], 0.0);
  EXPECT_GT(d->vdf[Ni + 1][4], 0.0);
  EXPECT_GT(d->vdf[1][2], 0.0);      // fine bin 1 is the most negative
  EXPECT_GT(d->vdf[2 * Ni][2], 0.0); // fine bin 19999
  EXPECT_GT(d->vdf[Ni + 3][2], 0.0); // fine bin 10120 lies in interval 3
  for (int a = 2; a <= 4; ++a) {
    double sum = 0.0;
    for (int b = 1; b <= 2 * Ni; ++b)
      sum += d->vdf[b][a];
    EXPECT_NEAR(sum, 1.0 / (G * DV), 1e-12 / (G * DV)) << a;
  }
}

TEST_F(DistributionFixture, IntervalCountLimits)
{
  AlongL(9999, 1.0);
  AlongL(5, 1.0);
  // More intervals than a run's table slot: grouped into 1000 over the whole range.
  Compute(2500);
  EXPECT_EQ(d->intervals, 1000);
  EXPECT_EQ(d->finePerInterval, 10);
  EXPECT_GT(d->edf[1000][2], 0.0);
  EXPECT_GT(d->vdf[2000][2], 0.0);

  // Intervals past the end of the fine histograms (300 x 34 > 10000) take nothing there.
  Compute(300);
  EXPECT_EQ(d->edf[300][2], 0.0);
  EXPECT_GT(d->edf[295][2], 0.0); // bin 9999 = 294 x 34 + 3
  double area = 0.0;
  const double unit = MASS * (34 * DV) * (34 * DV) / (2 * E);
  for (int j = 1; j <= 300; ++j)
    area += d->edf[j][2] * std::sqrt(d->edf[j][1]) * (2 * j - 1) * unit;
  EXPECT_NEAR(area, 1.0, 1e-12);

  // No intervals asked for: nothing formed.
  Compute(0);
  EXPECT_EQ(d->intervals, 0);
}

// ---- Storage and status ------------------------------------------------------------------

struct StorageFixture : ::testing::Test
{
  static constexpr int RUN = 7;
  static constexpr double SENTINEL = 9.0;
  std::unique_ptr<TransportResults> r = std::make_unique<TransportResults>();
  std::unique_ptr<DistributionFunctions> d = std::make_unique<DistributionFunctions>();
  ResultSlot slot = RunResultSlot(RUN);

  void SetUp() override
  {
    for (int q = 0; q <= tables::RESULT_COLUMNS; ++q)
      slot.result[q] = SENTINEL;
    for (int k = 0; k <= tables::MAX_PROCESSES; ++k)
      for (int i = 0; i < 3; ++i)
        slot.rate[k][i] = slot.inverseRate[k][i] = SENTINEL;
    for (int s = 0; s <= tables::MAX_SPECIES; ++s)
      for (int i = 0; i < 3; ++i)
        slot.energyLoss[s][i] = SENTINEL;
    for (int b = 1; b <= tables::EDF_BINS; ++b)
      for (int k = 1; k <= tables::EDF_COMPONENTS; ++k)
        slot.edf[b][k] = SENTINEL;
    for (int b = 1; b <= tables::VDF_BINS; ++b)
      for (int k = 1; k <= tables::VDF_COMPONENTS; ++k)
        slot.vdf[b][k] = SENTINEL;
    for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q) {
      r->value[q] = q;
      r->error[q] = -q;
    }
    for (int k = 1; k <= 3; ++k) {
      r->rate[k] = 10 * k;
      r->rateError[k] = 11 * k;
      r->inverseRate[k] = 12 * k;
      r->inverseRateError[k] = 13 * k;
    }
    r->energyLoss[1] = 5.0;
    r->energyLossError[1] = 0.5;
    d->intervals = 3;
    for (int b = 1; b <= 3; ++b)
      for (int k = 1; k <= tables::EDF_COMPONENTS; ++k)
        d->edf[b][k] = 100 * b + k;
    for (int b = 1; b <= 6; ++b)
      for (int k = 1; k <= tables::VDF_COMPONENTS; ++k)
        d->vdf[b][k] = 100 * b + k;
  }
};

TEST_F(StorageFixture, ColumnsWrittenByConfiguration)
{
  for (bool ac : { false, true }) {
    SCOPED_TRACE(ac ? "AC" : "DC");
    SetUp();
    StoreRunResults(slot, *r, *d, ac, 3, 1);
    const double* col = slot.result;
    for (int q : { 1, 5, 39, 41, 54 }) {
      EXPECT_EQ(col[q], q);
      EXPECT_EQ(col[q + 60], -q);
    }
    for (int q = 2; q <= 4; ++q) {
      EXPECT_EQ(col[q], ac ? 0.0 : q);
      EXPECT_EQ(col[q + 60], ac ? 0.0 : -q);
    }
    EXPECT_EQ(col[40], 0.0);
    EXPECT_EQ(col[100], 0.0);
    EXPECT_EQ(col[55], 55.0);
    EXPECT_EQ(col[56], 56.0);
    // Left for the status step, the run driver, or never written.
    for (int q : { 57, 58, 59, 60, 115, 116, 117, 118, 119, 120 })
      EXPECT_EQ(col[q], SENTINEL) << q;

    EXPECT_EQ(slot.rate[3][1], 30.0);
    EXPECT_EQ(slot.rate[3][2], 33.0);
    EXPECT_EQ(slot.inverseRate[2][1], 24.0);
    EXPECT_EQ(slot.inverseRate[2][2], 26.0);
    EXPECT_EQ(slot.rate[4][1], SENTINEL);
    EXPECT_EQ(slot.energyLoss[1][1], 5.0);
    EXPECT_EQ(slot.energyLoss[1][2], 0.5);
    EXPECT_EQ(slot.energyLoss[2][1], SENTINEL);

    EXPECT_EQ(slot.edf[3][5], 305.0);
    EXPECT_EQ(slot.edf[4][1], 0.0);
    EXPECT_EQ(slot.edf[tables::EDF_BINS][5], 0.0);
    EXPECT_EQ(slot.vdf[6][4], 604.0);
    EXPECT_EQ(slot.vdf[7][1], 0.0);
    EXPECT_EQ(slot.vdf[tables::VDF_BINS][4], 0.0);
  }
  // The slot is the run's row of the shared tables.
  EXPECT_EQ(tables::resultTable[RUN][1], 1.0);
  EXPECT_EQ(tables::edfTable[RUN][3][5], 305.0);
}

TEST_F(StorageFixture, StatusPrecedence)
{
  struct Case
  {
    const char* name;
    int extrapolated, unreliable;
    std::int64_t runaways;
    double minimumTime, relaxationCount, residue;
    int status, chunkStatus;
  };
  // Np = 400: the power balance allows |R| up to 5 (1 + 3 sqrt(0.5 / 400)) S(R) = 5.53 S(R).
  const Case cases[] = {
    { "ok", 0, 0, 0, 5, 12, 0.0, tables::STATUS_OK, 0 },
    { "extrapolated only", 1, 0, 0, 5, 12, 0.0, tables::STATUS_DATA_EXTRAPOLATED, 0 },
    { "unreliable", 1, 1, 0, 5, 12, 0.0, tables::STATUS_UNRELIABLE_ERRORS, -5 },
    { "unreliable, not relaxed", 0, 1, 0, 5, 4, 0.0, tables::STATUS_NOT_RELAXED, -2 },
    { "limit is min(20, 10)", 0, 0, 0, 20, 9.9, 0.0, tables::STATUS_NOT_RELAXED, -2 },
    { "ten relaxation times suffice", 0, 0, 0, 20, 10, 0.0, tables::STATUS_OK, 0 },
    { "power within 5.53 S", 0, 0, 0, 5, 12, -5.5, tables::STATUS_OK, 0 },
    { "power beyond 5.53 S", 0, 0, 0, 5, 12, -5.6, tables::STATUS_POWER_BALANCE, 0 },
    { "power outranks relaxation", 1, 1, 0, 5, 1, 5.6, tables::STATUS_POWER_BALANCE, 0 },
    { "runaway outranks all", 1, 1, 2, 5, 1, 50, tables::STATUS_RUNAWAY, -3 },
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    r->value[tables::RQ_RELAXATION_TIME_COUNT] = k.relaxationCount;
    r->powerResidue = k.residue;
    r->powerResidueError = 1.0;
    const StatusInputs in{ k.extrapolated, k.unreliable, k.runaways, k.minimumTime, 400 };
    int chunkStatus = 99;
    EXPECT_EQ(DetermineRunStatus(slot, *r, in, chunkStatus), k.status);
    EXPECT_EQ(chunkStatus, k.chunkStatus);
    EXPECT_EQ(slot.result[60], double(k.status));
    EXPECT_EQ(slot.result[58], 58.0);
    EXPECT_EQ(slot.result[118], -58.0);
  }
}

TEST_F(StorageFixture, NonFiniteResultsAreStoredAndTheRunCompletes)
{
  // A chunk end with no sampled time: every quantity and the distributions undefined.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q)
    r->value[q] = r->error[q] = nan;
  r->powerResidue = r->powerResidueError = nan;
  auto h = std::make_unique<FineHistograms>();
  ClearHistograms(*h);
  ComputeDistributionFunctions(*h, 100, DV, MASS, *d);
  StoreRunResults(slot, *r, *d, false, 3, 1);
  int chunkStatus = 99;
  const int status = DetermineRunStatus(slot, *r, StatusInputs{ 0, 0, 0, 5, 400 }, chunkStatus);
  EXPECT_TRUE(std::isnan(slot.result[1]));
  EXPECT_TRUE(std::isnan(slot.edf[1][2]));
  EXPECT_TRUE(std::isnan(slot.vdf[1][2]));
  // Nothing shows the run's power balance closed: it fails (and so is not saved as a good run).
  EXPECT_EQ(status, tables::STATUS_POWER_BALANCE);
  EXPECT_EQ(slot.result[60], 1.0);
  EXPECT_EQ(chunkStatus, 0);
}

// A mean energy, power residue or residue error that is not finite is a power balance error,
// where a comparison with a NaN alone would pass the run; runaways still outrank it.
TEST_F(StorageFixture, NonFiniteBalanceIsAPowerBalanceError)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* name;
    double meanEnergy, residue, residueError;
  };
  const Case cases[] = {
    { "mean energy not a number", nan, 0.0, 1.0 },   { "mean energy infinite", inf, 0.0, 1.0 },
    { "residue not a number", 2.0, nan, 1.0 },       { "residue infinite", 2.0, -inf, 1.0 },
    { "residue error not a number", 2.0, 0.0, nan }, { "residue error infinite", 2.0, 0.0, inf },
  };
  r->value[tables::RQ_RELAXATION_TIME_COUNT] = 12;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    r->value[tables::RQ_MEAN_ENERGY] = k.meanEnergy;
    r->powerResidue = k.residue;
    r->powerResidueError = k.residueError;
    int chunkStatus = 99;
    EXPECT_EQ(DetermineRunStatus(slot, *r, StatusInputs{ 0, 0, 0, 5, 400 }, chunkStatus),
              tables::STATUS_POWER_BALANCE);
    EXPECT_EQ(chunkStatus, 0);
    EXPECT_EQ(DetermineRunStatus(slot, *r, StatusInputs{ 0, 0, 3, 5, 400 }, chunkStatus),
              tables::STATUS_RUNAWAY);
  }
}

} // namespace
} // namespace zolt::engine
