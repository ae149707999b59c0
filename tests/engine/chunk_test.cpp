/*
 * Tests how run conditions are decoded into engine flags, how many steps and beam store entries a
 * chunk gets, and how SimulateRunChunk acts in each mode. Every test builds its gas in the shared
 * collision tables (ClearGas, AddSpecies, AddProcess), stores run 1 with PutRunConditions, and
 * takes a blank EngineState from FreshState. The ChunkTest fixture also seeds a generator. A new
 * run must come first: it builds the tables and the ensemble, and later continue or reset calls
 * reuse them. Each chunk writes run 1's row of resultTable, which the tests read back.
 */
#include "engine/chunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/chunk_stop.h"
#include "engine_support.h"

namespace zolt::engine {
namespace {

using test::AddProcess;
using test::AddSpecies;
using test::ClearGas;
using test::FreshState;
using test::PlainConditions;

// One species with a constant 1e-19 elastic cross section and an ionisation that opens at 15 eV.
// Its 15 eV is the largest threshold, which the beam store counts below depend on (400 x 100 eV /
// 15 eV gives 2667).
void LoadElasticGas()
{
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1e-5);
  AddProcess(
    tables::KIND_IONIZATION, 1, { { 0, 0 }, { 15, 0 }, { 100, 1e-20 }, { 1e4, 1e-21 } }, 15.0);
}

// Decodes into a zeroed flags struct, so each check sees only what DecodeRunConditions sets from
// the shared gas and the given conditions.
EngineFlags Decode(const tables::RunConditions& c)
{
  EngineFlags f{};
  DecodeRunConditions(SharedGas(), c, f);
  return f;
}

TEST(DecodeTest, FieldGeometries)
{
  LoadElasticGas();
  // The reference DC acceleration is the plain conditions' field of 100 units times charge -1 over
  // the electron mass, so it is negative. Every expected aL and aT below is a multiple of it.
  const double dcAcceleration = Decode(PlainConditions()).a;
  ASSERT_DOUBLE_EQ(dcAcceleration, -1.0 * ACCELERATION_PER_TD * 100.0 / tables::ELECTRON_MASS_KG);
  // With T aligned to an oblique B at 60 degrees, the field splits into aL = sin 60 and aT = cos
  // 60 of the DC acceleration.
  const double s60 = std::sin(60.0 * PI / 180.0), c60 = std::cos(60.0 * PI / 180.0);
  struct Case
  {
    const char* name;
    double angularFrequencyN, magneticFieldN, fieldAngle;
    int alignTWithB;
    bool acField, magneticField, parallelComponent, alignedOblique;
    double aL, aT; // in units of the DC acceleration
  };
  // Only "aligned" with an oblique angle sets alignedOblique. B across E, or no B at all, leaves
  // the whole field on L. An AC entry gives a peak of sqrt(2) times the rms field. Entries of
  // +-1e-31 count as no AC field and no B.
  const Case cases[] = {
    { "DC, no B", 0, 0, 0, 0, false, false, true, false, 1, 0 },
    { "DC, B across E", 0, 100, 90, 0, false, true, false, false, 1, 0 },
    { "DC, B at 60 degrees", 0, 100, 60, 0, false, true, true, false, 1, 0 },
    { "aligned, B at 60 degrees", 0, 100, 60, 1, false, true, false, true, s60, c60 },
    { "aligned, B across E", 0, 100, 90, 1, false, true, false, false, 1, 0 },
    { "aligned, no B", 0, 0, 60, 1, false, false, false, false, 1, 0 },
    { "AC rms field", 1e-14, 0, 90, 0, true, false, false, false, SQRT_2, 0 },
    { "tiny entries count as absent", 1e-31, -1e-31, 90, 0, false, false, false, false, 1, 0 },
  };
  for (const Case& c : cases) {
    tables::RunConditions rc = PlainConditions();
    rc.angularFrequencyN = c.angularFrequencyN;
    rc.magneticFieldN = c.magneticFieldN;
    rc.fieldAngle = c.fieldAngle;
    rc.alignTWithB = c.alignTWithB;
    const EngineFlags f = Decode(rc);
    EXPECT_EQ(f.acField, c.acField) << c.name;
    EXPECT_EQ(f.magneticField, c.magneticField) << c.name;
    EXPECT_EQ(f.parallelComponent, c.parallelComponent) << c.name;
    EXPECT_EQ(f.alignedOblique, c.alignedOblique) << c.name;
    // A relative tolerance of 1e-15 lets sin and cos round off, but allows no other change.
    EXPECT_NEAR(f.aL, c.aL * dcAcceleration, 1e-15 * std::abs(dcAcceleration)) << c.name;
    EXPECT_NEAR(f.aT, c.aT * dcAcceleration, 1e-15 * std::abs(dcAcceleration)) << c.name;
  }
}

TEST(DecodeTest, NinetyDegreesGivesAnExactZeroCosine)
{
  LoadElasticGas();
  tables::RunConditions rc = PlainConditions();
  rc.fieldAngle = 90.0;
  const EngineFlags f = Decode(rc);
  // In doubles, cos(90 * PI / 180) is about 6e-17, not 0. An exact 0 here shows the decoding
  // treats 90 degrees as exactly perpendicular.
  EXPECT_EQ(f.cosAngle, 0.0);
  EXPECT_EQ(f.sinAngle, 1.0);
}

TEST(DecodeTest, CyclotronAndFieldFrequencies)
{
  LoadElasticGas();
  tables::RunConditions rc = PlainConditions();
  rc.magneticFieldN = 100.0;
  // A positive entry is converted with CYCLOTRON_PER_HX and signed by charge -1 over the electron
  // mass, then scaled by N_REF.
  EXPECT_DOUBLE_EQ(Decode(rc).omegaC,
                   CYCLOTRON_PER_HX * 100.0 * -1.0 / tables::ELECTRON_MASS_KG * N_REF);
  // A negative entry is the cyclotron frequency per N, signed by the charge.
  rc.magneticFieldN = -2e-17;
  EngineFlags f = Decode(rc);
  EXPECT_TRUE(f.magneticField);
  EXPECT_DOUBLE_EQ(f.omegaC, -2e-17 * N_REF);
  rc.angularFrequencyN = 1e-13;
  EXPECT_DOUBLE_EQ(Decode(rc).omega, 1e-13 * 9.999999778196308e22);
}

TEST(DecodeTest, ClampsOfCountsEnergiesAndFractions)
{
  LoadElasticGas();
  AddSpecies("B");
  struct Case
  {
    const char* name;
    int particleCount;
    double angularFrequencyN;
    int velocityIntervals;
    double maximumEnergy;
    int expectParticles;
    int expectIntervals;
    double expectEnergy;
  };
  // Particles are capped at 10000 for DC and 5000 for AC. In AC each particle has two records, so
  // both cases hold at most 10000 records. A count of 0 becomes 1. Intervals above 1000 become
  // 1000. A maximum energy above 1e4, or not above 0, becomes 1e4 eV.
  const Case cases[] = {
    { "plain", 400, 0, 200, 100, 400, 200, 100 },
    { "many particles", 20000, 0, 200, 100, 10000, 200, 100 },
    { "many particles, AC", 20000, 1e-14, 200, 100, 5000, 200, 100 },
    { "no particles", 0, 0, 200, 100, 1, 200, 100 },
    { "intervals beyond the tables", 400, 0, 5000, 100, 400, 1000, 100 },
    { "energy above the cap", 400, 0, 200, 2e4, 400, 200, 1e4 },
    { "zero energy", 400, 0, 200, 0, 400, 200, 1e4 },
    { "negative energy", 400, 0, 200, -3, 400, 200, 1e4 },
  };
  for (const Case& c : cases) {
    tables::RunConditions rc = PlainConditions();
    rc.particleCount = c.particleCount;
    rc.angularFrequencyN = c.angularFrequencyN;
    rc.velocityIntervals = c.velocityIntervals;
    rc.maximumEnergy = c.maximumEnergy;
    // Species B is set to a mole fraction of 0, yet it must decode as 1e-16 (checked below).
    rc.moleFraction[2] = 0.0;
    const EngineFlags f = Decode(rc);
    EXPECT_EQ(f.particleCount, c.expectParticles) << c.name;
    EXPECT_EQ(f.recordCount, c.angularFrequencyN != 0 ? 2 * c.expectParticles : c.expectParticles)
      << c.name;
    EXPECT_EQ(f.intervalCount, c.expectIntervals) << c.name;
    EXPECT_EQ(f.maximumEnergy, c.expectEnergy) << c.name;
    // The top speed follows from the clamped energy, and the fine speed bin is one ten-thousandth
    // of it.
    EXPECT_DOUBLE_EQ(f.maxSpeed, std::sqrt(c.expectEnergy) * f.speedPerRootEnergy) << c.name;
    EXPECT_DOUBLE_EQ(f.fineSpeedBin, f.maxSpeed / 10000.0) << c.name;
    EXPECT_EQ(f.runMoleFractions[1], 1.0) << c.name;
    EXPECT_EQ(f.runMoleFractions[2], 1e-16) << c.name;
    EXPECT_EQ(f.tallyCount, 60 + 2 * 2 + 2) << c.name;
  }
}

TEST(DecodeTest, GrowthModelsAndSuperelastics)
{
  struct Case
  {
    const char* name;
    int growthModel;
    double magneticFieldN, angularFrequencyN;
    bool beam, ions;
    int growthMode;
  };
  // A spatial growth model (2) runs as temporal growth when there is a B field, an AC field or a
  // beam process. Ions never grow. A value outside 1..3 passes through unchanged.
  const Case cases[] = {
    { "temporal", 1, 0, 0, false, false, GROWTH_TEMPORAL },
    { "spatial", 2, 0, 0, false, false, GROWTH_SPATIAL },
    { "not included", 3, 0, 0, false, false, GROWTH_NONE },
    { "spatial with B", 2, 100, 0, false, false, GROWTH_TEMPORAL },
    { "spatial with AC", 2, 0, 1e-14, false, false, GROWTH_TEMPORAL },
    { "spatial with a beam", 2, 0, 0, true, false, GROWTH_TEMPORAL },
    { "ions never grow", 1, 0, 0, false, true, GROWTH_NONE },
    { "a value outside 1..3 passes as it is", 7, 0, 0, false, false, 7 },
    { "ions never grow, whatever the value", 7, 0, 0, false, true, GROWTH_NONE },
  };
  for (const Case& c : cases) {
    // The gas is reloaded for each case, so a beam process added in an earlier case is not carried
    // into later ones.
    LoadElasticGas();
    if (c.beam)
      AddProcess(tables::KIND_BEAM, 1, { { 0, 0 }, { 1e4, 0 } });
    if (c.ions) {
      // A heavy mass with charge +1 makes the decoding treat the particle as an ion (isElectron
      // false).
      tables::particleMass = 6.6e-26;
      tables::particleCharge = 1.0;
    }
    tables::RunConditions rc = PlainConditions();
    rc.growthModel = c.growthModel;
    rc.magneticFieldN = c.magneticFieldN;
    rc.angularFrequencyN = c.angularFrequencyN;
    const EngineFlags f = Decode(rc);
    EXPECT_EQ(f.growthMode, c.growthMode) << c.name;
    EXPECT_EQ(f.isElectron, !c.ions) << c.name;
    EXPECT_EQ(f.beamMode, c.beam) << c.name;
    if (c.beam) {
      // The beam process is number 3 because the elastic and ionisation processes come first. A
      // beam run has no field acceleration.
      EXPECT_EQ(f.beamProcess, 3) << c.name;
      EXPECT_EQ(f.aL, 0.0) << c.name;
      EXPECT_EQ(f.aT, 0.0) << c.name;
    }
  }

  // For electrons, superelastics need only an excitation temperature. For the heavy particle they
  // also need a de-excitation process that is loaded explicitly.
  LoadElasticGas();
  tables::RunConditions rc = PlainConditions();
  EXPECT_FALSE(Decode(rc).superelastics);
  rc.excitationTemperature = 500.0;
  EXPECT_TRUE(Decode(rc).superelastics);
  tables::particleMass = 6.6e-26; // ions: only an explicit de-excitation
  EXPECT_FALSE(Decode(rc).superelastics);
  AddProcess(tables::KIND_DEEXCITATION, 1, { { 0, 1e-20 }, { 1e4, 1e-20 } }, 1.0);
  EXPECT_TRUE(Decode(rc).superelastics);
}

TEST(StepsPerChunkTest, AboutAMillionEventsPerCall)
{
  struct Case
  {
    double workFactor;
    int particles;
    int steps;
  };
  // About a million events per call. 1e6 / 400 = 2500, plus 1, gives 2501; likewise 100 + 1 for
  // 10000 particles and 333333 + 1 for 3. A work factor of 0 still gives one step, a negative one
  // gives none, and a huge one stops at 2147483646.
  const Case cases[] = {
    { 1.0, 400, 2501 }, { 1.0, 10000, 101 }, { 1.0, 3, 333334 },      { 2.0, 400, 5001 },
    { 0.0, 400, 1 },    { -1.0, 400, 0 },    { 1e30, 1, 2147483646 },
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepsPerChunk(c.workFactor, c.particles), c.steps)
      << c.workFactor << " " << c.particles;
}

TEST(BeamStoreCountTest, StoreEntriesFromInjectionEnergyAndLargestThreshold)
{
  LoadElasticGas();                                         // largest threshold 15 eV
  // 400 x 100 eV / 15 eV = 2666.67, which truncates and adds 1. The next call reaches the cap of
  // 10000.
  EXPECT_EQ(BeamStoreCount(SharedGas(), 400, 100.0), 2667); // int(2666.67) + 1
  EXPECT_EQ(BeamStoreCount(SharedGas(), 10000, 1e4), 10000);
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1e-5);
  EXPECT_EQ(BeamStoreCount(SharedGas(), 400, 100.0), 10000); // no threshold at all
}

