// Event sampling, sliding reference and the per-step relaxation bookkeeping.
#include "engine/sampling.h"

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/event_sampling.h"

namespace zolt::engine {
namespace {

// Three processes: 1 elastic, 2 excitation, 3 ionization; the event's group holds 2 and 3.
struct SamplingFixture : ::testing::Test
{
  std::int32_t kind[4] = { 0,
                           tables::KIND_ELASTIC,
                           tables::KIND_EXCITATION,
                           tables::KIND_IONIZATION };
  double lowerWeight[4] = { 0, 1.0, 1.0, 0.5 };
  double growthWeight[4] = {};
  double nu[4] = { 0, 100.0, 6.0, 8.0 };
  std::vector<double> A = std::vector<double>(MAX_TALLY_COUNT + 1, 0.0);
  std::unique_ptr<FineHistograms> h = std::make_unique<FineHistograms>();
  StepState st{};
  SamplingConfig c{};
  GasEventSample e{};

  void SetUp() override
  {
    FillProcessGrowthWeights(kind, lowerWeight, 3, growthWeight);
    c.processCount = 3;
    c.tallyCount = TallyCount(3, 1);
    c.histograms = true;
    c.maxSpeed = 1.0e6;
    c.fineSpeedBin = c.maxSpeed / FINE_EDF_BINS;
    c.processGrowthWeight = growthWeight;
    c.particleCount = 2;
    c.relaxationMultiplier = 1.0;
    ClearHistograms(*h);
    st.relaxationTime = 1.0;

    e.w = 0.1;
    e.nuGas = 10.0;
    e.nuGroup = 4.0;
    e.v[0] = 2.0;
    e.v[1] = 3.0;
    e.v[2] = 5.0;
    e.x[0] = 7.0;
    e.x[1] = 11.0;
    e.x[2] = 13.0;
    e.t = 1.5; // past tau = 1
    e.sinPhi = 0.6;
    e.cosPhi = 0.8;
    e.firstProcess = 2;
    e.lastProcess = 3;
    e.nu = nu;
    e.netGrowthRate = 3.0;
  }

