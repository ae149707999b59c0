// The run dialog: its rules alone, then the "Run data" window through the real main loop.
#include "app/run_dialog.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/run_driver.h"
#include "engine/constants.h"
#include "kit/kit.h"
#include "kit/script/kit_script.h"
#include "run_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::app {
namespace {

namespace script = kit::script;
using testing::FieldOfRun;
using testing::RunTest;

// ---- Rules -------------------------------------------------------------------------------------

TEST(RunDialogLogic, MixtureBalancingFollowsTheEditedSpecies)
{
  // Sum = 1 ticked, fractions (1, 0, 0); each row: the species typed, its value, the result.
  double f[4] = { 0, 1, 0, 0 };
  // Each edit types one fraction with Sum = 1 on, and the other species absorb the difference in
  // index order. From (1, 0, 0), typing 0.3 for species 2 leaves 0.7 to species 1. Typing 0.5 for
  // species 3 makes a sum of 1.5, and species 1 gives up the 0.5 (0.7 → 0.2). Typing 0.9 for
  // species 1 makes 1.7: species 2 gives its 0.3, then species 3 gives 0.4, leaving 0.1.
  const struct
  {
    int species;
    double typed;
    double expected[3];
  } edits[] = {
    { 2, 0.3, { 0.7, 0.3, 0.0 } },
    { 3, 0.5, { 0.2, 0.3, 0.5 } },
    { 1, 0.9, { 0.9, 0.0, 0.1 } },
  };
  int edited = 0;
  for (const auto& e : edits) {
    SCOPED_TRACE(e.species);
    // shown is what the grid displayed and read is what it holds after the edit. The species whose
    // value differs between the two is taken as the edited one.
    double shown[4] = { 0, f[1], f[2], f[3] };
    double read[4] = { 0, f[1], f[2], f[3] };
    read[e.species] = e.typed;
    // The function returns the species edited, and the loop passes it back in as the exempt
    // species for the next event.
    edited = ApplyMixtureEdit(f, read, shown, 3, edited, true);
    EXPECT_EQ(edited, e.species);
    for (int s = 1; s <= 3; ++s)
      EXPECT_NEAR(f[s], e.expected[s - 1], 1e-15) << s;
  }
  // A grid event with no changed value keeps the species edited before as the exempt one.
  double shown[4] = { 0, f[1], f[2], f[3] };
  // Passing the same array as read and as shown stands for an event with no change. The result 1
  // is the species edited last, and f is left as it was.
  EXPECT_EQ(ApplyMixtureEdit(f, shown, shown, 3, edited, true), 1);
  EXPECT_NEAR(f[1], 0.9, 1e-15);
}

TEST(RunDialogLogic, MixtureWithoutSumCheckKeepsTheTypedValues)
{
  // Without the sum check the typed 0.4 is kept, though the fractions then add to 1.4, and species
  // 1 keeps its 1. The return value 2 still names species 2 as the one edited.
  double f[3] = { 0, 1, 0 };
  const double shown[3] = { 0, 1, 0 };
  const double read[3] = { 0, 1, 0.4 };
  EXPECT_EQ(ApplyMixtureEdit(f, read, shown, 2, 0, false), 2);
  EXPECT_EQ(f[1], 1.0);
  EXPECT_EQ(f[2], 0.4);
}

TEST(RunDialogLogic, TickingSumOneBalancesTheWholeMixture)
{
  double f[4] = { 0, 0.5, 0.2, 0 };
  // 0.5 + 0.2 = 0.7, so the missing 0.3 goes to species 1, giving 0.8.
  BalanceWholeMixture(f, 3);
  EXPECT_NEAR(f[1], 0.8, 1e-15);
  EXPECT_EQ(f[2], 0.2);
  EXPECT_EQ(f[3], 0.0);
  // More than 1: the first species give up what they hold, in index order.
  double g[4] = { 0, 0.5, 0.7, 0.3 };
  // 0.5 + 0.7 + 0.3 = 1.5. Species 1's 0.5 covers the whole excess, so species 2 and 3 keep their
  // values.
  BalanceWholeMixture(g, 3);
  EXPECT_NEAR(g[1], 0.0, 1e-15);
  EXPECT_NEAR(g[2], 0.7, 1e-15);
  EXPECT_NEAR(g[3], 0.3, 1e-15);
}

TEST(RunDialogLogic, SeriesFieldValues)
{
  // Linear 100..1000 Td in 10 runs: t = (k - 1)/9 in single precision.
  EXPECT_EQ(SeriesFieldN(SERIES_LINEAR, 1, 10, 100, 1000, 0), 100.0);
  // Worked example: t = 1/9 rounded to float is 0.1111111119389534, and 100 + 900 · t =
  // 200.00000074505806, not exactly 200.
  EXPECT_EQ(SeriesFieldN(SERIES_LINEAR, 2, 10, 100, 1000, 0), 200.00000074505806);
  EXPECT_EQ(SeriesFieldN(SERIES_LINEAR, 10, 10, 100, 1000, 0), 1000.0);
  EXPECT_NEAR(SeriesFieldN(SERIES_EXPONENTIAL, 1, 3, 100, 1000, 0), 100.0, 1e-9);
  // The exponential series spaces runs evenly on a log scale. Run 2 of 3 is 100 · (1000 /
  // 100)^(1/2) = 316.2277...
  EXPECT_NEAR(SeriesFieldN(SERIES_EXPONENTIAL, 2, 3, 100, 1000, 0), 316.22776601683796, 1e-9);
  EXPECT_NEAR(SeriesFieldN(SERIES_EXPONENTIAL, 3, 3, 100, 1000, 0), 1000.0, 1e-9);
  // Quadratic series: t = 1/2, and squared it is 1/4, so 100 + 400 · 0.25 = 200.
  EXPECT_EQ(SeriesFieldN(SERIES_QUADRATIC, 2, 3, 100, 500, 0), 200.0);
  // A single run ignores both series ends and takes the last argument as its E/N.
  EXPECT_EQ(SeriesFieldN(SERIES_SINGLE, 1, 1, 100, 500, 42.5), 42.5);
  EXPECT_EQ(SeriesFieldN(SERIES_LINEAR, 1, 1, 100, 500, 42.5), 100.0) << "one run: the first";
}

TEST(RunDialogLogic, SeriesSizeStopsAtSlot1000)
{
  // From slot 995 only slots 995..1000 remain, so 6 of the 10 runs are made.
  EXPECT_EQ(NewRunCount(995, SERIES_LINEAR, 10), 6);
  EXPECT_EQ(NewRunCount(1, SERIES_EXPONENTIAL, 10), 10);
  // From slot 1001 no slot remains, and no run is made.
  EXPECT_EQ(NewRunCount(1001, SERIES_LINEAR, 10), 0);
  // A single run still counts 1, even from slot 1003.
  EXPECT_EQ(NewRunCount(1003, SERIES_SINGLE, 10), 1);
}

TEST(RunDialogLogic, ExponentialSeriesNeedsPositiveEnds)
{
  // A log-scale series has no meaning from or to 0 or below, so both ends must be positive. A
  // linear series accepts such ends, and a series of 0 runs is not checked at all.
  EXPECT_TRUE(SeriesProblem(SERIES_EXPONENTIAL, 3, 100, 1000).empty());
  EXPECT_FALSE(SeriesProblem(SERIES_EXPONENTIAL, 3, 0, 1000).empty());
  EXPECT_FALSE(SeriesProblem(SERIES_EXPONENTIAL, 3, 100, -5).empty());
  EXPECT_TRUE(SeriesProblem(SERIES_LINEAR, 3, 0, -5).empty());
  EXPECT_TRUE(SeriesProblem(SERIES_EXPONENTIAL, 0, 0, 1000).empty()) << "nothing to create";
}

TEST(RunDialogLogic, ModelRules)
{
  // Read the cases as (old model, new model, current value). Moving to model 3 sets 0.9, moving
  // from 3 to 2 sets 27.211386245988, and any other change, or none, keeps the value.
  EXPECT_EQ(ScreeningAfterModelChange(1, 3, 27.2), 0.9);
  EXPECT_EQ(ScreeningAfterModelChange(2, 3, 27.2), 0.9);
  EXPECT_EQ(ScreeningAfterModelChange(3, 2, 0.9), 27.211386245988);
  EXPECT_EQ(ScreeningAfterModelChange(1, 2, 5.0), 5.0);
  EXPECT_EQ(ScreeningAfterModelChange(3, 3, 0.7), 0.7);

  // Each row gives the elastic model, the inelastic model and whether there are electrons, then
  // whether the screening field, its caption and the Parameter A caption show. The field shows for
  // elastic 2 or 3, or for inelastic 2 with electrons. Its caption shows for elastic 2, or for
  // inelastic 2 with electrons. Elastic 3 shows the Parameter A caption.
  const struct
  {
    int elastic, inelastic;
    bool electrons;
    bool screening, caption, parameter_a;
  } cases[] = {
    { 1, 1, true, false, false, false },  { 2, 1, true, true, true, false },
    { 3, 1, false, true, false, true },   { 1, 2, true, true, true, false },
    { 1, 2, false, false, false, false }, { 3, 2, true, true, true, true },
  };
  for (const auto& c : cases) {
    const ModelFieldsShown shown = ModelFieldVisibility(c.elastic, c.inelastic, c.electrons);
    EXPECT_EQ(shown.screening, c.screening) << c.elastic << c.inelastic << c.electrons;
    EXPECT_EQ(shown.screeningCaption, c.caption) << c.elastic << c.inelastic << c.electrons;
    EXPECT_EQ(shown.parameterA, c.parameter_a) << c.elastic << c.inelastic << c.electrons;
  }
}

TEST(RunDialogLogic, ScreenedCoulombNeedsAScreeningEnergy)
{
  // Under model 2 a screening below the least in magnitude is refused, and 0, -0.0 and NaN are
  // refused too. A negative entry at or past the least is accepted. Models 1 and 3 accept 0.
  const double least = tables::MIN_SCREENING_ENERGY_EV;
  const struct
  {
    const char* name;
    int elasticModel;
    double screening;
    bool refused;
  } cases[] = {
    { "no screening", 2, 0.0, true },
    { "negative zero", 2, -0.0, true },
    { "below the least", 2, 0.99 * least, true },
    { "far below the least", 2, 1e-300, true },
    { "negative, below the least", 2, -0.99 * least, true },
    { "not a number", 2, std::nan(""), true },
    { "the least", 2, least, false },
    { "the least, negative", 2, -least, false },
    { "Hartree", 2, 27.211386245988, false },
    { "a negative entry is the parameter itself", 2, -0.5, false },
    { "the field means nothing to model 1", 1, 0.0, false },
    { "Parameter A of model 3 may be 0", 3, 0.0, false },
  };
  // An empty problem string means the value is accepted.
  for (const auto& c : cases)
    EXPECT_EQ(ScreeningProblem(c.elasticModel, c.screening).empty(), !c.refused) << c.name;
  // The message states the bound as 1.0E-10 in magnitude and is printed on failure.
  EXPECT_NE(ScreeningProblem(2, 0.0).find("at least 1.0E-10 in magnitude"), std::string::npos)
    << ScreeningProblem(2, 0.0);
}

TEST(RunDialogLogic, SwitchedQuantities)
{
  const struct
  {
    double value;
    int ticked;
    bool from_box;
    double result;
    int result_ticked;
  } cases[] = {
    { 0.0, 1, true, 1e-12, 1 },   // ticking puts the default
    { 5.0, 1, true, 1e-12, 1 },   // whatever the field held
    { 5.0, 0, true, 0.0, 0 },     // unticking zeroes
    { 0.0, 1, false, 0.0, 0 },    // typing 0 unticks
    { 3e-13, 1, false, 3e-13, 1 } // typing a value keeps it
  };
  for (const auto& c : cases) {
    // The last argument is the default that ticking puts into the field.
    const Switchable s = SwitchQuantity(c.value, c.ticked, c.from_box, 1e-12);
    EXPECT_EQ(s.value, c.result);
    EXPECT_EQ(s.ticked, c.result_ticked);
  }
}

TEST(RunDialogLogic, TemplateRunIsTheSlotOrTheLastRunOrSlotOne)
{
  // With no runs the result is slot 1. Slot 6 past 5 runs gives the last run, 5. Slot 3 within 11
  // runs gives slot 3 itself.
  EXPECT_EQ(TemplateRun(1, 0), 1);
  EXPECT_EQ(TemplateRun(6, 5), 5);
  EXPECT_EQ(TemplateRun(3, 11), 3);
}

// ---- The dialog through the main loop ----------------------------------------------------------

class RunDialogTest : public RunTest
{};

// Reads a species row's fraction from column 2 of the mixture grid. std::stod throws on a cell
// that holds no number, which fails the test instead of comparing.
double Cell(int row)
{
  return std::stod(script::Cell(PAGE_MAIN, ID_MIXTURE, 2, row));
}

TEST_F(RunDialogTest, FirstOpeningShowsTheSettingsRunAndCancelKeepsWhatTheDialogShowed)
{
  StartWith([] { testing::FakeSpecies(2); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // The first opening shows the settings' defaults. The Single series hides the series fields,
  // unticked AC and magnetic boxes hide their values, e-e collisions are disabled, and with two
  // species all of the fraction is on Gas1, with Sum = 1 ticked.
  script::Check([] {
    EXPECT_EQ(script::WindowTitleOf(1), "Run data");
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_FIELD_N), "100.0000");
    EXPECT_FALSE(script::Hidden(PAGE_MAIN, ID_FIELD_N));
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_SERIES_FIRST)) << "Single: no series fields";
    EXPECT_EQ(script::Option(PAGE_MAIN, ID_SERIES_PROGRESSION), SERIES_SINGLE);
    EXPECT_EQ(script::Checked(PAGE_MAIN, ID_AC_FIELD), 0);
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_FREQUENCY));
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_MAGNETIC));
    EXPECT_EQ(script::Checked(PAGE_MAIN, ID_GAS_TEMPERATURE), 1);
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_TEMPERATURE), "300.0000");
    EXPECT_EQ(script::State(PAGE_MAIN, ID_EE_COLLISIONS), kit::FieldDisabled);
    EXPECT_EQ(script::GridRowCount(PAGE_MAIN, ID_MIXTURE), 2);
    EXPECT_EQ(script::Cell(PAGE_MAIN, ID_MIXTURE, 1, 2), "Gas2");
    EXPECT_EQ(Cell(1), 1.0);
    EXPECT_EQ(Cell(2), 0.0);
    EXPECT_EQ(script::Checked(PAGE_MAIN, ID_SUM_ONE), 1);
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_PARTICLES), "400");
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_TARGET_ERROR), "0.100");
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_RUN_TIME_LIMIT), "600.0");
    EXPECT_EQ(script::Checked(PAGE_NUMERICS, ID_EXCEPT_DIFFUSION), 1);
    EXPECT_EQ(script::Checked(PAGE_NUMERICS, ID_DONT_STOP), 1);
    EXPECT_EQ(script::Option(PAGE_NUMERICS, ID_GENERATOR), 4);
    EXPECT_EQ(script::Option(PAGE_DETAILS, ID_ELASTIC), 1);
    EXPECT_TRUE(script::Hidden(PAGE_DETAILS, ID_SCREENING));
    EXPECT_TRUE(script::Hidden(PAGE_DETAILS, ID_SHARING_PARAMETER));
    EXPECT_TRUE(script::EventEnabled(kit::EventFieldChanged));
    EXPECT_TRUE(script::EventEnabled(kit::EventTabChanged));
  });
  // The test types an E/N, a linear series from 50 and three numerics values. Cancel must still
  // keep all of these, though no run is created.
  script::Type(PAGE_MAIN, ID_FIELD_N, "150");
  script::Choose(PAGE_MAIN, ID_SERIES_PROGRESSION, SERIES_LINEAR);
  script::Type(PAGE_MAIN, ID_SERIES_FIRST, "50");
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_NUMERICS);
  script::Type(PAGE_NUMERICS, ID_TARGET_ERROR, "0.5");
  script::Tick(PAGE_NUMERICS, ID_EXCEPT_DIFFUSION, 0);
  script::Type(PAGE_NUMERICS, ID_RUN_TIME_LIMIT, "30");
  script::Close(1); // the close box does nothing
  script::Check([] { EXPECT_TRUE(script::WindowIsOpen(1)); });
  script::Click(RUN_DIALOG, ID_CANCEL);
  // Cancel makes no run and no engine call. Yet runControl, the series settings and the edit
  // buffer all hold what the dialog showed, and the buffer keeps 150 Td for the next opening.
  script::Check([this] {
    EXPECT_FALSE(script::WindowIsOpen(1));
    EXPECT_EQ(tables::runCount, 0);
    EXPECT_TRUE(engine_.calls.empty());
    EXPECT_EQ(tables::runControl[tables::RC_TARGET_ERROR_PERCENT], 0.5);
    EXPECT_EQ(tables::runControl[tables::RC_RUN_TIME_LIMIT], 30.0);
    EXPECT_EQ(tables::runControl[tables::RC_EXCEPT_DIFFUSION], 0.0);
    EXPECT_EQ(tables::seriesProgression, SERIES_LINEAR);
    EXPECT_EQ(tables::seriesFirstEN, 50.0);
    EXPECT_EQ(runEditBuffer.targetErrorPercent, -0.5);
    EXPECT_EQ(runEditBuffer.conditions.electricFieldN, 150.0);
  });
  // The second opening with an empty list shows the dialog as it was left.
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // The field still holds 150 but is hidden, because with a linear series the single E/N gives way
  // to the series fields.
  script::Check([] {
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_FIELD_N), "150.0000");
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_FIELD_N));
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_SERIES_FIRST), "50.0000");
    EXPECT_EQ(script::Checked(PAGE_NUMERICS, ID_EXCEPT_DIFFUSION), 0);
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_TARGET_ERROR), "0.500");
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_RUN_TIME_LIMIT), "30.0");
  });
  script::Click(RUN_DIALOG, ID_CANCEL);
  ExitAndRun();
  // The settings written at exit keep them.
  tables::runControl[tables::RC_RUN_TIME_LIMIT] = 0;
  tables::LoadSettings();
  EXPECT_EQ(tables::runControl[tables::RC_TARGET_ERROR_PERCENT], 0.5);
  EXPECT_EQ(tables::runControl[tables::RC_RUN_TIME_LIMIT], 30.0);
  EXPECT_EQ(tables::runControl[tables::RC_EXCEPT_DIFFUSION], 0.0);
  EXPECT_EQ(tables::seriesFirstEN, 50.0);
}

