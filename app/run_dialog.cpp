/*
 * Edits run conditions in a three-page dialog and hands them to the run driver. EditAndRunRuns
 * either resumes the last executed run or opens RunDialog: LoadRunEditBuffer fills the working
 * copy from a template run and the run-control table, the three Fill routines put it on the pages,
 * and field-changed handlers keep fields, check boxes and visibility consistent while updating the
 * copy. OK is refused until the bound and screening checks pass; OK and Cancel both read the pages
 * back. A confirmed dialog then writes one run or an E/N series into the run table and executes
 * it.
 */
#include "app/run_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <vector>

#include "app/run_driver.h"
#include "kit/kit.h"
#include "numerics/elementary.h"
#include "tables/collision_tables.h"
#include "tables/settings.h"
#include "text/free_format.h"
#include "text/message_titles.h"
#include "text/number_format.h"

namespace zolt::app {

RunEditBuffer runEditBuffer;
// Set on the first load; while no runs exist, later openings keep the previous working copy
// instead of loading it again.
std::int32_t bufferLoaded = 0;
// 1 blocks electron-electron collisions; UnblockCoulombCollisions sets it to 0 for the rest of the
// program.
std::int32_t coulombBlock = 1;

namespace {

using namespace zolt::kit;

constexpr const char* RUN_WINDOW_TITLE = "Run data";
constexpr const char* EXPONENTIAL_SERIES_TEXT =
  "An exponential series needs a first and a last E/N above 0. No run was created.";

// Defaults of the two "Default settings" buttons.
constexpr double DEFAULT_SHARING_PARAMETER = 15.0; //!< [eV]
constexpr int DEFAULT_PARTICLES = 1000;
constexpr double DEFAULT_MINIMUM_TIME = 20.0;
constexpr double DEFAULT_RELAXATION_MULTIPLIER = 1.0;
constexpr double DEFAULT_RUN_TIME_LIMIT = 900.0;      //!< [s]
// The float 0.1 widened to double, which lies slightly above the double 0.1.
constexpr double DEFAULT_TARGET_ERROR = double(0.1f); //!< [%] single-precision constant
constexpr int DEFAULT_VELOCITY_INTERVALS = 200;
constexpr double DEFAULT_MAXIMUM_ENERGY = 1000.0; //!< [eV]
constexpr int DEFAULT_GENERATOR = 4;

//! State of one opening of the dialog.
struct Opening
{
  int index = 0;
  int window = 0;
  int page = PAGE_MAIN;      // the remembered page
  int mixtureEdited = 0;     // species of the last mixture edit, 0 none
  int progressionBefore = 0; // seriesProgression before an inserted slot's opening
};

// RunDialog resets this at the start of each opening.
Opening opening;

void Show(int id, bool shown)
{
  WDialogFieldState(id, shown ? FieldEnabled : FieldHidden);
}

void ShowAll(std::initializer_list<int> ids, bool shown)
{
  for (const int id : ids)
    Show(id, shown);
}

//! Makes `page` current for a handler; RestorePage selects the remembered page again.
void UsePage(int page)
{
  // Handlers select the page that holds their controls; each ends with RestorePage so the page the
  // user looks at is current again for the next event.
  WDialogSelect(page);
}

void RestorePage()
{
  WDialogSelect(opening.page);
}

void PutMixture()
{
  for (int s = 1; s <= tables::speciesCount; ++s)
    WGridPutCellDouble(ID_MIXTURE, 2, s, runEditBuffer.conditions.moleFraction[s]);
}

void ApplySeriesView()
{
  // A single run shows the E/N field; a series shows first, last and count instead.
  const bool single = tables::seriesProgression == SERIES_SINGLE;
  ShowAll({ ID_SERIES_FIRST,
            ID_SERIES_LAST,
            ID_SERIES_COUNT,
            ID_FIRST_CAPTION,
            ID_LAST_CAPTION,
            ID_COUNT_CAPTION },
          !single);
  Show(ID_FIELD_N, single);
}

void ApplyModelVisibility()
{
  const RunEditBuffer& b = runEditBuffer;
  const ModelFieldsShown shown =
    ModelFieldVisibility(b.elasticModel, b.inelasticModel, SimulatingElectrons());
  Show(ID_SCREENING, shown.screening);
  Show(ID_SCREENING_CAPTION, shown.screeningCaption);
  Show(ID_PARAMETER_A_CAPTION, shown.parameterA);
}

//! The spatial-growth rule of page 122 for electrons: no AC and no magnetic field.
void ZeroFieldsForSpatialGrowth()
{
  // Both the working copy and the fields are zeroed, and both boxes unticked and disabled, so
  // closing reads 0 back.
  runEditBuffer.conditions.angularFrequencyN = 0.0;
  runEditBuffer.conditions.magneticFieldN = 0.0;
  WDialogPutDouble(ID_FREQUENCY, 0.0);
  WDialogPutDouble(ID_MAGNETIC, 0.0);
  for (const int box : { ID_AC_FIELD, ID_MAGNETIC_FIELD }) {
    WDialogPutCheckBox(box, 0);
    WDialogFieldState(box, FieldDisabled);
  }
}

// ---- Filling the pages -----------------------------------------------------------------------

void FillMainPage(int index)
{
  RunEditBuffer& b = runEditBuffer;
  tables::RunConditions& c = b.conditions;
  const bool electrons = SimulatingElectrons();
  WDialogSelect(PAGE_MAIN);
  WDialogPutDouble(ID_FIELD_N, c.electricFieldN);
  WDialogPutDouble(ID_FREQUENCY, c.angularFrequencyN);
  WDialogPutDouble(ID_MAGNETIC, c.magneticFieldN);
  WDialogPutDouble(ID_ANGLE, c.fieldAngle);
  WDialogPutDouble(ID_TEMPERATURE, c.gasTemperature);
  WDialogPutDouble(ID_IONIZATION, c.ionizationDegree);
  WDialogPutDouble(ID_DENSITY, c.electronDensity);

  // All four boxes start ticked; each is unticked below when its quantity is 0, and its fields are
  // hidden.
  for (const int box : { ID_AC_FIELD, ID_MAGNETIC_FIELD, ID_GAS_TEMPERATURE, ID_EE_COLLISIONS })
    WDialogPutCheckBox(box, 1);
  WDialogPutCheckBox(ID_SUPERELASTICS, c.excitationTemperature > 0 ? 1 : 0);
  // The spatial-growth rule runs before the zero checks, so the AC and magnetic fields it zeroes
  // are hidden by them too.
  if (electrons && c.growthModel == 2)
    ZeroFieldsForSpatialGrowth();
  if (c.angularFrequencyN == 0) {
    WDialogPutCheckBox(ID_AC_FIELD, 0);
    ShowAll({ ID_FREQUENCY, ID_FREQUENCY_CAPTION }, false);
  }
  if (c.magneticFieldN == 0) {
    WDialogPutCheckBox(ID_MAGNETIC_FIELD, 0);
    ShowAll({ ID_MAGNETIC, ID_ANGLE, ID_MAGNETIC_CAPTION, ID_ANGLE_CAPTION }, false);
  }
  if (c.gasTemperature == 0) {
    WDialogPutCheckBox(ID_GAS_TEMPERATURE, 0);
    ShowAll({ ID_TEMPERATURE, ID_TEMPERATURE_CAPTION }, false);
  }
  // The zeroed degree goes into its (hidden) field too, so that closing reads it back as 0
  // and no run gets electron-electron collisions while they are blocked.
  if (!electrons) {
    c.ionizationDegree = 0.0;
    WDialogPutDouble(ID_IONIZATION, 0.0);
    ShowAll({ ID_EE_COLLISIONS, ID_SUPERELASTICS }, false);
  } else if (coulombBlock == 1) {
    c.ionizationDegree = 0.0;
    WDialogPutDouble(ID_IONIZATION, 0.0);
    WDialogFieldState(ID_EE_COLLISIONS, FieldDisabled);
  }
  if (c.ionizationDegree == 0) {
    WDialogPutCheckBox(ID_EE_COLLISIONS, 0);
    ShowAll({ ID_IONIZATION, ID_IONIZATION_CAPTION, ID_DENSITY, ID_DENSITY_CAPTION }, false);
  }

  WDialogPutDouble(ID_SERIES_FIRST, tables::seriesFirstEN);
  WDialogPutDouble(ID_SERIES_LAST, tables::seriesLastEN);
  // An index within the table is an inserted slot: only a single run can be inserted, so the
  // progression is forced to Single and its list hidden, with the earlier value kept for Cancel.
  const bool inserted = index <= tables::runCount;
  if (inserted) {
    opening.progressionBefore = tables::seriesProgression;
    tables::seriesProgression = SERIES_SINGLE;
  }
  WDialogPutInteger(ID_SERIES_COUNT, tables::seriesRunCount);
  WDialogPutOption(ID_SERIES_PROGRESSION, tables::seriesProgression);
  Show(ID_SERIES_PROGRESSION, !inserted);

  // With speciesCount 0 the grid is shown with no rows; only exactly one species hides it.
  WGridRows(ID_MIXTURE, tables::speciesCount);
  for (int s = 1; s <= tables::speciesCount; ++s)
    WGridPutCellString(ID_MIXTURE, 1, s, tables::species[s].speciesName.Trimmed());
  PutMixture();
  ShowAll({ ID_MIXTURE, ID_MIXTURE_CAPTION, ID_SUM_ONE }, tables::speciesCount != 1);
  WDialogPutCheckBox(ID_SUM_ONE, tables::mixtureSumCheck);
  ApplySeriesView();
}

void FillNumericsPage()
{
  const RunEditBuffer& b = runEditBuffer;
  WDialogSelect(PAGE_NUMERICS);
  WDialogPutInteger(ID_PARTICLES, b.conditions.particleCount);
  WDialogPutDouble(ID_MINIMUM_TIME, b.conditions.minimumSimulatedTime);
  WDialogPutDouble(ID_RELAXATION_MULTIPLIER, b.conditions.relaxationMultiplier);
  WDialogPutDouble(ID_RUN_TIME_LIMIT, b.runTimeLimit);
  // The stored value is negative when diffusion is not excepted; the field always shows its
  // magnitude.
  WDialogPutDouble(ID_TARGET_ERROR, std::abs(b.targetErrorPercent));
  WDialogPutCheckBox(ID_EXCEPT_DIFFUSION, b.exceptDiffusion);
  WDialogPutCheckBox(ID_DONT_STOP, b.dontStopSingleRuns);
  WDialogPutInteger(ID_VELOCITY_INTERVALS, b.conditions.velocityIntervals);
  WDialogPutDouble(ID_MAXIMUM_ENERGY, b.conditions.maximumEnergy);
  WDialogPutOption(ID_GENERATOR, b.conditions.randomGenerator);
}

void FillDetailsPage()
{
  const RunEditBuffer& b = runEditBuffer;
  const bool electrons = SimulatingElectrons();
  WDialogSelect(PAGE_DETAILS);
  // The growth, energy-sharing and inelastic models apply only to electrons; for other particles
  // these controls and their captions are hidden.
  ShowAll({ ID_GROWTH,
            ID_GROWTH_CAPTION,
            ID_SHARING_MODEL,
            ID_SHARING_CAPTION,
            ID_INELASTIC,
            ID_INELASTIC_CAPTION },
          electrons);
  WDialogPutOption(ID_ELASTIC, b.elasticModel);
  WDialogPutOption(ID_INELASTIC, b.inelasticModel);
  WDialogPutOption(ID_SHARING_MODEL, b.conditions.energySharingModel);
  WDialogPutOption(ID_GROWTH, b.conditions.growthModel);
  WDialogPutOption(ID_ALIGNMENT, b.alignmentItem);
  WDialogPutDouble(ID_SHARING_PARAMETER, b.conditions.sharingParameter);
  WDialogPutDouble(ID_SCREENING, b.conditions.screeningEnergy);
  ApplyModelVisibility();
  ShowAll({ ID_SHARING_PARAMETER, ID_SHARING_PARAMETER_CAPTION },
          electrons && b.conditions.energySharingModel == 3);
}

// ---- Field-changed handlers ------------------------------------------------------------------

//! A check box with its field on page 122.
struct SwitchControls
{
  int field;
  int box;
  // The value put into the field when the user ticks the box.
  double tickedValue;
  // The member of the working copy's conditions that the field edits.
  double tables::RunConditions::*value;
  std::initializer_list<int> shown; // the controls shown only while ticked
};

// The box and its field both report here. Ticking the box puts tickedValue in the field, typing 0
// unticks the box, and unticking it zeroes the value, which then also hides the field.
void OnSwitch(const SwitchControls& sw, int source)
{
  UsePage(PAGE_MAIN);
  double& value = runEditBuffer.conditions.*sw.value;
  const Switchable result = SwitchQuantity(
    WDialogGetDouble(sw.field), WDialogGetCheckBox(sw.box), source == sw.box, sw.tickedValue);
  value = result.value;
  WDialogPutDouble(sw.field, value);
  WDialogPutCheckBox(sw.box, result.ticked);
  ShowAll(sw.shown, result.ticked == 1);
  RestorePage();
}

void OnAcField(int source)
{
  OnSwitch({ ID_FREQUENCY,
             ID_AC_FIELD,
             AC_FIELD_TICKED,
             &tables::RunConditions::angularFrequencyN,
             { ID_FREQUENCY, ID_FREQUENCY_CAPTION } },
           source);
}

void OnMagneticField(int source)
{
  OnSwitch({ ID_MAGNETIC,
             ID_MAGNETIC_FIELD,
             MAGNETIC_FIELD_TICKED,
             &tables::RunConditions::magneticFieldN,
             { ID_MAGNETIC, ID_MAGNETIC_CAPTION, ID_ANGLE, ID_ANGLE_CAPTION } },
           source);
}

void OnGasTemperature(int source)
{
  OnSwitch({ ID_TEMPERATURE,
             ID_GAS_TEMPERATURE,
             GAS_TEMPERATURE_TICKED,
             &tables::RunConditions::gasTemperature,
             { ID_TEMPERATURE, ID_TEMPERATURE_CAPTION } },
           source);
}

void OnElectronCollisions(int source)
{
  OnSwitch({ ID_IONIZATION,
             ID_EE_COLLISIONS,
             IONIZATION_TICKED,
             &tables::RunConditions::ionizationDegree,
             { ID_IONIZATION, ID_IONIZATION_CAPTION, ID_DENSITY, ID_DENSITY_CAPTION } },
           source);
}

void OnSeriesProgression()
{
  UsePage(PAGE_MAIN);
  // The progression goes straight into the shared series setting, not into the working copy.
  tables::seriesProgression = WDialogGetMenu(ID_SERIES_PROGRESSION);
  ApplySeriesView();
  RestorePage();
}

void OnMixtureGrid()
{
  UsePage(PAGE_MAIN);
  const int n = tables::speciesCount;
  // The working copy's fractions are edited in place.
  double* fractions = runEditBuffer.conditions.moleFraction;
  // A cell the user did not change reads as the working copy's value itself.
  double read[tables::MAX_SPECIES + 1] = {};
  double shown[tables::MAX_SPECIES + 1] = {};
  for (int s = 1; s <= n; ++s) {
    read[s] = WGridGetCellDouble(ID_MIXTURE, 2, s);
    shown[s] = fractions[s];
  }
  // The highest-numbered changed species becomes the edited one, or the previous one stays when no
  // cell changed; that species is left out of balancing.
  opening.mixtureEdited = ApplyMixtureEdit(
    fractions, read, shown, n, opening.mixtureEdited, tables::mixtureSumCheck == 1);
  PutMixture();
  RestorePage();
}

void OnSumCheck()
{
  UsePage(PAGE_MAIN);
  tables::mixtureSumCheck = WDialogGetCheckBox(ID_SUM_ONE);
  // Ticking the box rebalances all species at once, none exempt; unticking leaves the fractions as
  // they are.
  if (tables::mixtureSumCheck == 1) {
    BalanceWholeMixture(runEditBuffer.conditions.moleFraction, tables::speciesCount);
    PutMixture();
  }
  RestorePage();
}

//! The hidden mode: one line on standard output, and electron-electron collisions unblocked
//! for the rest of the program's life.
void UnblockCoulombCollisions()
{
  const std::string line = text::ListDirectedRecord(UNBLOCK_LINE) + "\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  coulombBlock = 0;
}

void OnParticles()
{
  UsePage(PAGE_NUMERICS);
  const int particles = WDialogGetInteger(ID_PARTICLES);
  // The special count is not kept as a count: the field gets the previous count back.
  if (IsCoulombUnblockValue(particles)) {
    UnblockCoulombCollisions();
    // For electrons the e-e collisions box on the main page becomes usable at once.
    if (SimulatingElectrons()) {
      UsePage(PAGE_MAIN);
      WDialogFieldState(ID_EE_COLLISIONS, FieldEnabled);
      UsePage(PAGE_NUMERICS);
    }
    WDialogPutInteger(ID_PARTICLES, runEditBuffer.conditions.particleCount);
  } else {
    runEditBuffer.conditions.particleCount = particles;
  }
  RestorePage();
}

void OnGrowthModel()
{
  UsePage(PAGE_DETAILS);
  // The growth model sits on the details page, but it acts on the main page's AC and magnetic
  // controls.
  runEditBuffer.conditions.growthModel = WDialogGetMenu(ID_GROWTH);
  UsePage(PAGE_MAIN);
  if (SimulatingElectrons() && runEditBuffer.conditions.growthModel == 2) {
    ZeroFieldsForSpatialGrowth();
    ShowAll({ ID_FREQUENCY,
              ID_FREQUENCY_CAPTION,
              ID_MAGNETIC,
              ID_MAGNETIC_CAPTION,
              ID_ANGLE,
              ID_ANGLE_CAPTION },
            false);
  } else {
    // Other growth models enable the two boxes again but leave them unticked and the values as
    // they are.
    WDialogFieldState(ID_AC_FIELD, FieldEnabled);
    WDialogFieldState(ID_MAGNETIC_FIELD, FieldEnabled);
  }
  RestorePage();
}

void OnSharingModel()
{
  UsePage(PAGE_DETAILS);
  runEditBuffer.conditions.energySharingModel = WDialogGetMenu(ID_SHARING_MODEL);
  ShowAll({ ID_SHARING_PARAMETER, ID_SHARING_PARAMETER_CAPTION },
          runEditBuffer.conditions.energySharingModel == 3);
  RestorePage();
}

void OnScatteringModels()
{
  UsePage(PAGE_DETAILS);
  RunEditBuffer& b = runEditBuffer;
  b.inelasticModel = WDialogGetMenu(ID_INELASTIC);
  // The previous elastic model decides the screening value: 1 to 3 puts PARAMETER_A_DEFAULT in the
  // field, 3 to 2 puts HARTREE_EV, and 1 to 2 keeps the value.
  const int before = b.elasticModel;
  b.elasticModel = WDialogGetMenu(ID_ELASTIC);
  b.conditions.screeningEnergy =
    ScreeningAfterModelChange(before, b.elasticModel, b.conditions.screeningEnergy);
  WDialogPutDouble(ID_SCREENING, b.conditions.screeningEnergy);
  ApplyModelVisibility();
  RestorePage();
}

void OnDetailsDefaults()
{
  RunEditBuffer& b = runEditBuffer;
  b.elasticModel = 1;
  b.inelasticModel = 1;
  b.conditions.energySharingModel = 1;
  b.conditions.growthModel = 1;
  b.alignmentItem = 1;
  b.conditions.sharingParameter = DEFAULT_SHARING_PARAMETER;
  b.conditions.screeningEnergy = HARTREE_EV;
  // The page shows them; with models 1 the screening and sharing-parameter fields hide.
  FillDetailsPage();
  // Growth model 1 lifts the spatial-growth block on the AC and magnetic fields.
  UsePage(PAGE_MAIN);
  // Growth model 1 lifts the spatial-growth block, so both boxes are enabled on the main page.
  WDialogFieldState(ID_AC_FIELD, FieldEnabled);
  WDialogFieldState(ID_MAGNETIC_FIELD, FieldEnabled);
  RestorePage();
}

void OnNumericsDefaults()
{
  RunEditBuffer& b = runEditBuffer;
  // Only the working copy and its page change here; the run-control table takes these values when
  // the dialog closes.
  b.conditions.particleCount = DEFAULT_PARTICLES;
  b.conditions.minimumSimulatedTime = DEFAULT_MINIMUM_TIME;
  b.conditions.relaxationMultiplier = DEFAULT_RELAXATION_MULTIPLIER;
  b.runTimeLimit = DEFAULT_RUN_TIME_LIMIT;
  b.targetErrorPercent = DEFAULT_TARGET_ERROR;
  b.conditions.velocityIntervals = DEFAULT_VELOCITY_INTERVALS;
  b.conditions.maximumEnergy = DEFAULT_MAXIMUM_ENERGY;
  // With exceptDiffusion 1 the target error stays positive when the pages are read back.
  b.exceptDiffusion = 1;
  b.dontStopSingleRuns = 1;
  b.conditions.randomGenerator = DEFAULT_GENERATOR;
  FillNumericsPage();
  RestorePage();
}

//! Runs the handler of a field-changed event from control `id`.
void OnFieldChanged(int id)
{
  switch (id) {
    case ID_FREQUENCY:
    case ID_AC_FIELD:
      OnAcField(id);
      break;
    case ID_MAGNETIC:
    case ID_MAGNETIC_FIELD:
      OnMagneticField(id);
      break;
    case ID_TEMPERATURE:
    case ID_GAS_TEMPERATURE:
      OnGasTemperature(id);
      break;
    case ID_IONIZATION:
    case ID_EE_COLLISIONS:
      OnElectronCollisions(id);
      break;
    case ID_SERIES_PROGRESSION:
      OnSeriesProgression();
      break;
    case ID_MIXTURE:
      OnMixtureGrid();
      break;
    case ID_SUM_ONE:
      OnSumCheck();
      break;
    case ID_PARTICLES:
      OnParticles();
      break;
    case ID_GROWTH:
      OnGrowthModel();
      break;
    case ID_SHARING_MODEL:
      OnSharingModel();
      break;
    case ID_INELASTIC:
    case ID_ELASTIC:
      OnScatteringModels();
      break;
    // Events from other controls change nothing until the pages are read back.
    default:
      break;
  }
}

// ---- Closing -----------------------------------------------------------------------------------

//! OK and Cancel both keep what the pages show: the working copy, the series fields, the
//! "Sum = 1" flag and the stopping values.
void ReadPagesBack()
{
  RunEditBuffer& b = runEditBuffer;
  tables::RunConditions& c = b.conditions;

  WDialogSelect(PAGE_MAIN);
  c.electricFieldN = WDialogGetDouble(ID_FIELD_N);
  c.angularFrequencyN = WDialogGetDouble(ID_FREQUENCY);
  c.magneticFieldN = WDialogGetDouble(ID_MAGNETIC);
  c.fieldAngle = WDialogGetDouble(ID_ANGLE);
  c.gasTemperature = WDialogGetDouble(ID_TEMPERATURE);
  c.ionizationDegree = WDialogGetDouble(ID_IONIZATION);
  c.electronDensity = WDialogGetDouble(ID_DENSITY);
  // The superelastic box counts only with a gas temperature: ticked with 300 gives an excitation
  // temperature of 300, ticked with 0 gives 0.
  c.excitationTemperature =
    WDialogGetCheckBox(ID_SUPERELASTICS) == 1 && c.gasTemperature > 0 ? c.gasTemperature : 0.0;
  tables::seriesFirstEN = WDialogGetDouble(ID_SERIES_FIRST);
  tables::seriesLastEN = WDialogGetDouble(ID_SERIES_LAST);
  tables::seriesRunCount = WDialogGetInteger(ID_SERIES_COUNT);
  // Read on Cancel too; RunDialog then restores the earlier progression for an inserted slot.
  tables::seriesProgression = WDialogGetMenu(ID_SERIES_PROGRESSION);
  for (int s = 1; s <= tables::speciesCount; ++s)
    c.moleFraction[s] = WGridGetCellDouble(ID_MIXTURE, 2, s);

  WDialogSelect(PAGE_NUMERICS);
  const int particles = WDialogGetInteger(ID_PARTICLES);
  // Typing the special value just before closing unblocks e-e collisions and leaves the previous
  // count in the copy.
  if (IsCoulombUnblockValue(particles))
    UnblockCoulombCollisions();
  else
    c.particleCount = particles;
  c.minimumSimulatedTime = WDialogGetDouble(ID_MINIMUM_TIME);
  b.runTimeLimit = WDialogGetDouble(ID_RUN_TIME_LIMIT);
  c.relaxationMultiplier = WDialogGetDouble(ID_RELAXATION_MULTIPLIER);
  b.targetErrorPercent = WDialogGetDouble(ID_TARGET_ERROR);
  b.exceptDiffusion = WDialogGetCheckBox(ID_EXCEPT_DIFFUSION);
  // The sign carries the except-diffusion flag: with the box unticked, 0.1 is stored as -0.1.
  if (b.exceptDiffusion == 0)
    b.targetErrorPercent = -std::abs(b.targetErrorPercent);
  b.dontStopSingleRuns = WDialogGetCheckBox(ID_DONT_STOP);
  c.velocityIntervals = WDialogGetInteger(ID_VELOCITY_INTERVALS);
  c.maximumEnergy = WDialogGetDouble(ID_MAXIMUM_ENERGY);
  c.randomGenerator = WDialogGetMenu(ID_GENERATOR);

  // The run-control table holds the magnitude and the flag apart.
  tables::runControl[tables::RC_TARGET_ERROR_PERCENT] = std::abs(b.targetErrorPercent);
  tables::runControl[tables::RC_RUN_TIME_LIMIT] = b.runTimeLimit;
  tables::runControl[tables::RC_EXCEPT_DIFFUSION] = b.exceptDiffusion;
  tables::runControl[tables::RC_DONT_STOP_SINGLE_RUNS] = b.dontStopSingleRuns;

  WDialogSelect(PAGE_DETAILS);
  b.elasticModel = WDialogGetMenu(ID_ELASTIC);
  b.inelasticModel = WDialogGetMenu(ID_INELASTIC);
  // Both models go into one number: elastic 2 and inelastic 1 give 21, which LoadRunEditBuffer
  // splits again with / 10 and % 10.
  c.angularScatteringModel = 10 * b.elasticModel + b.inelasticModel;
  c.energySharingModel = WDialogGetMenu(ID_SHARING_MODEL);
  c.growthModel = WDialogGetMenu(ID_GROWTH);
  b.alignmentItem = WDialogGetMenu(ID_ALIGNMENT);
  // Menu items count from 1, the stored flag from 0.
  c.alignTWithB = b.alignmentItem - 1;
  c.sharingParameter = WDialogGetDouble(ID_SHARING_PARAMETER);
  c.screeningEnergy = WDialogGetDouble(ID_SCREENING);
}

//! The caption of static text `id` on the current page, in quotes.
std::string QuotedCaption(int id)
{
  return '"' + WDialogGetString(id) + '"';
}

//! A value that OK checks against its bound, with the field's name.
struct BoundCheck
{
  std::string label;
  double value;
  tables::LowerBound bound;
  // An explanation appended to the message; empty for none.
  std::string_view reason;
};

//! The checks of pages 122 and 105 in page order: the beam injection energy, the size of an
//! E/N series, the angular frequency, the gas temperature, the ionization degree and (with e-e
//! collisions) the plasma density, the mole fractions, the minimum simulated time, the particle
//! count and the relaxation time multiplier.
std::vector<BoundCheck> BoundChecks()
{
  std::vector<BoundCheck> checks;
  UsePage(PAGE_MAIN);
  // A series is checked by its first and last E/N instead of the single field.
  const bool series = WDialogGetMenu(ID_SERIES_PROGRESSION) != SERIES_SINGLE;
  // The E/N values get a lower bound only with a beam process loaded.
  if (tables::BeamProcessLoaded()) {
    constexpr std::string_view beam =
      "with a beam process loaded it is the beam injection energy (eV)";
    const std::string field_n = QuotedCaption(ID_FIELD_N_CAPTION);
    if (series) {
      checks.push_back({ QuotedCaption(ID_FIRST_CAPTION) + " of " + field_n,
                         WDialogGetDouble(ID_SERIES_FIRST),
                         tables::BEAM_ENERGY_BOUND,
                         beam });
      checks.push_back({ QuotedCaption(ID_LAST_CAPTION) + " of " + field_n,
                         WDialogGetDouble(ID_SERIES_LAST),
                         tables::BEAM_ENERGY_BOUND,
                         beam });
    } else {
      checks.push_back({ field_n, WDialogGetDouble(ID_FIELD_N), tables::BEAM_ENERGY_BOUND, beam });
    }
  }
  // The integer count is compared as a double, against a bound of the same type as the other
  // checks.
  if (series)
    checks.push_back({ QuotedCaption(ID_COUNT_CAPTION),
                       double(WDialogGetTypedInteger(ID_SERIES_COUNT)),
                       tables::SERIES_RUN_COUNT_BOUND,
                       "it is the number of runs of the E/N series" });
  checks.push_back({ QuotedCaption(ID_FREQUENCY_CAPTION),
                     WDialogGetDouble(ID_FREQUENCY),
                     *tables::ColumnBound(tables::COL_ANGULAR_FREQUENCY_N),
                     {} });
  checks.push_back({ QuotedCaption(ID_TEMPERATURE_CAPTION),
                     WDialogGetDouble(ID_TEMPERATURE),
                     *tables::ColumnBound(tables::COL_GAS_TEMPERATURE),
                     {} });
  // The degree's field holds 0 while e-e collisions are off; the density counts only with them.
  const double ionization_degree = WDialogGetDouble(ID_IONIZATION);
  checks.push_back({ QuotedCaption(ID_IONIZATION_CAPTION),
                     ionization_degree,
                     *tables::ColumnBound(tables::COL_IONIZATION_DEGREE),
                     {} });
  if (ionization_degree > 0.0)
    checks.push_back({ QuotedCaption(ID_DENSITY_CAPTION),
                       WDialogGetDouble(ID_DENSITY),
                       tables::PLASMA_DENSITY_BOUND,
                       "with e-e collisions it gives the Debye length" });
  // One check per species, each against the bound of its own mole-fraction column.
  for (int s = 1; s <= tables::speciesCount; ++s)
    checks.push_back({ QuotedCaption(ID_MIXTURE_CAPTION) + ": the fraction of " +
                         tables::species[s].speciesName.Trimmed(),
                       WGridGetCellDouble(ID_MIXTURE, 2, s),
                       *tables::ColumnBound(tables::MOLE_FRACTION_COLUMN + s),
                       {} });
  UsePage(PAGE_NUMERICS);
  checks.push_back({ QuotedCaption(ID_MINIMUM_TIME_CAPTION),
                     WDialogGetDouble(ID_MINIMUM_TIME),
                     *tables::ColumnBound(tables::COL_MINIMUM_SIMULATED_TIME),
                     "it is the minimum simulated time in relaxation times" });
  checks.push_back({ QuotedCaption(ID_PARTICLES_CAPTION),
                     double(WDialogGetTypedInteger(ID_PARTICLES)),
                     *tables::ColumnBound(tables::COL_PARTICLE_COUNT),
                     {} });
  checks.push_back({ QuotedCaption(ID_RELAXATION_CAPTION),
                     WDialogGetDouble(ID_RELAXATION_MULTIPLIER),
                     *tables::ColumnBound(tables::COL_RELAXATION_MULTIPLIER),
                     {} });
  RestorePage();
  return checks;
}

//! OK on a value that makes no meaningful run: names the first such field and its bound
//! (true); false when every value is within its bound.
bool RefusedValues()
{
  // Only the first failing check is reported; the next OK checks again from the start.
  for (const BoundCheck& c : BoundChecks()) {
    const std::string problem = BoundProblem(c.label, c.value, c.bound, c.reason);
    if (!problem.empty()) {
      WMessageBox(0, 0, 1, problem, text::ERROR_TITLE);
      return true;
    }
  }
  return false;
}

//! OK on conditions that no run can be made of: says why (true); false when they can be run.
bool RefusedConditions()
{
  UsePage(PAGE_DETAILS);
  const std::string problem =
    ScreeningProblem(WDialogGetMenu(ID_ELASTIC), WDialogGetDouble(ID_SCREENING));
  RestorePage();
  if (problem.empty())
    return false;
  WMessageBox(0, 0, 1, problem, text::ERROR_TITLE);
  return true;
}

//! Opens the window and shows the pages; returns true for OK, false for Cancel.
bool RunDialog(int index)
{
  KitSelectWindow(0);
  const int x = KitWindowInfo(InfoLeft);
  const int y = KitWindowInfo(InfoTop);
  // Reset for this opening, so no page, edited species or saved progression carries over from the
  // last one.
  opening = Opening{};
  opening.index = index;
  opening.window = WindowOpenChild(RUN_WINDOW_FLAGS, x, y, RUN_DIALOG, RUN_WINDOW_TITLE);
  KitSelectWindow(opening.window);

  LoadRunEditBuffer(runEditBuffer, index);
  WDialogLoad(RUN_DIALOG);
  // The main page is filled first: for an inserted slot it forces the progression to Single, and
  // for electrons with spatial growth it zeroes main-page fields.
  FillMainPage(index);
  FillNumericsPage();
  FillDetailsPage();

  KitEnableEvent(EventFieldChanged, 1);
  KitEnableEvent(EventTabChanged, 1);
  WDialogSelect(RUN_DIALOG);
  // The tab shown at opening becomes the remembered page; tab events replace it later.
  opening.page = WDialogGetTab(ID_PAGES);
  WDialogShow(3);
  WDialogSelect(opening.page);

  bool confirmed = false;
  for (;;) {
    int type = EventNone;
    KitEvent event;
    KitWaitEvent(type, event);
    if (type == EventTabChanged) {
      opening.page = event.value2;
      WDialogSelect(opening.page);
    } else if (type == EventFieldChanged) {
      OnFieldChanged(event.value1);
    } else if (type == EventPushButton) {
      // The value checks run first and the screening check only when they pass, so at most one
      // message appears per OK.
      if (event.value1 == ID_OK && (RefusedValues() || RefusedConditions()))
        continue; // the dialog stays open for a correction
      if (event.value1 == ID_OK || event.value1 == ID_CANCEL) {
        confirmed = event.value1 == ID_OK;
        break;
      }
      if (event.value1 == ID_DETAILS_DEFAULTS)
        OnDetailsDefaults();
      else if (event.value1 == ID_NUMERICS_DEFAULTS)
        OnNumericsDefaults();
    }
    // Everything else, close requests included, is ignored: only OK and Cancel close.
  }
  // Cancel's edits survive in the working copy only while no runs exist; otherwise the next
  // opening loads from a template run again.
  ReadPagesBack();
  // An inserted slot shows "Single" without the series list; Cancel leaves the series as it was.
  if (!confirmed && opening.index <= tables::runCount)
    tables::seriesProgression = opening.progressionBefore;
  WindowCloseChild(opening.window);
  return confirmed;
}

StopTargets TargetsOfBuffer()
{
  // The target error goes to the driver with its sign.
  return { runEditBuffer.targetErrorPercent,
           runEditBuffer.runTimeLimit,
           runEditBuffer.conditions.minimumSimulatedTime };
}

void ClearRunSelection()
{
  for (int k = 1; k <= tables::runCount; ++k)
    tables::runSelection[k] = 0;
}

void CreateAndRunNewRuns(int index)
{
  RunEditBuffer& b = runEditBuffer;
  const int progression = tables::seriesProgression;
  // The series ends at slot MAX_SERIES_SLOT: starting at index, at most MAX_SERIES_SLOT + 1 -
  // index runs fit, fewer than the series count asks for near the end.
  const int n = NewRunCount(index, progression, tables::seriesRunCount);
  const std::string problem =
    SeriesProblem(progression, n, tables::seriesFirstEN, tables::seriesLastEN);
  if (!problem.empty()) {
    WMessageBox(0, 0, 1, problem, text::WARNING_TITLE);
    return;
  }
  // A series count of 0, or an index past MAX_SERIES_SLOT, gives no runs and nothing is created.
  if (n <= 0)
    return;
  ClearRunSelection();
  // The single E/N is passed to SeriesFieldN for progressions other than the three series kinds.
  const double single = b.conditions.electricFieldN;
  for (int k = 1; k <= n; ++k) {
    // New runs fill consecutive slots from index, each flagged in runSelection after all other
    // flags were cleared.
    const int slot = index + k - 1;
    b.conditions.electricFieldN =
      SeriesFieldN(progression, k, n, tables::seriesFirstEN, tables::seriesLastEN, single);
    tables::PutRunConditions(slot, b.conditions);
    tables::runSelection[slot] = 1;
  }
  ExecuteRunBatch({ index + n - 1, n, n == 1 && b.dontStopSingleRuns == 1, 1 }, TargetsOfBuffer());
}

void CreateAndRunInsertedRun(int index)
{
  // The inserted run fills the slot already opened for it and is the only run selected.
  tables::PutRunConditions(index, runEditBuffer.conditions);
  ClearRunSelection();
  tables::runSelection[index] = 1;
  ExecuteRunBatch({ tables::runCount, 1, runEditBuffer.dontStopSingleRuns == 1, 1 },
                  TargetsOfBuffer());
}

void ResumeLastRun()
{
  ClearRunSelection();
  tables::runSelection[lastExecutedRun] = 1;
  ExecuteRunBatch({ tables::runCount, 1, true, 0 }, TargetsOfBuffer());
}

} // namespace

// ---- Logic -----------------------------------------------------------------------------------

bool SimulatingElectrons()
{
  // A particle lighter than ELECTRON_MASS_LIMIT_KG counts as an electron.
  return tables::particleMass < tables::ELECTRON_MASS_LIMIT_KG;
}

int TemplateRun(int index, int runCount)
{
  // Clamped to 1..runCount: appending at runCount + 1 copies the last run, index 3 of 5 copies run
  // 3, and with no runs it is 1.
  return std::max(std::min(index, runCount), 1);
}

void LoadRunEditBuffer(RunEditBuffer& b, int index)
{
  if (bufferLoaded == 0 || tables::runCount > 0) {
    bufferLoaded = 1;
    tables::GetRunConditions(TemplateRun(index, tables::runCount), b.conditions);
    b.elasticModel = b.conditions.angularScatteringModel / 10;
    b.inelasticModel = b.conditions.angularScatteringModel % 10;
    b.alignmentItem = b.conditions.alignTWithB + 1;
    b.targetErrorPercent = tables::runControl[tables::RC_TARGET_ERROR_PERCENT];
    b.runTimeLimit = tables::runControl[tables::RC_RUN_TIME_LIMIT];
    b.exceptDiffusion = static_cast<std::int32_t>(tables::runControl[tables::RC_EXCEPT_DIFFUSION]);
    b.dontStopSingleRuns =
      static_cast<std::int32_t>(tables::runControl[tables::RC_DONT_STOP_SINGLE_RUNS]);
  }
  // With an empty run table the mixture starts as pure species 1, whatever the previous opening
  // left.
  if (tables::runCount == 0)
    for (int s = 1; s <= tables::MAX_SPECIES; ++s)
      b.conditions.moleFraction[s] = s == 1 ? 1.0 : 0.0;
  // Electrons never start with elastic model 3: both models fall back to 1 and the screening to
  // HARTREE_EV.
  if (SimulatingElectrons() && b.elasticModel == 3) {
    b.elasticModel = 1;
    b.inelasticModel = 1;
    b.conditions.screeningEnergy = HARTREE_EV;
  }
}

double ScreeningAfterModelChange(int before, int after, double screening)
{
  if ((before == 1 || before == 2) && after == 3)
    return PARAMETER_A_DEFAULT;
  if (before == 3 && (after == 1 || after == 2))
    return HARTREE_EV;
  return screening;
}

ModelFieldsShown ModelFieldVisibility(int elasticModel, int inelasticModel, bool electrons)
{
  // Inelastic model 2 counts only for electrons.
  const bool coulomb_inelastic = electrons && inelasticModel == 2;
  ModelFieldsShown shown;
  // Elastic 2 shows the screening field with its screening caption, elastic 3 with the parameter-A
  // caption.
  shown.screening = elasticModel == 2 || elasticModel == 3 || coulomb_inelastic;
  shown.screeningCaption = elasticModel == 2 || coulomb_inelastic;
  shown.parameterA = elasticModel == 3;
  return shown;
}

Switchable SwitchQuantity(double value, int ticked, bool fromBox, double tickedValue)
{
  if (fromBox && ticked == 1)
    return { tickedValue, 1 };
  if (value == 0)
    ticked = 0;
  if (ticked == 0)
    value = 0.0;
  return { value, ticked };
}

// Hands out rest over the species in order, skipping exempt. Fractions 0.5, 0.3, 0.4 with exempt 1
// give rest -0.2, taken from species 2 (0.3 becomes 0.1), leaving species 3 unchanged and the sum
// at 1.
void BalanceMixture(double* fractions, int count, int exempt, double rest)
{
  for (int s = 1; s <= count; ++s) {
    if (s == exempt)
      continue;
    const double f = fractions[s];
    // d is rest clamped so that f + d stays within 0..1; what cannot be placed passes on to the
    // next species.
    const double d = std::max(std::min(rest, 1.0 - f), -f);
    fractions[s] = f + d;
    rest -= d;
  }
}

int ApplyMixtureEdit(double* fractions,
                     const double* read,
                     const double* shown,
                     int count,
                     int previousEdited,
                     bool sumCheck)
{
  int edited = previousEdited;
  for (int s = 1; s <= count; ++s)
    if (read[s] != shown[s]) {
      fractions[s] = read[s];
      edited = s;
    }
  // Cells that still show their value stand for the working copy's value at full precision.
  double rest = 1.0;
  for (int s = 1; s <= count; ++s)
    rest -= fractions[s];
  if (sumCheck)
    BalanceMixture(fractions, count, edited, rest);
  return edited;
}

void BalanceWholeMixture(double* fractions, int count)
{
  double rest = 1.0;
  for (int s = 1; s <= count; ++s)
    rest -= fractions[s];
  BalanceMixture(fractions, count, 0, rest);
}

int NewRunCount(int index, int progression, int seriesCount)
{
  if (progression == SERIES_SINGLE)
    return 1;
  return std::min(seriesCount, MAX_SERIES_SLOT + 1 - index);
}

double SeriesFieldN(int progression, int k, int n, double first, double last, double single)
{
  // t in single precision, as the series has always been computed.
  const double t = n == 1 ? 0.0 : double(static_cast<float>(k - 1) / static_cast<float>(n - 1));
  switch (progression) {
    case SERIES_LINEAR:
      return first + t * (last - first);
    case SERIES_QUADRATIC:
      return first + t * t * (last - first);
    case SERIES_EXPONENTIAL:
      return numerics::Exp((1.0 - t) * numerics::Log(first) + t * numerics::Log(last));
    default:
      return single;
  }
}

std::string SeriesProblem(int progression, int n, double first, double last)
{
  // Only an exponential series needs positive ends, as it takes their logarithms; n of 0 or less
  // creates no run and raises no problem.
  if (progression == SERIES_EXPONENTIAL && n > 0 && !(first > 0 && last > 0))
    return EXPONENTIAL_SERIES_TEXT;
  return {};
}

std::string BoundProblem(std::string_view label,
                         double value,
                         const tables::LowerBound& bound,
                         std::string_view reason)
{
  if (bound.Admits(value))
    return {};
  std::ostringstream text;
  // An inclusive bound of 1 gives "… must be at least 1."; an exclusive bound of 0 with a reason
  // gives "… must be above 0: reason."
  text << label << " must be " << (bound.inclusive ? "at least " : "above ") << bound.minimum;
  if (!reason.empty())
    text << ": " << reason;
  text << '.';
  return text.str();
}

std::string ScreeningProblem(int elasticModel, double screeningEnergy)
{
  if (elasticModel == 2 && !tables::CoulombScreeningUsable(screeningEnergy))
    return "Screening energy (eV) must be at least " +
           text::FormatRealTrimmed(tables::MIN_SCREENING_ENERGY_EV, "ES8.1") +
           " in magnitude with the elastic scattering \"Elastic Coulomb / Born\": with less "
           "screening its cross section is too large for finite results.";
  return {};
}

bool IsCoulombUnblockValue(int particles)
{
  return particles == tables::coulombUnblockValue;
}

// ---- Dialog and hand-over --------------------------------------------------------------------

void EditAndRunRuns(int index, int& ok)
{
  // ok stays 0 on every return that starts nothing.
  ok = 0;
  if (index < 0) {
    // The last executed run follows its slot; a run deleted or cleared away is not resumed.
    if (lastExecutedRun < 1 || lastExecutedRun > tables::runCount)
      return;
    ok = 1;
    ResumeLastRun();
    return;
  }
  // Index 0 and slots past MAX_RUNS open no dialog.
  if (index == 0 || index > tables::MAX_RUNS)
    return;
  if (!RunDialog(index))
    return;
  ok = 1;
  // An index past the last run appends one run or a series; one within the table fills the slot
  // the caller has opened.
  if (index > tables::runCount)
    CreateAndRunNewRuns(index);
  else
    CreateAndRunInsertedRun(index);
}

} // namespace zolt::app