  std::set<int> TouchedBelow60() const
  {
    std::set<int> touched;
    for (int j = 0; j < 60; ++j)
      if (A[j] != 0.0)
        touched.insert(j);
    return touched;
  }
};

std::set<int> Range(int from, int to, std::set<int> s = {})
{
  for (int j = from; j <= to; ++j)
    s.insert(j);
  return s;
}

std::set<int> Union(std::set<int> a, const std::set<int>& b)
{
  a.insert(b.begin(), b.end());
  return a;
}

// The sampling of a gas event as the event code makes it: the moments before the event's
// frequencies, the growth moments after them (the process tallies ride along with the
// frequencies, see the collision event tests).
void SampleEvent(double* A,
                 const SamplingConfig& c,
                 const GasEventSample& e,
                 StepState& st,
                 FineHistograms& h)
{
  SampleEventMoments(A, c, e, st, h);
  SampleGrowthMoments(A, c, e, st);
}

struct ConfigCase
{
  const char* name;
  bool ac, b, oblique, highOrder;
  int growth;
  std::set<int> expected; // tallies 0..59 an event past tau adds to
};

TEST_F(SamplingFixture, EventTalliesFollowTheConfiguration)
{
  const std::set<int> base = Union(Range(0, 3), Range(13, 18));
  const std::set<int> ac2f = Range(47, 50);
  const std::set<int> cross = Union(Range(19, 28), Range(51, 53));
  const std::vector<ConfigCase> cases = {
    { "DC, no B", false, false, false, true, 0, Union(base, Union(Range(19, 24), Range(36, 41))) },
    { "DC, no B, PT",
      false,
      false,
      false,
      true,
      1,
      Union(base, Union(Range(19, 24), Range(25, 41))) },
    { "DC, no B, SST", false, false, false, false, 2, base },
    { "DC, E perpendicular to B", false, true, false, false, 0, Union(base, cross) },
    { "DC, oblique B", false, true, true, false, 0, Union(base, cross) },
    { "DC, B, PT", false, true, false, false, 1, Union(Union(base, cross), Range(29, 42)) },
    { "AC, no B", true, false, false, false, 0, Union(base, ac2f) },
    { "AC, no B, oblique", true, false, true, false, 0, Union(Union(base, ac2f), { 4, 44 }) },
    { "AC, B, not oblique", true, true, false, false, 0, Union(Union(base, ac2f), cross) },
    { "AC, B, oblique",
      true,
      true,
      true,
      false,
      0,
      Union(Union(Union(base, ac2f), cross), { 4, 5, 6, 44, 45, 46 }) },
  };
  for (const ConfigCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::fill(A.begin(), A.end(), 0.0);
    c.acField = k.ac;
    c.magneticField = k.b;
    c.oblique = k.oblique;
    c.highOrderSums = k.highOrder;
    c.growthMode = k.growth;
    SampleEvent(A.data(), c, e, st, *h);
    EXPECT_EQ(TouchedBelow60(), k.expected);

    // Slots shared by several configurations hold what the configuration says.
    const double w = 0.1, vL = 2, vT = 3, vX = 5, xL = 7, xT = 11, xX = 13, t = 1.5;
    const double v2 = vL * vL + vT * vT + vX * vX;
    EXPECT_DOUBLE_EQ(A[A_VL_XL], w * vL * xL);
    EXPECT_DOUBLE_EQ(A[A_T], w * t);
    if (k.b) {
      EXPECT_DOUBLE_EQ(A[B_VL_XT], w * vL * xT);
      EXPECT_DOUBLE_EQ(A[B_XX], w * xX);
      EXPECT_DOUBLE_EQ(A[B_VT_VX], w * vT * vX);
    } else if (k.highOrder) {
      EXPECT_DOUBLE_EQ(A[HO_VL_XL2], w * vL * xL * xL / 2);
      EXPECT_DOUBLE_EQ(A[HO_T2], w * t * t / 2);
      EXPECT_DOUBLE_EQ(A[HO_T_VL_V2], w * t * vL * v2);
    }
    if (k.ac) {
      EXPECT_DOUBLE_EQ(A[AC_2F_V2_SC], 2 * w * v2 * 0.6 * 0.8);
      EXPECT_DOUBLE_EQ(A[AC_2F_CC], w * (1 - 2 * 0.36));
      if (k.oblique) {
        EXPECT_DOUBLE_EQ(A[AC_COS_L], w * vL * 0.8);
      }
    }
    if (k.growth == 1) {
      // Ionization at weight 0.5: production 4 over the group, scaled by nuGas / nuGroup.
      const double G = (0.5 * 8.0 * 10.0 / 4.0 - 3.0) * w;
      EXPECT_DOUBLE_EQ(A[PT_T], t * G);
      EXPECT_DOUBLE_EQ(A[PT_T_XL], t * xL * G);
      if (k.b) {
        EXPECT_DOUBLE_EQ(A[PT_XX_T], xX * t * G);
      }
      if (k.highOrder) {
        EXPECT_DOUBLE_EQ(A[PT_T3], t * t * t * G / 6);
      }
    }
  }
}

TEST_F(SamplingFixture, EventBeforeOneRelaxationTimeSkipsWindowMoments)
{
  c.magneticField = true;
  c.growthMode = 1;
  e.t = 1.0; // not beyond tau
  SampleEvent(A.data(), c, e, st, *h);
  EXPECT_EQ(TouchedBelow60(), Union(Range(0, 3), Range(51, 53)));
  EXPECT_GT(h->edf.F[1][0], 0.0); // the histograms take every event
  EXPECT_EQ(st.gasEventCount, 1);
  EXPECT_EQ(st.lastEventWeight, 0.1);
}

TEST_F(SamplingFixture, HistogramBinsAndLegendreWeights)
{
  const double bin = c.fineSpeedBin;
  // Along +L: mu = 1, so F1 = 3w, F2 = 5w, F3 = 7w.
  e.v[0] = 2.5 * bin;
  e.v[1] = e.v[2] = 0.0;
  SampleEvent(A.data(), c, e, st, *h);
  EXPECT_DOUBLE_EQ(h->edf.F[3][0], 0.1);
  EXPECT_DOUBLE_EQ(h->edf.F[3][1], 0.3);
  EXPECT_DOUBLE_EQ(h->edf.F[3][2], 0.5);
  EXPECT_DOUBLE_EQ(h->edf.F[3][3], 0.7);
  EXPECT_DOUBLE_EQ(h->vdf.V[0][10003], 0.1);
  EXPECT_DOUBLE_EQ(h->vdf.V[1][10001], 0.1); // zero lies at the start of bin 10001

  // Oblique: F2 = 2.5 (3 mu^2 - 1) w and F3 = 3.5 (5 mu^2 - 3) mu w with mu^2 formed first
  // (for this direction (3 mu) mu and (5 mu) mu give other last bits).
  ClearHistograms(*h);
  e.v[0] = 2.0 * bin;
  e.v[1] = e.v[2] = bin;
  SampleEvent(A.data(), c, e, st, *h);
  const double mu = e.v[0] / std::sqrt(e.v[0] * e.v[0] + e.v[1] * e.v[1] + e.v[2] * e.v[2]);
  ASSERT_NE(2.5 * (3.0 * (mu * mu) - 1.0) * 0.1, 2.5 * (3.0 * mu * mu - 1.0) * 0.1);
  ASSERT_NE(3.5 * (5.0 * (mu * mu) - 3.0) * mu * 0.1, 3.5 * (5.0 * mu * mu - 3.0) * mu * 0.1);
  EXPECT_EQ(h->edf.F[3][1], 3.0 * mu * 0.1);
  EXPECT_EQ(h->edf.F[3][2], 2.5 * (3.0 * (mu * mu) - 1.0) * 0.1);
  EXPECT_EQ(h->edf.F[3][3], 3.5 * (5.0 * (mu * mu) - 3.0) * mu * 0.1);

  // At or beyond maxSpeed: EDF bin 10000; components beyond the range in the end bins.
  ClearHistograms(*h);
  e.v[0] = -3.0 * c.maxSpeed;
  e.v[1] = c.maxSpeed;
  e.v[2] = 0.0;
  SampleEvent(A.data(), c, e, st, *h);
  EXPECT_DOUBLE_EQ(h->edf.F[FINE_EDF_BINS][0], 0.1);
  EXPECT_DOUBLE_EQ(h->vdf.V[0][1], 0.1);
  EXPECT_DOUBLE_EQ(h->vdf.V[1][FINE_VDF_BINS], 0.1);

  // A particle at rest (a stopped runaway) has no direction but must not poison the sums.
  ClearHistograms(*h);
  e.v[0] = e.v[1] = e.v[2] = 0.0;
  SampleEvent(A.data(), c, e, st, *h);
  EXPECT_DOUBLE_EQ(h->edf.F[1][0], 0.1);
  for (int k = 1; k < 4; ++k)
    EXPECT_TRUE(std::isfinite(h->edf.F[1][k]));

  // No histograms when the run asks for no intervals.
  ClearHistograms(*h);
  c.histograms = false;
  SampleEvent(A.data(), c, e, st, *h);
  EXPECT_EQ(h->edf.F[1][0], 0.0);
}

TEST_F(SamplingFixture, SlidingReferenceWithAndWithoutSpatialGrowth)
{
  for (int growth : { 2, 1 }) {
    SCOPED_TRACE(growth);
    std::fill(A.begin(), A.end(), 0.0);
    c.growthMode = growth;
    double x[3] = { 3.0, 2.0, 1.0 }, r[3] = { 1.0, 0.5, 0.25 };
    double t = 5.0, rt = 2.0;
    MoveSlidingReference(A.data(), c, x, t, r, rt);
    if (growth == 2) {
      EXPECT_DOUBLE_EQ(A[PT_XL], 1.0);
      EXPECT_DOUBLE_EQ(A[PT_T], 2.0);
      EXPECT_DOUBLE_EQ(A[PT_XL2], (9.0 - 4.0) / 2);
      EXPECT_DOUBLE_EQ(A[PT_XT2], (4.0 - 2.25) / 2);
      EXPECT_DOUBLE_EQ(A[PT_XX2], (1.0 - 0.5625) / 2);
      EXPECT_DOUBLE_EQ(A[PT_T2], (25.0 - 9.0) / 2);
      EXPECT_DOUBLE_EQ(A[PT_T_XL], 15.0 - 2.0 * 3.0);
    } else {
      EXPECT_TRUE(TouchedBelow60().empty());
    }
    // Positions and time now run from the start of the window just ended.
    EXPECT_EQ(x[0], 2.0);
    EXPECT_EQ(x[1], 1.5);
    EXPECT_EQ(x[2], 0.75);
    EXPECT_EQ(t, 3.0);
    EXPECT_EQ(r[0], 2.0);
    EXPECT_EQ(r[2], 0.75);
    EXPECT_EQ(rt, 3.0);
  }
}

TEST_F(SamplingFixture, RelaxationEstimate)
{
  StepSums s{};
  s.S[A_WEIGHT] = 2.0;
  s.S[A_DRIFT_L] = -4.0; // uL = -2
  s.S[A_VL2] = 12.0;
  c.aL = -3.0; // P = 6, nuM = 6 / 4, nuE = 2 * 6 * 2 / 12 = 2
  // nu_net 0.5: nuM' = 1, nuE' = 1.5.
  EXPECT_DOUBLE_EQ(EstimateRelaxationTime(c, s, 0.5), 10.0 / 1.0 + 2.0 / 1.5);
  // A negative net growth rate is not subtracted.
  EXPECT_DOUBLE_EQ(EstimateRelaxationTime(c, s, -7.0), 10.0 / 1.5 + 2.0 / 2.0);
  // A fast growth keeps a tenth of each frequency.
  EXPECT_DOUBLE_EQ(EstimateRelaxationTime(c, s, 100.0), 10.0 / 0.15 + 2.0 / 0.2);
  // The multiplier scales it; one collision time per multiplier is the floor.
  c.relaxationMultiplier = 2.0;
  s.S[A_COLLISIONS] = 0.1; // 0.05 collisions per second
  EXPECT_DOUBLE_EQ(EstimateRelaxationTime(c, s, 0.5), 2.0 / 0.05);

  // AC: cosine drift counts, and the squared drift is doubled.
  c.relaxationMultiplier = 1.0;
  s.S[A_COLLISIONS] = 0.0;
  c.acField = true;
  s.S[AC_COS_L] = 2.0;                  // cL = 1
  const double nuM = 6.0 / (2.0 * 5.0); // U2 = 2 (4 + 1)
  EXPECT_DOUBLE_EQ(EstimateRelaxationTime(c, s, 0.0), 10.0 / nuM + 2.0 / 2.0);
}

// Beam mode has no field power: the energy the swarm loses by collisions and removals, and
// the real collision frequency, take the places of the field's power and drift.
TEST_F(SamplingFixture, BeamRelaxationEstimate)
{
  StepSums s{};
  s.S[A_WEIGHT] = 2.0;
  s.S[A_COLLISIONS] = 4.0;     // nuC = 2
  s.S[A_ELASTIC_LOSS] = 0.5;   // squared speed lost in collisions ...
  s.S[A_INELASTIC_LOSS] = 3.5; // ...
  s.S[A_GROWTH_ENERGY] = -2.0; // ... and by removals: 6 in all
  s.S[A_VL2] = 12.0;           // nuE = 6 / 12
  s.S[A_DRIFT_L] = 1.0;        // a drift and a field are not read
  c.aL = 5.0;
  c.beamMode = true;
  EXPECT_DOUBLE_EQ(EstimateRelaxationTime(c, s, 0.0), 10.0 / 2.0 + 2.0 / 0.5);
  // A net growth lowers both frequencies, each to a tenth at most.
  EXPECT_DOUBLE_EQ(EstimateRelaxationTime(c, s, 1.0), 10.0 / 1.0 + 2.0 / 0.05);
  c.relaxationMultiplier = 3.0;
  EXPECT_DOUBLE_EQ(EstimateRelaxationTime(c, s, 0.0), 3.0 * (10.0 / 2.0 + 2.0 / 0.5));
  // Without a field the field's estimate is infinite: tau would grow without end.
  c.beamMode = false;
  c.aL = 0.0;
  EXPECT_EQ(EstimateRelaxationTime(c, s, 0.0), std::numeric_limits<double>::infinity());
}

TEST_F(SamplingFixture, TimeQuantumMovesTowardsItsBand)
{
  EXPECT_EQ(AdaptTimeQuantum(1.0, 100.0, c), 8.0);   // at most three doublings
  EXPECT_EQ(AdaptTimeQuantum(1.0, 15.0, c), 2.0);    // stops once at 0.1 tauEst or more
  EXPECT_EQ(AdaptTimeQuantum(100.0, 10.0, c), 12.5); // at most three halvings
  EXPECT_EQ(AdaptTimeQuantum(4.0, 10.0, c), 2.0);
  EXPECT_EQ(AdaptTimeQuantum(2.0, 10.0, c), 2.0); // inside 0.1..0.3 tauEst
  EXPECT_EQ(AdaptTimeQuantum(0.0, 10.0, c), 0.0);
  c.acField = true;
  c.omega = TWO_PI / 5.0; // one period is 5
  EXPECT_DOUBLE_EQ(AdaptTimeQuantum(2.0, 10.0, c), 5.0);
}

// Step sums whose relaxation estimate is exactly 32 (one collision per 32 s dominates).
StepSums SumsForTau32()
{
  StepSums s{};
  s.S[A_WEIGHT] = 32.0;
  s.S[A_DRIFT_L] = 32.0;
  s.S[A_VL2] = 32.0;
  s.S[A_COLLISIONS] = 1.0;
  return s;
}

struct StepUpdateFixture : SamplingFixture
{
  std::vector<ParticleRecord> records = std::vector<ParticleRecord>(3);