TEST_F(RunDialogTest, SwitchesOnPhysicsMainAndTheHiddenMode)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Check([] {
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_MIXTURE)) << "one species: no mixture";
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_SUM_ONE));
  });
  // Ticking AC puts the default 1e-12 into the frequency field and shows it with its caption.
  script::Tick(PAGE_MAIN, ID_AC_FIELD, 1);
  script::Check([] {
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_FREQUENCY), "1.00000E-12");
    EXPECT_FALSE(script::Hidden(PAGE_MAIN, ID_FREQUENCY_CAPTION));
  });
  // Typing 0 into the frequency unticks AC and hides the field again.
  script::Type(PAGE_MAIN, ID_FREQUENCY, "0");
  script::Check([] {
    EXPECT_EQ(script::Checked(PAGE_MAIN, ID_AC_FIELD), 0);
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_FREQUENCY));
  });
  // Ticking the magnetic field brings the default 100 and the angle field. Unticking gas
  // temperature hides its value, and ticking it again restores 300.
  script::Tick(PAGE_MAIN, ID_MAGNETIC_FIELD, 1);
  script::Tick(PAGE_MAIN, ID_GAS_TEMPERATURE, 0);
  script::Check([] {
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_MAGNETIC), "100.000");
    EXPECT_FALSE(script::Hidden(PAGE_MAIN, ID_ANGLE));
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_TEMPERATURE));
  });
  script::Tick(PAGE_MAIN, ID_GAS_TEMPERATURE, 1);
  script::Check([] { EXPECT_EQ(script::Text(PAGE_MAIN, ID_TEMPERATURE), "300.0000"); });
  // The access value as the number of particles: one line out, the number restored, and
  // e-e collisions usable at once.
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_NUMERICS);
  // Standard output is captured from within the scripted session, so the line printed by the
  // access value can be compared.
  script::Check([] { ::testing::internal::CaptureStdout(); });
  // Typing the access value prints one line, puts 400 back into the field and clears coulombBlock.
  // The e-e box on the main page is enabled at once.
  script::Type(PAGE_NUMERICS, ID_PARTICLES, std::to_string(tables::coulombUnblockValue));
  script::Check([] {
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), " Unblock Coulomb collisions\n");
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_PARTICLES), "400");
    EXPECT_EQ(coulombBlock, 0);
    EXPECT_EQ(script::State(PAGE_MAIN, ID_EE_COLLISIONS), kit::FieldEnabled);
  });
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_MAIN);
  script::Tick(PAGE_MAIN, ID_EE_COLLISIONS, 1);
  script::Check([] {
    // Ticking e-e collisions fills in the ionization degree default of 1e-4 and shows the plasma
    // density.
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_IONIZATION), "1.00000E-04");
    EXPECT_FALSE(script::Hidden(PAGE_MAIN, ID_DENSITY));
  });
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(3);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([] {
    // Run 1 stores the degree, the magnetic default and 400 particles, not the access value. Its
    // frequency is 0 because typing 0 unticked AC.
    EXPECT_EQ(tables::runTable[1][tables::COL_IONIZATION_DEGREE], 0.0001);
    EXPECT_EQ(tables::runTable[1][tables::COL_MAGNETIC_FIELD_N], 100.0);
    EXPECT_EQ(tables::runTable[1][tables::COL_ANGULAR_FREQUENCY_N], 0.0);
    EXPECT_EQ(tables::runTable[1][tables::COL_PARTICLE_COUNT], 400.0);
  });
  // Later openings keep e-e collisions usable, with the run's degree.
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // coulombBlock stays 0, so a later opening keeps the box enabled, and it is ticked because run 1
  // has a degree.
  script::Check([] {
    EXPECT_EQ(script::State(PAGE_MAIN, ID_EE_COLLISIONS), kit::FieldEnabled);
    EXPECT_EQ(script::Checked(PAGE_MAIN, ID_EE_COLLISIONS), 1);
  });
  script::Click(RUN_DIALOG, ID_CANCEL);
  ExitAndRun();
}

