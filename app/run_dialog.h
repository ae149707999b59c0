//! \file The run dialog: the "Run data" window with its three pages, the working copy of one
//! run that it edits, and the creation of single, series and inserted runs, handed to the run
//! driver (EditAndRunRuns).
#ifndef ZOLT_APP_RUN_DIALOG_H
#define ZOLT_APP_RUN_DIALOG_H

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/condition_bounds.h"
#include "tables/run_tables.h"

namespace zolt::app {

// ---- Identifiers -------------------------------------------------------------------------

constexpr int RUN_DIALOG = 118;       //!< content of the "Run data" window
constexpr int PAGE_MAIN = 122;        //!< "Physics main"
constexpr int PAGE_DETAILS = 106;     //!< "Physics details"
constexpr int PAGE_NUMERICS = 105;    //!< "Numerics"
constexpr int MIXTURE_COLUMNS = 123;  //!< column template of the mixture grid
constexpr int RUN_WINDOW_FLAGS = 519; //!< system menu, minimise and maximise box, on top
constexpr int MAX_SERIES_SLOT = 1000; //!< a series ends at this slot at the latest

//! Controls of dialog 118 and its pages. Ids 1022 and 1113 name different controls on
//! different pages (ID_GROWTH and ID_FIRST_CAPTION, ID_RELAXATION_CAPTION).
enum RunDialogControl : int
{
  ID_OK = 1,
  ID_CANCEL = 2,
  ID_PAGES = 1002,
  // Page 122.
  ID_FIELD_N_CAPTION = 1112,
  ID_FIELD_N = 1010,
  ID_FIRST_CAPTION = 1113,
  ID_SERIES_FIRST = 1067,
  ID_SERIES_PROGRESSION = 1065,
  ID_LAST_CAPTION = 1025,
  ID_SERIES_LAST = 1069,
  ID_COUNT_CAPTION = 1027,
  ID_SERIES_COUNT = 1064,
  ID_FREQUENCY_CAPTION = 1106,
  ID_FREQUENCY = 1014,
  ID_AC_FIELD = 1103,
  ID_MAGNETIC_CAPTION = 1051,
  ID_MAGNETIC = 1078,
  ID_MAGNETIC_FIELD = 1099,
  ID_ANGLE_CAPTION = 1048,
  ID_ANGLE = 1151,
  ID_TEMPERATURE_CAPTION = 1058,
  ID_TEMPERATURE = 1011,
  ID_GAS_TEMPERATURE = 1080,
  ID_IONIZATION_CAPTION = 1033,
  ID_IONIZATION = 1012,
  ID_SUPERELASTICS = 1098,
  ID_DENSITY_CAPTION = 1032,
  ID_DENSITY = 1013,
  ID_EE_COLLISIONS = 1104,
  ID_MIXTURE_CAPTION = 1105,
  ID_MIXTURE = 1042,
  ID_SUM_ONE = 1026,
  // Page 106.
  ID_GROWTH_CAPTION = 1143,
  ID_GROWTH = 1022,
  ID_SHARING_CAPTION = 1144,
  ID_SHARING_MODEL = 1070,
  ID_ELASTIC_CAPTION = 1019,
  ID_ELASTIC = 1118,
  ID_INELASTIC_CAPTION = 1145,
  ID_INELASTIC = 1116,
  ID_SHARING_PARAMETER_CAPTION = 1121,
  ID_SHARING_PARAMETER = 1120,
  ID_SCREENING_CAPTION = 1122,
  ID_PARAMETER_A_CAPTION = 1142,
  ID_SCREENING = 1119,
  ID_ALIGNMENT_CAPTION = 1153,
  ID_ALIGNMENT = 1152,
  ID_DETAILS_DEFAULTS = 1096,
  // Page 105.
  ID_TARGET_ERROR = 1126,
  ID_EXCEPT_DIFFUSION = 1125,
  ID_MINIMUM_TIME = 1049,
  ID_RUN_TIME_LIMIT = 1127,
  ID_DONT_STOP = 1131,
  ID_PARTICLES_CAPTION = 1044,
  ID_PARTICLES = 1035,
  ID_NUMERICS_DEFAULTS = 1043,
  ID_RELAXATION_CAPTION = 1113,
  ID_RELAXATION_MULTIPLIER = 1050,
  ID_MAXIMUM_ENERGY = 1114,
  ID_VELOCITY_INTERVALS = 1037,
  ID_GENERATOR = 1148,
};

//! Series progressions (items of list 1065).
enum SeriesProgression : int
{
  SERIES_SINGLE = 1,
  SERIES_LINEAR = 2,
  SERIES_QUADRATIC = 3,
  SERIES_EXPONENTIAL = 4,
};

constexpr double HARTREE_EV =
  27.211386245988;                          //!< [eV] screening energy of "Elastic Coulomb / Born"
constexpr double PARAMETER_A_DEFAULT = 0.9; //!< "Parameter A" of "Diffusive backward / forward"
constexpr double AC_FIELD_TICKED = 1e-12;   //!< [m3 rad/s] angular frequency/N when ticked
constexpr double MAGNETIC_FIELD_TICKED = 100.0;  //!< [Hx]
constexpr double GAS_TEMPERATURE_TICKED = 300.0; //!< [K]
constexpr double IONIZATION_TICKED = 0.0001;
constexpr const char* UNBLOCK_LINE = "Unblock Coulomb collisions";

// ---- Types -------------------------------------------------------------------------------

//! The dialog's working copy of one run, kept between openings.
struct RunEditBuffer
{
  tables::RunConditions conditions{}; //!< angularScatteringModel and alignTWithB are set at closing
  std::int32_t elasticModel = 0;   //!< angularScatteringModel div 10
  std::int32_t inelasticModel = 0; //!< angularScatteringModel mod 10
  std::int32_t alignmentItem = 0;  //!< alignTWithB + 1
  double targetErrorPercent = 0;   //!< [%] negative when "Except diffusion" is unticked
  double runTimeLimit = 0;         //!< [s]
  std::int32_t exceptDiffusion = 0;
  std::int32_t dontStopSingleRuns = 0;
};

//! What OK hands to the run driver.
struct RunBatch
{
  int scanLimit = 0; //!< highest slot whose selection flag is examined
  int runs = 0;      //!< n, the runs the batch is meant to hold
  bool hold = false; //!< runs stop only by "Stop"
  int firstMode = 1; //!< 1 new run, 0 continue the engine's ensemble
};

//! Which of the page-106 model fields show.
struct ModelFieldsShown
{
  bool screening = false;        //!< field 1119
  bool screeningCaption = false; //!< 1122 "Screening energy (eV)"
  bool parameterA = false;       //!< 1142 "Parameter A"
};

// ---- Shared state ------------------------------------------------------------------------

extern RunEditBuffer runEditBuffer; //!< the dialog's working copy
extern std::int32_t bufferLoaded;   //!< 1 once the working copy was loaded from a run
extern std::int32_t coulombBlock;   //!< 1 until the hidden mode unblocks e-e collisions

// ---- Functions: logic --------------------------------------------------------------------

//! True for electrons (a particle mass below the electron limit), false for ions.
bool SimulatingElectrons();

//! The run whose conditions the dialog shows: min(index, runCount), at least 1.
int TemplateRun(int index, int runCount);
//! Loads the working copy as an opening for `index` does (from the template run and
//! runControl when the buffer was never loaded or runs exist); with no runs the mixture
//! becomes (1, 0, ..., 0). For electrons an elastic model 3 becomes isotropic scattering.
void LoadRunEditBuffer(RunEditBuffer& b, int index);

//! Screening energy after the elastic model changes from `before` to `after` (0.9 on the
//! way to model 3, 27.211386245988 on the way back from it, else unchanged).
double ScreeningAfterModelChange(int before, int after, double screening);
//! The page-106 visibility rules.
ModelFieldsShown ModelFieldVisibility(int elasticModel, int inelasticModel, bool electrons);

//! The check box and field of a switchable quantity ("AC field", "Magnetic field", "Gas
//! temperature", "e-e collisions") after an event: `fromBox` when the box sent it.
struct Switchable
{
  double value;
  int ticked;
};
Switchable SwitchQuantity(double value, int ticked, bool fromBox, double tickedValue);

//! Mixture balancing: the species s from `first` on (in index order, `exempt` skipped) take
//! up `rest` as far as each stays within 0 and 1. fractions[s] for s = 1..count.
void BalanceMixture(double* fractions, int count, int exempt, double rest);
//! The grid handler: `read` are the values of column 2 (read[s], s = 1..count), `shown` the
//! values the cells showed for the working copy. Stores the changed values, balances when
//! `sumCheck` and returns the edited species (`previousEdited` when none changed).
int ApplyMixtureEdit(double* fractions,
                     const double* read,
                     const double* shown,
                     int count,
                     int previousEdited,
                     bool sumCheck);
//! Ticking "Sum = 1": the whole mixture balanced, no species exempt.
void BalanceWholeMixture(double* fractions, int count);

//! Runs a new batch at `index` creates: min(seriesCount, 1001 - index), 1 for "Single".
int NewRunCount(int index, int progression, int seriesCount);
//! E/N of run k (1..n) of a series; `single` for "Single".
double SeriesFieldN(int progression, int k, int n, double first, double last, double single);
//! Why a series cannot be created (empty when it can): an exponential series needs a first
//! and last E/N above 0.
std::string SeriesProblem(int progression, int n, double first, double last);

//! Why OK refuses `value` in the field named `label` (empty when it does not): a value below
//! `bound` makes no meaningful run. `reason` (may be empty) says what the field means.
std::string BoundProblem(std::string_view label,
                         double value,
                         const tables::LowerBound& bound,
                         std::string_view reason = {});
//! True when a beam process is loaded: E/N is then the beam injection energy [eV].
bool BeamProcessLoaded();

//! Why OK cannot make a run of the page-106 models (empty when it can): screened-Coulomb
//! elastic scattering ("Elastic Coulomb / Born") needs a screening energy of at least
//! tables::MIN_SCREENING_ENERGY_EV in magnitude.
std::string ScreeningProblem(int elasticModel, double screeningEnergy);

//! True when `particles` is the access value of the hidden mode.
bool IsCoulombUnblockValue(int particles);

// ---- Functions: dialog and hand-over -----------------------------------------------------

//! "New run" (index runCount + 1), "Insert run" (the inserted slot) or "Resume last" (-1): the
//! run dialog, the creation of the runs and their execution. ok = 1 when the dialog was
//! confirmed (or a run resumed), 0 when it was cancelled or nothing was opened.
void EditAndRunRuns(int index, int& ok);

} // namespace zolt::app

#endif