  void SetUp() override
  {
    SamplingFixture::SetUp();
    c.aL = 1e6; // a strong field: the collision floor sets the estimate
    for (int n = 1; n <= 2; ++n)
      for (int j = 0; j <= c.tallyCount; ++j)
        records[n].Tallies()[j] = 1.0;
    st.timeQuantum = 4.0; // inside 0.1..0.3 x 32: tauNew = (8 + 1) x 4 = 36
    st.tauTrend = 1;
  }
  void Update(double advanced)
  {
    UpdateAfterStep(st, c, SumsForTau32(), advanced, 0.0, records.data(), 2, *h);
  }
};

TEST_F(StepUpdateFixture, TauRisesAtOnceAndClearsWindowSums)
{
  ASSERT_DOUBLE_EQ(EstimateRelaxationTime(c, SumsForTau32(), 0.0), 32.0);
  st.relaxationTime = 20.0;
  st.relaxationCount = 5.0;
  st.decayClock = 0.1;
  Update(2 * 36.0 * 0.1);
  EXPECT_EQ(st.relaxationTime, 36.0);
  EXPECT_EQ(st.tauTrend, 1);
  EXPECT_EQ(st.timeQuantum, 4.0);
  EXPECT_DOUBLE_EQ(st.relaxationCount, 0.1); // restarted, then this step's share
  for (int n = 1; n <= 2; ++n) {
    const double* A = records[n].Tallies();
    EXPECT_EQ(A[27], 1.0);
    for (int j = 28; j <= 37; ++j)
      EXPECT_EQ(A[j], 0.0) << j;
    EXPECT_EQ(A[38], 1.0);
  }
}

TEST_F(StepUpdateFixture, TauFallsOnlyByMoreThanTheHysteresis)
{
  // 40 / 1.2 = 33.3 is not above 36: unchanged.
  st.relaxationTime = 40.0;
  Update(0.0);
  EXPECT_EQ(st.relaxationTime, 40.0);
  EXPECT_EQ(records[1].Tallies()[30], 1.0);

  // 50 / 1.2 = 41.7: a clear fall; after a rise it counts as a reversal.
  st.relaxationTime = 50.0;
  Update(0.0);
  EXPECT_EQ(st.relaxationTime, 36.0);
  EXPECT_EQ(st.tauTrend, -1);
  EXPECT_EQ(st.tauReversals, 1);

  // With one reversal the factor is 1.4: 50 / 1.4 = 35.7 is not above 36.
  st.relaxationTime = 50.0;
  Update(0.0);
  EXPECT_EQ(st.relaxationTime, 50.0);
  EXPECT_EQ(st.tauReversals, 1);
}

// After a decay an EDF bin whose count F0 is below one event's weight is cleared in all four
// sums, and a bin with enough count keeps all four, whatever the signs and sizes of its
// Legendre sums F1..F3 (judged one by one they would lose every negative sum). A VDF bin goes
// by its own count.
TEST_F(StepUpdateFixture, EarlyStatisticsDecay)
{
  st.relaxationTime = 40.0; // stays
  st.relaxationCount = 1.0;
  st.decayClock = 0.1;
  st.lastEventWeight = 0.5;
  const double kept[4] = { 1.0, -2.0, 0.25, -0.1 };
  const double cleared[4] = { 0.6, 3.0, -1.0, 0.6 }; // F0 0.48 after the decay: below 0.5
  for (int k = 0; k < 4; ++k) {
    h->edf.F[7][k] = kept[k];
    h->edf.F[8][k] = cleared[k];
  }
  h->vdf.V[2][9] = 0.6;
  h->vdf.V[2][10] = 1.0;
  Update(2 * 40.0 * 0.15); // dT = 0.15: the clock passes 0.2
  EXPECT_EQ(st.decayClock, 0.0);
  const double f = double(0.8f);
  EXPECT_EQ(records[1].Tallies()[0], f);
  EXPECT_EQ(records[2].Tallies()[c.tallyCount], f);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(h->edf.F[7][k], kept[k] * f) << k;
    EXPECT_EQ(h->edf.F[8][k], 0.0) << k;
  }
  EXPECT_EQ(h->vdf.V[2][9], 0.0);
  EXPECT_EQ(h->vdf.V[2][10], f);