TEST_F(RunDialogTest, BlockedElectronCollisionsAreNeverCreated)
{
  // A template run with an ionization degree (as a settings file may give): while e-e
  // collisions are blocked the new run still gets 0.
  StartWith([] {
    // The template's degree is 0.001, yet the box opens unticked and the degree hidden.
    testing::FakeSpecies(1);
    tables::runTable[1][tables::COL_IONIZATION_DEGREE] = 0.001;
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Check([] {
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_IONIZATION));
    EXPECT_EQ(script::Checked(PAGE_MAIN, ID_EE_COLLISIONS), 0);
  });
  script::Click(RUN_DIALOG, ID_OK);
  script::Click(MAIN_DIALOG, ID_STOP);
  // The degree is zeroed when the run is created.
  script::Check([] { EXPECT_EQ(tables::runTable[1][tables::COL_IONIZATION_DEGREE], 0.0); });
  ExitAndRun();
}

TEST_F(RunDialogTest, SpatialGrowthRemovesTheAcAndMagneticFields)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Tick(PAGE_MAIN, ID_AC_FIELD, 1);
  script::Tick(PAGE_MAIN, ID_MAGNETIC_FIELD, 1);
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_DETAILS);
  // Growth option 2 unticks and disables the AC and magnetic boxes, hides their fields and zeroes
  // both values in the edit buffer.
  script::Choose(PAGE_DETAILS, ID_GROWTH, 2);
  script::Check([] {
    EXPECT_EQ(script::CurrentDialog(), PAGE_DETAILS) << "the handler returns to its page";
    for (const int box : { ID_AC_FIELD, ID_MAGNETIC_FIELD }) {
      EXPECT_EQ(script::Checked(PAGE_MAIN, box), 0);
      EXPECT_EQ(script::State(PAGE_MAIN, box), kit::FieldDisabled);
    }
    for (const int id : { ID_FREQUENCY, ID_MAGNETIC, ID_ANGLE, ID_ANGLE_CAPTION })
      EXPECT_TRUE(script::Hidden(PAGE_MAIN, id)) << id;
    EXPECT_EQ(runEditBuffer.conditions.angularFrequencyN, 0.0);
    EXPECT_EQ(runEditBuffer.conditions.magneticFieldN, 0.0);
  });
  // Option 3 enables the boxes again but leaves them unticked.
  script::Choose(PAGE_DETAILS, ID_GROWTH, 3);
  script::Check([] {
    for (const int box : { ID_AC_FIELD, ID_MAGNETIC_FIELD }) {
      EXPECT_EQ(script::Checked(PAGE_MAIN, box), 0);
      EXPECT_EQ(script::State(PAGE_MAIN, box), kit::FieldEnabled);
    }
  });
  script::Click(RUN_DIALOG, ID_CANCEL);
  ExitAndRun();
}