// ---- SimulateRunChunk ---------------------------------------------------------------------

class ChunkTest : public ::testing::Test
{
protected:
  // Every test starts from the elastic-plus-ionisation gas, plain conditions for run 1 and a
  // seeded generator. The generator is a member, so lambdas can reset and reseed it.
  void SetUp() override
  {
    LoadElasticGas();
    tables::PutRunConditions(1, PlainConditions());
    SeedStandardUniform(rng, 4242, 2424);
  }
  RandomState rng;
};

//! Work factor that gives no time step: the call does its set-up or reset only.
constexpr double SET_UP_ONLY = -1.0;

TEST_F(ChunkTest, ContinueBeforeAnyNewRunDoesNothing)
{
  EngineState& s = FreshState();
  tables::beamCutoffEnergy = 3.0;
  // Before any new run, modes 0, 3 and 7 leave the state untouched. They only reset the status to
  // 0, and they neither change the beam cutoff nor draw a number.
  for (const int mode : { 0, 3, 7 }) {
    std::int32_t status = 99;
    SimulateRunChunk(s, rng, 1, 1.0, mode, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(s.runStarted);
    EXPECT_EQ(s.gridPointCount, 0);
    EXPECT_EQ(s.stepsPerChunk, 0);
  }
  EXPECT_EQ(tables::beamCutoffEnergy, 3.0);
  EXPECT_FALSE(rng.seeded); // no uniform number drawn
}

TEST_F(ChunkTest, NewRunSetsUpAndContinueKeepsTheSetUp)
{
  EngineState& s = FreshState();
  std::int32_t status = 99;
  // A negative work factor makes no step, so the set-up alone is seen.
  SimulateRunChunk(s, rng, 1, SET_UP_ONLY, MODE_NEW_RUN, status);
  ASSERT_TRUE(s.runStarted);
  // With no steps, what is checked afterwards is the set-up alone.
  EXPECT_LE(s.stepsPerChunk, 0);
  EXPECT_EQ(StepsPerChunk(1.0, 400), 2501);
  EXPECT_GT(s.gridPointCount, 2);
  EXPECT_EQ(s.intervalCount, 200);
  EXPECT_EQ(s.electronTemperature, 1.0);
  EXPECT_EQ(s.storeTop, 1);
  EXPECT_EQ(s.storeCount, 1);
  EXPECT_EQ(s.step.tauTrend, 1);
  // The first relaxation time is 100 over the total peak collision frequency.
  EXPECT_DOUBLE_EQ(s.step.relaxationTime, 100.0 / s.totalPeakFrequency);
  EXPECT_EQ(s.highOrderSums, -1);
  // Records count from 1, so record 400 is the last particle; a nonzero velocity shows it was
  // drawn.
  EXPECT_NE(s.records[400].word[W_VL], 0.0);
  EXPECT_EQ(StoreWord(s, 400, W_VL), s.records[400].word[W_VL]);
  EXPECT_EQ(s.samplingConfig.particleCount, 400);
  EXPECT_EQ(s.resultConfig.processCount, 2);
  EXPECT_EQ(s.processKind[2], tables::KIND_IONIZATION);

  // Continue (and any unknown mode) under changed conditions: same tables and ensemble,
  // conditions decoded anew.
  const double peak = s.totalPeakFrequency;
  const double v = s.records[1].word[W_VL];
  tables::RunConditions changed = PlainConditions();
  changed.velocityIntervals = 50;
  changed.particleCount = 200;
  tables::PutRunConditions(1, changed);
  // A continue, or an unknown mode, decodes the new conditions into flags (50 intervals). It keeps
  // the 200 intervals, the frequency tables and the velocities from the set-up.
  for (const int mode : { 0, 7 }) {
    SimulateRunChunk(s, rng, 1, SET_UP_ONLY, mode, status);
    EXPECT_EQ(StepsPerChunk(1.0, 200), 5001);
    EXPECT_EQ(s.flags.intervalCount, 50);
    EXPECT_EQ(s.intervalCount, 200);
    EXPECT_EQ(s.totalPeakFrequency, peak);
    EXPECT_EQ(s.records[1].word[W_VL], v);
  }
}

TEST_F(ChunkTest, ContinueReadsOnlyTablesTheSetUpBuilt)
{
  EngineState& s = FreshState();
  std::int32_t status = 0;
  SimulateRunChunk(s, rng, 1, 1.0, MODE_NEW_RUN, status);
  // Plain conditions have no excitation temperature, so no reverse cross section table is built.
  ASSERT_FALSE(s.flags.superelastics);
  ASSERT_TRUE(s.nSigmaReverseTable.empty());
  const int tallies = s.flags.tallyCount;

  // An excitation temperature and a process loaded after the set-up change nothing the
  // tables depend on.
  tables::RunConditions hot = PlainConditions();
  hot.excitationTemperature = 1000.0;
  tables::PutRunConditions(1, hot);
  AddProcess(tables::KIND_EXCITATION, 1, { { 0, 0 }, { 5, 0 }, { 1e4, 1e-20 } }, 5.0);
  // Continue does not rebuild the tables, so the hotter conditions and the new excitation process
  // leave superelastics, tallies and the process count as they were.
  SimulateRunChunk(s, rng, 1, 1.0, MODE_CONTINUE, status);
  EXPECT_FALSE(s.flags.superelastics);
  EXPECT_EQ(s.flags.tallyCount, tallies);
  EXPECT_EQ(s.samplingConfig.processCount, 2);

  // Only a new run takes up the change: superelastics switch on, the reverse table is filled, and
  // two tallies are added.
  SimulateRunChunk(s, rng, 1, 1.0, MODE_NEW_RUN, status);
  EXPECT_TRUE(s.flags.superelastics);
  EXPECT_FALSE(s.nSigmaReverseTable.empty());
  EXPECT_EQ(s.flags.tallyCount, tallies + 2);
}

TEST_F(ChunkTest, ResetModesKeepOrRedrawTheVelocities)
{
  EngineState& s = FreshState();
  std::int32_t status = 0;
  SimulateRunChunk(s, rng, 1, SET_UP_ONLY, MODE_NEW_RUN, status);
  // Record 7 is marked with a position, a weight and a histogram entry, so each reset mode below
  // shows what it clears and what it keeps.
  const double v = s.records[7].word[W_VT];
  s.records[7].word[W_XL] = 1.0;
  s.records[7].Tallies()[A_WEIGHT] = 2.0;
  s.histograms.edf.F[5][0] = 3.0;

  // Resetting statistics clears tallies and histograms and keeps positions and velocities.
  SimulateRunChunk(s, rng, 1, SET_UP_ONLY, MODE_RESET_STATISTICS, status);
  EXPECT_EQ(s.records[7].Tallies()[A_WEIGHT], 0.0);
  EXPECT_EQ(s.histograms.edf.F[5][0], 0.0);
  EXPECT_EQ(s.records[7].word[W_XL], 1.0); // positions stay
  EXPECT_EQ(s.records[7].word[W_VT], v);

  // A new run that keeps velocities moves the particles back to 0 and sets the electron
  // temperature to 0.
  SimulateRunChunk(s, rng, 1, SET_UP_ONLY, MODE_NEW_RUN_KEEP_VELOCITIES, status);
  EXPECT_EQ(s.records[7].word[W_VT], v);
  EXPECT_EQ(s.records[7].word[W_XL], 0.0);
  EXPECT_EQ(s.electronTemperature, 0.0);

  // A plain new run draws new velocities at the temperature of 1.
  SimulateRunChunk(s, rng, 1, SET_UP_ONLY, MODE_NEW_RUN, status);
  EXPECT_NE(s.records[7].word[W_VT], v);
  EXPECT_EQ(s.electronTemperature, 1.0);
}

TEST_F(ChunkTest, BeamCutoffAndStoreCountFollowTheLoadedProcesses)
{
  EngineState& s = FreshState();
  std::int32_t status = 0;
  tables::beamCutoffEnergy = 2.0;
  SimulateRunChunk(s, rng, 1, 1.0, MODE_NEW_RUN, status);
  // Without a BEAM process the set-up sets the cutoff to 0.
  EXPECT_EQ(tables::beamCutoffEnergy, 0.0); // no BEAM process loaded

  AddProcess(tables::KIND_BEAM, 1, { { 0, 0 }, { 1e4, 0 } });
  tables::beamCutoffEnergy = 2.0;
  SimulateRunChunk(s, rng, 1, 1.0, MODE_NEW_RUN, status);
  EXPECT_EQ(tables::beamCutoffEnergy, 2.0);
  EXPECT_EQ(s.storeCount, 1); // the set-up overwrites it
  SimulateRunChunk(s, rng, 1, 1.0, MODE_CONTINUE, status);
  // The store count is 400 particles x 100 eV / 15 eV, rounded up to 2667, and it is applied only
  // from the continue on.
  EXPECT_EQ(s.storeCount, 2667); // 400 x 100 eV / 15 eV
  EXPECT_EQ(s.flags.aL, 0.0);
}

// Screened-Coulomb elastic scattering without screening has an infinite total-to-momentum-
// transfer ratio, and below the smallest usable screening energy one the simulation cannot
// follow; such a run (from a settings file, say) scatters isotropically instead and gives the
// very results of isotropic scattering, not NaN.
TEST_F(ChunkTest, CoulombElasticWithoutScreeningIsIsotropicScattering)
{
  // Each call resets the generator and the state, so two runs differ only in scattering model and
  // screening. The run time is skipped because it depends on the clock.
  const auto results_of = [&](int model, double screening) {
    tables::RunConditions rc = PlainConditions();
    rc.angularScatteringModel = model;
    rc.screeningEnergy = screening;
    tables::PutRunConditions(1, rc);
    rng = RandomState{}; // every generator starts afresh
    SeedStandardUniform(rng, 4242, 2424);
    EngineState& s = FreshState();
    std::int32_t status = 0;
    SimulateRunChunk(s, rng, 1, 0.25, MODE_NEW_RUN, status);
    // Model 21 counts as Coulomb (elasticModel 2) only with a usable screening energy; otherwise
    // it is isotropic (1).
    EXPECT_EQ(s.flags.elasticModel,
              model == 21 && tables::CoulombScreeningUsable(screening) ? 2 : 1);
    return std::vector<double>(std::begin(tables::resultTable[1]),
                               std::end(tables::resultTable[1]));
  };
  const std::vector<double> isotropic = results_of(11, 0.0);
  for (const double q : isotropic)
    ASSERT_FALSE(std::isnan(q));
  const double below = 0.9 * tables::MIN_SCREENING_ENERGY_EV;
  // Zero, minus zero, values below the minimum in either sign, a denormal-scale value and NaN must
  // all reproduce the isotropic results bit for bit.
  for (const double screening : { 0.0, -0.0, below, -below, 1e-300, std::nan("") }) {
    SCOPED_TRACE(screening);
    const std::vector<double> unscreened = results_of(21, screening);
    for (std::size_t q = 1; q < unscreened.size(); ++q) {
      if (q == tables::RQ_RUN_TIME)
        continue;
      EXPECT_EQ(unscreened[q], isotropic[q]) << q;
    }
  }
  // These screening energies are usable, so the mean energy must differ from the isotropic run.
  for (const double screening : { 27.211386245988, tables::MIN_SCREENING_ENERGY_EV, -0.5 })
    EXPECT_NE(results_of(21, screening)[tables::RQ_MEAN_ENERGY], isotropic[tables::RQ_MEAN_ENERGY])
      << "screening " << screening << ": the Coulomb model";
}

// A relaxation multiplier of 0 or below halved the time quantum, and with it the sampling
// window, at every step without end. Such a run takes the default multiplier 1.
TEST_F(ChunkTest, RelaxationMultiplierNotAboveZeroRunsAsTheDefault)
{
  const auto results_of = [&](double multiplier) {
    tables::RunConditions rc = PlainConditions();
    rc.relaxationMultiplier = multiplier;
    tables::PutRunConditions(1, rc);
    rng = RandomState{};
    SeedStandardUniform(rng, 4242, 2424);
    EngineState& s = FreshState();
    std::int32_t status = 0;
    // The 30 s deadline ends a chunk that would otherwise run forever, so the relaxation-time
    // check fails instead of the test hanging.
    ArmChunkStop(DeadlineAfterSeconds(30.0)); // a spinning chunk ends, and fails below
    SimulateRunChunk(s, rng, 1, 0.1, MODE_NEW_RUN, status);
    ArmChunkStop();
    EXPECT_GT(s.step.relaxationTime, 1e-12) << multiplier;
    return std::vector<double>(std::begin(tables::resultTable[1]),
                               std::end(tables::resultTable[1]));
  };
  const std::vector<double> standard = results_of(DEFAULT_RELAXATION_MULTIPLIER);
  for (const double multiplier : { 0.0, -1.0, std::nan("") }) {
    const std::vector<double> results = results_of(multiplier);
    // Entries that are NaN in the standard run are skipped, since NaN never compares equal.
    for (std::size_t q = 1; q < results.size(); ++q)
      if (q != tables::RQ_RUN_TIME && !std::isnan(standard[q]))
        EXPECT_EQ(results[q], standard[q]) << multiplier << " " << q;
  }
  // A multiplier of 2 must change the relaxation-time count, which shows the multiplier is
  // applied.
  EXPECT_NE(results_of(2.0)[tables::RQ_RELAXATION_TIME_COUNT],
            standard[tables::RQ_RELAXATION_TIME_COUNT]);
}

TEST_F(ChunkTest, NothingToSetUpWithoutProcessesOrWithABadRunIndex)
{
  EngineState& s = FreshState();
  std::int32_t status = 99;
  // Run index 0 and an index past MAX_RUNS start nothing, and neither does a gas with no
  // processes. The particle store keeps its full size of STORE_ENTRIES x STORE_WORDS.
  SimulateRunChunk(s, rng, 0, 1.0, MODE_NEW_RUN, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(s.runStarted);
  SimulateRunChunk(s, rng, tables::MAX_RUNS + 1, 1.0, MODE_NEW_RUN, status);
  EXPECT_FALSE(s.runStarted);
  ClearGas();
  SimulateRunChunk(s, rng, 1, 1.0, MODE_NEW_RUN, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(s.runStarted);
  EXPECT_EQ(s.particleStore.size(), std::size_t(STORE_ENTRIES) * STORE_WORDS);
}

TEST_F(ChunkTest, ProgramInstanceUsesTheProgramGenerators)
{
  std::int32_t status = 99;
  // The overload without a state or generator runs on the global engineState and programRandom.
  SimulateRunChunk(1, 1.0, MODE_NEW_RUN, status);
  // One chunk is not enough to relax (-2); nothing else may be reported.
  EXPECT_TRUE(status == 0 || status == -2) << status;
  EXPECT_TRUE(engineState.runStarted);
  EXPECT_TRUE(programRandom.seeded);
  EXPECT_EQ(engineState.stepsPerChunk, 2501);
}

} // namespace
} // namespace zolt::engine