  // Past ten relaxation times nothing decays.
  st.relaxationCount = 10.0;
  st.decayClock = 0.5;
  Update(2 * 40.0 * 0.15);
  EXPECT_EQ(records[1].Tallies()[0], f);
  EXPECT_DOUBLE_EQ(st.decayClock, 0.65);
}

TEST_F(StepUpdateFixture, AcReliabilityAndStepSpan)
{
  c.acField = true;
  c.omega = 1.0;
  st.relaxationTime = 40.0;
  st.timeQuantum = 4.0;
  // Growth faster than the field, but only two relaxation times so far: not yet flagged.
  st.relaxationCount = 2.0;
  UpdateAfterStep(st, c, SumsForTau32(), 0.0, -5.0, records.data(), 2, *h);
  EXPECT_EQ(st.unreliableErrorBars, 0);
  st.relaxationCount = 2.5;
  UpdateAfterStep(st, c, SumsForTau32(), 0.0, -5.0, records.data(), 2, *h);
  EXPECT_EQ(st.unreliableErrorBars, 1);

  // The step span follows the simulated time per event once there are over 100 events.
  st.gasEventCount = 100;
  st.stepSpan = 7.0;
  st.simulatedTime = 0.0;
  UpdateAfterStep(st, c, SumsForTau32(), 50.0, 0.0, records.data(), 2, *h);
  EXPECT_EQ(st.stepSpan, 7.0);
  st.gasEventCount = 200;
  UpdateAfterStep(st, c, SumsForTau32(), 50.0, 0.0, records.data(), 2, *h);
  EXPECT_DOUBLE_EQ(st.simulatedTime, 100.0);
  EXPECT_DOUBLE_EQ(st.stepSpan, 0.5);
}

TEST_F(StepUpdateFixture, UndefinedEstimateGivesAFiniteTau)
{
  // No sampled time at all: the estimate is NaN; tau takes the cap of 10001 quanta.
  st.relaxationTime = 1.0;
  UpdateAfterStep(st, c, StepSums{}, 0.0, 0.0, records.data(), 2, *h);
  EXPECT_EQ(st.relaxationTime, 10001.0 * 4.0);
}

TEST_F(SamplingFixture, ScratchAndResets)
{
  std::vector<ParticleRecord> records(2);
  ParticleRecord& p = records[1];
  for (int w = 1; w <= RECORD_WORDS; ++w)
    p.word[w] = 2.0;
  std::vector<double> scratch(MAX_TALLY_COUNT + 1, 5.0);
  BeginParticleStep(scratch.data(), c.tallyCount);
  EXPECT_EQ(scratch[c.tallyCount], 0.0);
  EXPECT_EQ(scratch[c.tallyCount + 1], 5.0);
  scratch[0] = 1.0;
  EndParticleStep(p, scratch.data(), c.tallyCount);
  EXPECT_EQ(p.Tallies()[0], 3.0);
  EXPECT_EQ(p.Tallies()[1], 2.0);

  ResetTallies(records.data(), 1, c.tallyCount);
  EXPECT_EQ(p.word[W_REF_TIME], 2.0);
  EXPECT_EQ(p.Tallies()[0], 0.0);
  EXPECT_EQ(p.Tallies()[c.tallyCount], 0.0);
  EXPECT_EQ(p.Tallies()[c.tallyCount + 1], 2.0);

  ResetRecordsForNewRun(records.data(), 1, c.tallyCount);
  EXPECT_EQ(p.word[W_VX], 2.0); // velocities kept
  EXPECT_EQ(p.word[W_XL], 0.0);
  EXPECT_EQ(p.word[W_RESERVED_LAST], 0.0);
}

// Everything a particle's step can add to its scratch under c: an event past tau with its
// process tallies (nu_k / nuGroup over the group and, with superelastics, the excitation's
// reverse tally, as the event code adds them), a flight (AC or DC as c says), collisions,
// population changes and a sampling instant.
void TallyWholeStep(double* A,
                    const SamplingConfig& c,
                    const GasEventSample& e,
                    bool superelastics,
                    StepState& st,
                    FineHistograms& h)
{
  SampleEvent(A, c, e, st, h);
  for (int k = e.firstProcess; k <= e.lastProcess; ++k)
    A[A_PROCESS0 + k] += e.nu[k] / e.nuGroup;
  if (superelastics)
    A[A_PROCESS0 + c.processCount + 2] += 2.0 / e.nuGroup;
  if (c.acField)
    AddFlightPhaseIntegrals(A, c, 0.13, 0.17, 0.19, 0.23);
  else
    AddFlightDisplacement(A, c, 0.3, 0.7, 1.1);
  TallyCollision(A, c, 2.9, 0.31, 1);
  TallyIonization(A);
  TallyAttachment(A);
  TallyRunaway(A, c);
  TallyClone(A, 3.7);
  TallyReplacement(A, 0.41);
  TallyBeamRemoval(A, 4.3, true, 3);
  double x[3] = { 0.3, 0.5, 0.7 }, r[3] = { 0.11, 0.13, 0.17 };
  double t = 2.5, rt = 0.9;
  MoveSlidingReference(A, c, x, t, r, rt);
}

// The step loop's path (the scratch cleared once and then by each step's end, only the fixed
// tallies and the touched ranges from A60 on added, sums taken as the records end) must give
// bit for bit what the whole scratch and SumStepTallies give, in every configuration, and
// leave the scratch at 0; a scratch word the path forgets shows as a lost tally.
TEST_F(SamplingFixture, TouchedScratchAndStepSumsMatchTheWholeScratch)
{
  struct Case
  {
    const char* name;
    bool ac, b, oblique, highOrder, superelastics;
    int growth;
  };
  const Case cases[] = {
    { "DC, no B", false, false, false, true, false, 0 },
    { "DC, no B, PT", false, false, false, true, false, 1 },
    { "DC, no B, SST", false, false, false, false, false, 2 },
    { "DC, B, PT", false, true, false, false, false, 1 },
    { "DC, oblique B, superelastic", false, true, true, false, true, 0 },
    { "AC, no B, oblique", true, false, true, false, false, 0 },
    { "AC, B, superelastic, PT", true, true, false, false, true, 1 },
  };
  e.x[0] = 0.7; // values whose products round, so that any change of order would show
  e.v[1] = 0.3;
  e.w = 0.37;
  const int np = c.processCount;
  // What TallyWholeStep writes from A60 on, as the event code marks it: the process and
  // reverse blocks of processes 2..3 and the beam process 3, then species 1.
  TallyRanges touched{ { A_PROCESS0 + 2, A_PROCESS0 + 2 * np + 1 }, { A_PROCESS0 + 3, 0 } };
  touched.to[0] = A_PROCESS0 + np + 3;
  touched.to[1] = touched.from[1];
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.acField = k.ac;
    c.magneticField = k.b;
    c.oblique = k.oblique;
    c.highOrderSums = k.highOrder;
    c.growthMode = k.growth;
    PrepareSamplingConfig(c);
    std::vector<ParticleRecord> whole(3), kept(3);
    for (int n = 1; n <= 2; ++n)
      for (int j = 0; j <= c.tallyCount; ++j)
        whole[n].Tallies()[j] = kept[n].Tallies()[j] = 0.1 * (j + n);
    std::vector<double> scratch(MAX_TALLY_COUNT + 1);
    std::vector<double> keptScratch(MAX_TALLY_COUNT + 1, std::nan(""));
    BeginParticleStep(keptScratch.data(), c.tallyCount);
    StepSums sums{};
    for (int n = 1; n <= 2; ++n) {
      BeginParticleStep(scratch.data(), c.tallyCount);
      TallyWholeStep(scratch.data(), c, e, k.superelastics, st, *h);
      EndParticleStep(whole[n], scratch.data(), c.tallyCount);

      TallyWholeStep(keptScratch.data(), c, e, k.superelastics, st, *h);
      EndParticleStep(kept[n], keptScratch.data(), c, touched, sums);
      for (int j = 0; j <= c.tallyCount; ++j)
        ASSERT_EQ(keptScratch[j], 0.0) << "scratch A" << j << " after step " << n;
    }
    for (int n = 1; n <= 2; ++n)
      for (int j = 0; j <= c.tallyCount; ++j)
        ASSERT_EQ(kept[n].Tallies()[j], whole[n].Tallies()[j]) << "record " << n << " A" << j;
    const StepSums expected = SumStepTallies(whole.data(), c);
    for (int j = 0; j <= 60; ++j)
      ASSERT_EQ(sums.S[j], expected.S[j]) << "S" << j;
    EXPECT_EQ(sums.driftSquares, expected.driftSquares);
  }
}