TEST_F(RunDialogTest, ScatteringModelsAndTheDefaultButtons)
{
  StartWith([] {
    testing::FakeSpecies(1);
    // A template with elastic model 3 loads as isotropic for electrons.
    tables::runTable[1][tables::COL_ANGULAR_SCATTERING_MODEL] = 32;
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Check([] {
    EXPECT_EQ(script::Option(PAGE_DETAILS, ID_ELASTIC), 1);
    EXPECT_EQ(script::Option(PAGE_DETAILS, ID_INELASTIC), 1);
    EXPECT_TRUE(script::Hidden(PAGE_DETAILS, ID_SCREENING));
  });
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_DETAILS);
  // Elastic 3 puts 0.9 into the screening field under the Parameter A caption.
  script::Choose(PAGE_DETAILS, ID_ELASTIC, 3);
  script::Check([] {
    EXPECT_EQ(script::Text(PAGE_DETAILS, ID_SCREENING), "0.900000");
    EXPECT_FALSE(script::Hidden(PAGE_DETAILS, ID_PARAMETER_A_CAPTION));
    EXPECT_TRUE(script::Hidden(PAGE_DETAILS, ID_SCREENING_CAPTION));
  });
  // Going from 3 to 2 puts in the Hartree value, shown rounded as "27.2114".
  script::Choose(PAGE_DETAILS, ID_ELASTIC, 2);
  script::Check([] {
    EXPECT_EQ(script::Text(PAGE_DETAILS, ID_SCREENING), "27.2114");
    EXPECT_FALSE(script::Hidden(PAGE_DETAILS, ID_SCREENING_CAPTION));
    EXPECT_TRUE(script::Hidden(PAGE_DETAILS, ID_PARAMETER_A_CAPTION));
  });
  script::Choose(PAGE_DETAILS, ID_ELASTIC, 1);
  script::Check([] { EXPECT_TRUE(script::Hidden(PAGE_DETAILS, ID_SCREENING)); });
  // Inelastic 2 alone shows the screening field even with elastic 1. Sharing model 3 brings in the
  // sharing parameter and its caption.
  script::Choose(PAGE_DETAILS, ID_INELASTIC, 2); // Coulomb inelastic for electrons
  script::Choose(PAGE_DETAILS, ID_SHARING_MODEL, 3);
  script::Check([] {
    EXPECT_FALSE(script::Hidden(PAGE_DETAILS, ID_SCREENING));
    EXPECT_FALSE(script::Hidden(PAGE_DETAILS, ID_SHARING_PARAMETER));
    EXPECT_FALSE(script::Hidden(PAGE_DETAILS, ID_SHARING_PARAMETER_CAPTION));
  });
  // The details defaults set every option to 1 and the sharing parameter to 15, and hide every
  // field that depends on a model.
  script::Click(PAGE_DETAILS, ID_DETAILS_DEFAULTS);
  script::Check([] {
    for (const int id : { ID_ELASTIC, ID_INELASTIC, ID_SHARING_MODEL, ID_GROWTH, ID_ALIGNMENT })
      EXPECT_EQ(script::Option(PAGE_DETAILS, id), 1) << id;
    EXPECT_EQ(script::Text(PAGE_DETAILS, ID_SHARING_PARAMETER), "15.0000");
    for (const int id : { ID_SCREENING,
                          ID_SCREENING_CAPTION,
                          ID_SHARING_PARAMETER,
                          ID_SHARING_PARAMETER_CAPTION,
                          ID_PARAMETER_A_CAPTION })
      EXPECT_TRUE(script::Hidden(PAGE_DETAILS, id)) << id;
  });
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_NUMERICS);
  script::Type(PAGE_NUMERICS, ID_PARTICLES, "77");
  // The particles and the generator are set away from their defaults so the Numerics defaults
  // button has something to reset.
  script::Choose(PAGE_NUMERICS, ID_GENERATOR, 9);
  script::Click(PAGE_NUMERICS, ID_NUMERICS_DEFAULTS);
  script::Check([] {
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_PARTICLES), "1000");
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_RUN_TIME_LIMIT), "900.0");
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_TARGET_ERROR), "0.100");
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_VELOCITY_INTERVALS), "200");
    EXPECT_EQ(script::Option(PAGE_NUMERICS, ID_GENERATOR), 4);
    // 0.10000000149011612 is the float 0.1 widened to double. The default passes through single
    // precision on its way into the buffer.
    EXPECT_EQ(runEditBuffer.targetErrorPercent, 0.10000000149011612);
  });
  script::Click(RUN_DIALOG, ID_CANCEL);
  // Cancel keeps the defaults in the edit buffer and in runControl for the next opening.
  script::Check([] {
    EXPECT_EQ(runEditBuffer.conditions.angularScatteringModel, 11);
    EXPECT_EQ(runEditBuffer.conditions.particleCount, 1000);
    EXPECT_EQ(tables::runControl[tables::RC_RUN_TIME_LIMIT], 900.0);
  });
  ExitAndRun();
}

TEST_F(RunDialogTest, UnscreenedCoulombScatteringIsRefusedWithTheDialogLeftOpen)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_DETAILS);
  script::Choose(PAGE_DETAILS, ID_ELASTIC, 2);
  // No screening, and less than the least screening the simulation can follow.
  for (const char* screening : { "0", "1e-11" }) {
    // Each value is refused on OK with an Error box, which the script answers. The dialog stays
    // open and no run is made.
    script::Type(PAGE_DETAILS, ID_SCREENING, screening);
    script::Click(RUN_DIALOG, ID_OK);
    script::AnswerMessageBox("Error");
    script::Check([this] {
      ASSERT_GE(script::MessageBoxes().size(), 3u); // the About box twice, then these
      const std::string& text = script::MessageBoxes().back().text;
      EXPECT_NE(text.find("Screening energy (eV)"), std::string::npos);
      EXPECT_NE(text.find("1.0E-10"), std::string::npos) << "the least value accepted";
      EXPECT_TRUE(script::WindowIsOpen(1));
      EXPECT_EQ(tables::runCount, 0);
      EXPECT_TRUE(engine_.calls.empty());
    });
  }
  // 13.6 eV passes the check, and the run stores it as typed.
  script::Type(PAGE_DETAILS, ID_SCREENING, "13.6");
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(3);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([] {
    EXPECT_FALSE(script::WindowIsOpen(1));
    ASSERT_EQ(tables::runCount, 1);
    EXPECT_EQ(tables::runTable[1][tables::COL_ANGULAR_SCATTERING_MODEL], 21.0);
    EXPECT_EQ(tables::runTable[1][tables::COL_SCREENING_ENERGY], 13.6);
  });
  ExitAndRun();
}

TEST_F(RunDialogTest, MixtureBalancingInTheGrid)
{
  StartWith([] { testing::FakeSpecies(3); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  const struct
  {
    int row;
    const char* typed;
    double expected[3];
  } edits[] = {
    { 2, "0.3", { 0.7, 0.3, 0.0 } },
    { 3, "0.5", { 0.2, 0.3, 0.5 } },
    { 1, "0.9", { 0.9, 0.0, 0.1 } },
  };
  // These are the same three edits as in the logic test, typed into the grid. Both the edit buffer
  // and the shown cells must follow each one.
  for (const auto& e : edits) {
    script::TypeCell(PAGE_MAIN, ID_MIXTURE, 2, e.row, e.typed);
    script::Check([e] {
      SCOPED_TRACE(e.row);
      for (int s = 1; s <= 3; ++s) {
        EXPECT_NEAR(runEditBuffer.conditions.moleFraction[s], e.expected[s - 1], 1e-15) << s;
        EXPECT_NEAR(Cell(s), e.expected[s - 1], 1e-15) << s;
      }
    });
  }
  // Without "Sum = 1" the typed values stay; ticking it balances the whole mixture.
  script::Tick(PAGE_MAIN, ID_SUM_ONE, 0);
  // With Sum = 1 off, the typed 0.5, 0.2 and 0 stay as they are.
  script::TypeCell(PAGE_MAIN, ID_MIXTURE, 2, 1, "0.5");
  script::TypeCell(PAGE_MAIN, ID_MIXTURE, 2, 2, "0.2");
  script::TypeCell(PAGE_MAIN, ID_MIXTURE, 2, 3, "0");
  script::Check([] { EXPECT_EQ(Cell(1), 0.5); });
  // Ticking Sum = 1 balances the mixture before OK. 0.5 + 0.2 + 0 = 0.7, so species 1 gets the
  // missing 0.3 and becomes 0.8, and mixtureSumCheck is kept as 1.
  script::Tick(PAGE_MAIN, ID_SUM_ONE, 1);
  script::Click(RUN_DIALOG, ID_OK);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([] {
    EXPECT_NEAR(tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 1], 0.8, 1e-15);
    EXPECT_EQ(tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 2], 0.2);
    EXPECT_EQ(tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 3], 0.0);
    EXPECT_EQ(tables::mixtureSumCheck, 1);
  });
  ExitAndRun();
}