// The prepared list of growth processes gives the walk's production rate exactly, for groups
// holding one, two or none of them.
TEST_F(SamplingFixture, PreparedGrowthListGivesTheSameProduction)
{
  const std::int32_t kinds[7] = { 0,
                                  tables::KIND_ELASTIC,
                                  tables::KIND_IONIZATION,
                                  tables::KIND_EXCITATION,
                                  tables::KIND_ATTACHMENT,
                                  tables::KIND_ELASTIC,
                                  tables::KIND_IONIZATION };
  const double weights[7] = { 0, 1.0, 0.3, 1.0, 0.7, 1.0, 0.9 };
  double growth[7] = {};
  FillProcessGrowthWeights(kinds, weights, 6, growth);
  const double frequencies[7] = { 0, 1.1, 2.3, 3.7, 4.1, 5.3, 6.7 };
  c.processCount = 6;
  c.tallyCount = TallyCount(6, 1);
  c.processGrowthWeight = growth;
  c.growthMode = 1;
  e.nu = frequencies;
  e.nuGroup = 3.3;
  const int groups[][2] = { { 1, 6 }, { 1, 1 }, { 2, 4 }, { 3, 3 }, { 5, 6 }, { 6, 6 } };
  for (const auto& g : groups) {
    SCOPED_TRACE(testing::Message() << g[0] << ".." << g[1]);
    e.firstProcess = g[0];
    e.lastProcess = g[1];
    c.prepared = false;
    std::fill(A.begin(), A.end(), 0.0);
    SampleEvent(A.data(), c, e, st, *h);
    const std::vector<double> walked = A;
    PrepareSamplingConfig(c);
    std::fill(A.begin(), A.end(), 0.0);
    SampleEvent(A.data(), c, e, st, *h);
    EXPECT_EQ(A, walked);
  }
  EXPECT_NE(A[PT_T], 0.0);
}

} // namespace
} // namespace zolt::engine