TEST_F(RunDialogTest, SeriesValuesOfTheRunsCreated)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Choose(PAGE_MAIN, ID_SERIES_PROGRESSION, SERIES_LINEAR);
  script::Click(RUN_DIALOG, ID_OK); // the settings' series: 100 to 1000 Td in 10 runs
  RunTest::Chunks(100);
  script::Check([] {
    ASSERT_EQ(tables::runCount, 10);
    EXPECT_EQ(FieldOfRun(1), 100.0);
    // This is the same float-rounded value as in SeriesFieldValues.
    EXPECT_EQ(FieldOfRun(2), 200.00000074505806);
    EXPECT_EQ(FieldOfRun(10), 1000.0);
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // A 3-run exponential series after the 10 existing runs fills slots 11 to 13, and they are left
  // selected in the run list.
  script::Choose(PAGE_MAIN, ID_SERIES_PROGRESSION, SERIES_EXPONENTIAL);
  script::Type(PAGE_MAIN, ID_SERIES_COUNT, "3");
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(100);
  script::Check([] {
    ASSERT_EQ(tables::runCount, 13);
    EXPECT_NEAR(FieldOfRun(11), 100.0, 1e-9);
    // The exact middle value is 316.2277..., so a tolerance of 0.05 covers it.
    EXPECT_NEAR(FieldOfRun(12), 316.2, 0.05);
    EXPECT_NEAR(FieldOfRun(13), 1000.0, 1e-9);
    EXPECT_EQ(script::SelectedItems(MAIN_DIALOG, ID_RUN_LIST), (std::vector<int>{ 11, 12, 13 }));
  });
  // A linear series of one run is a single run at the first E/N: it waits for "Stop".
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Choose(PAGE_MAIN, ID_SERIES_PROGRESSION, SERIES_LINEAR);
  script::Type(PAGE_MAIN, ID_SERIES_FIRST, "42");
  script::Type(PAGE_MAIN, ID_SERIES_COUNT, "1");
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(5);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([this] {
    EXPECT_EQ(FieldOfRun(14), 42.0);
    EXPECT_EQ(engine_.ModesOf(14).size(), 6u);
  });
  ExitAndRun();
}

TEST_F(RunDialogTest, LettersCannotBeTypedAndEscapeAndEnterCancelAndConfirm)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // Letters cannot be typed into the field. Escape cancels, and the buffer keeps the template's
  // 100.
  script::Type(PAGE_MAIN, ID_FIELD_N, "abc");
  script::PressEscape(PAGE_MAIN);
  script::Check([this] {
    EXPECT_FALSE(script::WindowIsOpen(1));
    EXPECT_EQ(tables::runCount, 0);
    EXPECT_TRUE(engine_.calls.empty());
    EXPECT_EQ(runEditBuffer.conditions.electricFieldN, 100.0) << "not -999";
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // The letter is dropped, so "12x5" is read as 125. Enter in the field confirms as OK does.
  script::Type(PAGE_MAIN, ID_FIELD_N, "12x5");
  script::PressEnter(RUN_DIALOG, PAGE_MAIN, ID_FIELD_N);
  RunTest::Chunks(3);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([] {
    EXPECT_EQ(tables::runCount, 1);
    EXPECT_EQ(FieldOfRun(1), 125.0);
  });
  ExitAndRun();
}

TEST_F(RunDialogTest, FieldsReadBackTheNumbersTheyShow)
{
  StartWith([] {
    testing::FakeSpecies(1);
    tables::runTable[1][tables::COL_ELECTRIC_FIELD_N] = 123456.0; // wider than F10.4
    tables::runTable[1][tables::COL_MAGNETIC_FIELD_N] = 1e150;    // a three-digit exponent
    tables::runTable[1][tables::COL_ANGULAR_FREQUENCY_N] = 2.5e-120;
    tables::runTable[1][tables::COL_MINIMUM_SIMULATED_TIME] = 1e300; // 303 digits under F12.1
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Check([] {
    // Values too wide for the field's format are still shown in full. Three-digit exponents are
    // written with the sign alone and no E, as in "0.100000+151".
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_FIELD_N), "123456.000");
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_MAGNETIC), "0.100000+151");
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_FREQUENCY), "2.50000-120");
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_MINIMUM_TIME), "1.000000+300");
  });
  // Typed in the same form, with a sign alone before the exponent.
  script::Type(PAGE_MAIN, ID_ANGLE, "0.5+3");
  // The typed "0.5+3" is read as 0.5 × 10^3 = 500, stored as the field angle.
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(3);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([] {
    ASSERT_EQ(tables::runCount, 1);
    // The untouched fields give back the exact values, not a parse of their rounded display.
    EXPECT_EQ(FieldOfRun(1), 123456.0);
    EXPECT_EQ(tables::runTable[1][tables::COL_MAGNETIC_FIELD_N], 1e150) << "not -999";
    EXPECT_EQ(tables::runTable[1][tables::COL_ANGULAR_FREQUENCY_N], 2.5e-120);
    EXPECT_EQ(tables::runTable[1][tables::COL_FIELD_ANGLE], 500.0);
    EXPECT_EQ(tables::runTable[1][tables::COL_MINIMUM_SIMULATED_TIME], 1e300);
  });
  ExitAndRun();
}

// A field shows its value rounded to its format; one the user did not change keeps the value
// itself, hidden fields and the series fields included, while typed values are read as typed.
TEST_F(RunDialogTest, UntouchedFieldsKeepTheirExactValues)
{
  StartWith([] {
    testing::FakeSpecies(1);
    testing::FakeRuns(1);
    tables::runTable[1][tables::COL_ELECTRIC_FIELD_N] = 4e-5;
    tables::runTable[1][tables::COL_RELAXATION_MULTIPLIER] = 1.23456;
    tables::seriesFirstEN = 1.0 / 3.0;
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Check([] {
    // 4e-5 is shown as 0.0000 and 1.23456 as 1.23, yet both are stored exactly because neither
    // field was touched.
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_FIELD_N), "0.0000");
    EXPECT_EQ(script::Text(PAGE_NUMERICS, ID_RELAXATION_MULTIPLIER), "1.23");
  });
  script::Type(PAGE_MAIN, ID_TEMPERATURE, "293.15");
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(3);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([] {
    ASSERT_EQ(tables::runCount, 2);
    const double* r = tables::runTable[2];
    EXPECT_EQ(r[tables::COL_ELECTRIC_FIELD_N], 4e-5);
    EXPECT_EQ(r[tables::COL_SCREENING_ENERGY], 27.211386245988);
    // The density default passes through a float, so the run stores double(1e18f), not 1e18.
    EXPECT_EQ(r[tables::COL_ELECTRON_DENSITY], double(1e18f));
    EXPECT_EQ(r[tables::COL_RELAXATION_MULTIPLIER], 1.23456);
    EXPECT_EQ(r[tables::COL_GAS_TEMPERATURE], 293.15);
    EXPECT_EQ(tables::seriesFirstEN, 1.0 / 3.0);
  });
  ExitAndRun();
}

// Each value that makes no meaningful run is refused on OK with an "Error" box naming the
// field, and the dialog stays open; 0 K, a mixture that does not add up to 1 and large values
// are taken.
TEST_F(RunDialogTest, MeaninglessValuesAreRefusedWithTheFieldNamed)
{
  StartWith([] {
    testing::FakeSpecies(2);
    tables::collisions[2].collisionKind = tables::KIND_BEAM; // E/N is the injection energy
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // With the beam process loaded, the E/N messages end with this suffix.
  const std::string beam = ": with a beam process loaded it is the beam injection energy (eV).";
  const struct
  {
    int page, field;
    const char* typed;
    const char* correction;
    std::string message;
  } cases[] = {
    { PAGE_MAIN, ID_FIELD_N, "0", "100", "\"Electric field / N (Td)\" must be above 0" + beam },
    { PAGE_MAIN, ID_FIELD_N, "-1", "100", "\"Electric field / N (Td)\" must be above 0" + beam },
    { PAGE_MAIN,
      ID_FREQUENCY,
      "-1e-12",
      "0",
      "\"Angular freqncy / N  (m3/s)\" must be at least 0." },
    { PAGE_MAIN, ID_TEMPERATURE, "-1", "300", "\"Temperature  (K)\" must be at least 0." },
    { PAGE_MAIN,
      ID_MIXTURE,
      "-1",
      "1",
      "\"Gas mixture\": the fraction of Gas1 must be at least 0." },
    { PAGE_NUMERICS,
      ID_MINIMUM_TIME,
      "-1",
      "20",
      "\"[2]   Simulated time (units tau)  >\" must be at least 0: it is the minimum simulated "
      "time in relaxation times." },
    { PAGE_NUMERICS, ID_PARTICLES, "0", "400", "\"Number of MC particles\" must be at least 1." },
    { PAGE_NUMERICS, ID_PARTICLES, "", "400", "\"Number of MC particles\" must be at least 1." },
    { PAGE_NUMERICS,
      ID_RELAXATION_MULTIPLIER,
      "0",
      "1",
      "\"Relaxation time (= tau) multiplier\" must be above 0." },
    { PAGE_NUMERICS,
      ID_RELAXATION_MULTIPLIER,
      "-1",
      "1",
      "\"Relaxation time (= tau) multiplier\" must be above 0." },
  };
  // A mixture case types into row 1, column 2 of the grid; every other field is typed directly.
  const auto type = [](int page, int field, const char* text) {
    if (field == ID_MIXTURE)
      script::TypeCell(page, field, 2, 1, text);
    else
      script::Type(page, field, text);
  };
  for (const auto& c : cases) {
    script::ChooseTab(RUN_DIALOG, ID_PAGES, c.page);
    // The frequency field shows only while AC is ticked, so the box is ticked first.
    if (c.field == ID_FREQUENCY)
      script::Tick(PAGE_MAIN, ID_AC_FIELD, 1);
    type(c.page, c.field, c.typed);
    script::Click(RUN_DIALOG, ID_OK);
    // The box must carry exactly this message.
    script::AnswerMessageBox("Error", c.message);
    script::Check([this] {
      EXPECT_TRUE(script::WindowIsOpen(1));
      EXPECT_TRUE(engine_.calls.empty());
    });
    // Putting back a valid value means the next case is refused only for its own field.
    type(c.page, c.field, c.correction);
  }
  // A series: its size and, with a beam process, both ends.
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_MAIN);
  script::Choose(PAGE_MAIN, ID_SERIES_PROGRESSION, SERIES_LINEAR);
  // A series of 0 runs is refused.
  script::Type(PAGE_MAIN, ID_SERIES_COUNT, "0");
  script::Click(RUN_DIALOG, ID_OK);
  script::AnswerMessageBox("Error",
                           "\"#\" must be at least 1: it is the number of runs of the E/N series.");
  script::Type(PAGE_MAIN, ID_SERIES_COUNT, "2");
  script::Type(PAGE_MAIN, ID_SERIES_LAST, "0");
  script::Click(RUN_DIALOG, ID_OK);
  // With a beam process, a last end of 0 is refused as well.
  script::AnswerMessageBox("Error",
                           "\"last\" of \"Electric field / N (Td)\" must be above 0" + beam);
  // Back to Single, so the OK below makes one run from the corrected single E/N.
  script::Choose(PAGE_MAIN, ID_SERIES_PROGRESSION, SERIES_SINGLE);
  // What may be meant is taken.
  script::Type(PAGE_MAIN, ID_TEMPERATURE, "0");
  // These values are accepted: 0 K, a mixture adding to 0.7 with Sum = 1 off, a multiplier of
  // 1e300, and the largest int as particle count.
  script::Tick(PAGE_MAIN, ID_SUM_ONE, 0);
  script::TypeCell(PAGE_MAIN, ID_MIXTURE, 2, 1, "0.5");
  script::TypeCell(PAGE_MAIN, ID_MIXTURE, 2, 2, "0.2");
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_NUMERICS);
  script::Type(PAGE_NUMERICS, ID_RELAXATION_MULTIPLIER, "1e300");
  script::Type(PAGE_NUMERICS, ID_PARTICLES, "2147483647");
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(3);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([] {
    // 14 = 2 About boxes + 10 refusals from the case table + 2 series refusals.
    EXPECT_EQ(script::MessageBoxes().size(), 14u) << "the About box twice, then the refusals";
    ASSERT_EQ(tables::runCount, 1);
    const double* r = tables::runTable[1];
    EXPECT_EQ(r[tables::COL_ELECTRIC_FIELD_N], 100.0);
    EXPECT_EQ(r[tables::COL_GAS_TEMPERATURE], 0.0);
    EXPECT_EQ(r[tables::MOLE_FRACTION_COLUMN + 1], 0.5);
    EXPECT_EQ(r[tables::MOLE_FRACTION_COLUMN + 2], 0.2);
    EXPECT_EQ(r[tables::COL_RELAXATION_MULTIPLIER], 1e300);
    // The count passes through a float, so 2147483647 is stored as 2147483648.
    EXPECT_EQ(r[tables::COL_PARTICLE_COUNT], double(2147483647.0f));
  });
  ExitAndRun();
}

// With e-e collisions a negative ionization degree, or a plasma density of 0 or below (no
// Debye length), would run as a run without them; OK refuses both. Without e-e collisions the
// density is not used and any value is taken.
TEST_F(RunDialogTest, ElectronCollisionsNeedADegreeOfZeroOrMoreAndAPositiveDensity)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_NUMERICS);
  // e-e collisions are unblocked as in SwitchesOnPhysicsMainAndTheHiddenMode, and the printed line
  // is captured and discarded.
  script::Check([] { ::testing::internal::CaptureStdout(); });
  script::Type(PAGE_NUMERICS, ID_PARTICLES, std::to_string(tables::coulombUnblockValue));
  script::Check([] { ::testing::internal::GetCapturedStdout(); });
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_MAIN);
  script::Tick(PAGE_MAIN, ID_EE_COLLISIONS, 1);
  const std::string density =
    "\"Plasma density (m-3)\" must be above 0: with e-e collisions it gives the Debye length.";
  const struct
  {
    int field;
    const char* typed;
    const char* correction;
    std::string message;
  } cases[] = {
    { ID_IONIZATION, "-1e-4", "1e-4", "\"Ionization degree\" must be at least 0." },
    { ID_IONIZATION, "-1e-300", "1e-4", "\"Ionization degree\" must be at least 0." },
    { ID_DENSITY, "0", "1e18", density },
    { ID_DENSITY, "-1e18", "1e18", density },
  };
  for (const auto& c : cases) {
    script::Type(PAGE_MAIN, c.field, c.typed);
    // Typing a bad degree or density leaves the box ticked, so OK checks the values with e-e
    // collisions on.
    script::Check([] { EXPECT_EQ(script::Checked(PAGE_MAIN, ID_EE_COLLISIONS), 1); });
    script::Click(RUN_DIALOG, ID_OK);
    script::AnswerMessageBox("Error", c.message);
    script::Check([this] {
      EXPECT_TRUE(script::WindowIsOpen(1));
      EXPECT_TRUE(engine_.calls.empty());
    });
    script::Type(PAGE_MAIN, c.field, c.correction);
  }
  // Without e-e collisions a density of 0 is taken: the run does not use it.
  script::Type(PAGE_MAIN, ID_DENSITY, "0");
  // Unticking zeroes the degree. Run 1 stores 0 for both the degree and the density.
  script::Tick(PAGE_MAIN, ID_EE_COLLISIONS, 0);
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(1);
  script::Click(MAIN_DIALOG, ID_STOP);
  // With them, the corrected values make the run.
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // Ticked again, with the corrected values typed, the second run is accepted.
  script::Tick(PAGE_MAIN, ID_EE_COLLISIONS, 1);
  script::Type(PAGE_MAIN, ID_IONIZATION, "1e-4");
  script::Type(PAGE_MAIN, ID_DENSITY, "1e18");
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(1);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([] {
    ASSERT_EQ(tables::runCount, 2);
    EXPECT_EQ(tables::runTable[1][tables::COL_IONIZATION_DEGREE], 0.0);
    EXPECT_EQ(tables::runTable[1][tables::COL_ELECTRON_DENSITY], 0.0);
    EXPECT_EQ(tables::runTable[2][tables::COL_IONIZATION_DEGREE], 1e-4);
    EXPECT_EQ(tables::runTable[2][tables::COL_ELECTRON_DENSITY], 1e18);
  });
  ExitAndRun();
}

// Without a beam process E/N may be 0 or below, as before.
TEST_F(RunDialogTest, WithoutABeamProcessAnElectricFieldOfZeroIsTaken)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Type(PAGE_MAIN, ID_FIELD_N, "0");
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(3);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([] {
    ASSERT_EQ(tables::runCount, 1);
    EXPECT_EQ(FieldOfRun(1), 0.0);
  });
  ExitAndRun();
}

// Opening an inserted slot shows a single run; Cancel leaves the series of the next "New run"
// as it was, OK makes it a single run.
TEST_F(RunDialogTest, CancelOfAnInsertedRunKeepsTheSeries)
{
  StartWith([] {
    testing::FakeSpecies(1);
    testing::FakeRuns(2);
    tables::seriesProgression = SERIES_LINEAR;
  });
  for (const int button : { ID_CANCEL, ID_OK }) {
    script::Select(MAIN_DIALOG, ID_RUN_LIST, { 2 });
    script::Click(MAIN_DIALOG, ID_INSERT_RUN);
    // An inserted slot opens as a single run, with the series choice hidden.
    script::Check([] {
      EXPECT_EQ(script::Option(PAGE_MAIN, ID_SERIES_PROGRESSION), SERIES_SINGLE);
      EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_SERIES_PROGRESSION));
    });
    script::Click(RUN_DIALOG, button);
    if (button == ID_OK) {
      RunTest::Chunks(3);
      script::Click(MAIN_DIALOG, ID_STOP);
    }
    script::Click(MAIN_DIALOG, ID_NEW_RUN);
    script::Check([button] {
      // Cancel leaves the linear series for the next New run, while OK makes the series Single.
      EXPECT_EQ(script::Option(PAGE_MAIN, ID_SERIES_PROGRESSION),
                button == ID_CANCEL ? SERIES_LINEAR : SERIES_SINGLE);
    });
    script::Click(RUN_DIALOG, ID_CANCEL);
  }
  ExitAndRun();
}

TEST_F(RunDialogTest, ExponentialSeriesFromZeroCreatesNothingAndSaysWhy)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // An exponential series from 0 gets a Warning, not an Error. The dialog closes, no run is made
  // and the run selection is cleared.
  script::Choose(PAGE_MAIN, ID_SERIES_PROGRESSION, SERIES_EXPONENTIAL);
  script::Type(PAGE_MAIN, ID_SERIES_FIRST, "0");
  script::Click(RUN_DIALOG, ID_OK);
  script::AnswerMessageBox("Warning");
  script::Check([this] {
    EXPECT_EQ(tables::runCount, 0);
    EXPECT_TRUE(engine_.calls.empty());
    EXPECT_EQ(tables::runSelection[1], 0);
    EXPECT_FALSE(script::WindowIsOpen(1));
  });
  ExitAndRun();
}

TEST_F(RunDialogTest, CapacityLimitsOfNewRuns)
{
  StartWith([] {
    testing::FakeSpecies(1);
    // 994 runs mean the next free slot is 995.
    testing::FakeRuns(994);
  });
  // A series of 10 from slot 995 is cut at slot 1000.
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // The linear series of 10 from the settings is used.
  script::Choose(PAGE_MAIN, ID_SERIES_PROGRESSION, SERIES_LINEAR);
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(100);
  script::Check([this] {
    EXPECT_EQ(engine_.RunsStarted(), (std::vector<int>{ 995, 996, 997, 998, 999, 1000 }));
    EXPECT_EQ(tables::runCount, 1000);
    // The cut series still ends at 1000 Td, in slot 1000.
    EXPECT_EQ(FieldOfRun(1000), 1000.0);
    engine_.calls.clear();
  });
  // From slot 1001 a series creates and executes nothing.
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  // The dialog opens, but OK creates nothing.
  script::Click(RUN_DIALOG, ID_OK);
  script::Check([this] {
    EXPECT_TRUE(engine_.calls.empty());
    EXPECT_EQ(tables::runCount, 1000);
    // runCount is raised to MAX_RUNS directly, and RefillRunList brings the run list in line with
    // it.
    tables::runCount = tables::MAX_RUNS;
    RefillRunList();
  });
  // With 1003 runs "New run" opens nothing.
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Check([this] {
    // New run opens no dialog.
    EXPECT_FALSE(script::WindowIsOpen(1));
    EXPECT_TRUE(engine_.calls.empty());
  });
  ExitAndRun();
}

} // namespace
} // namespace zolt::app
