// zolt-bench: runs the engine headless on a cross-section file and prints the results and the
// cost per gas event. A measuring tool for developers, not part of the program.
//
//   zolt-bench --file F --species A,B [--fractions 0.8,0.2] [--en 100] [--chunks 10] ...
//
// Every run condition has an option (named below); omitted ones take the settings' defaults.
// With --save FILE the run is then saved as run 1 of the run list, selected with all its
// processes, through the program's output file writer in layout --layout (1 to 4, default 1)
// with every section and the statistical errors: a check and a timing of the writer on real
// results. With --stop-after SECONDS the stop is requested after that many seconds, as the
// window's "Stop" requests it; the run then ends with the results so far.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZOLT_BENCH_START_PROFILE() CALLGRIND_START_INSTRUMENTATION
#else
#define ZOLT_BENCH_START_PROFILE() ((void)0)
#endif

#include "collisions/species_list.h"
#include "engine/chunk.h"
#include "engine/chunk_stop.h"
#include "engine/engine_state.h"
#include "engine/random_generators.h"
#include "output/file/file_size_signal.h"
#include "output/file/output_file.h"
#include "tables/collision_tables.h"
#include "tables/condition_bounds.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

using namespace zolt;

namespace {

std::vector<std::string> SplitList(const std::string& s)
{
  std::vector<std::string> items;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');)
    items.push_back(item);
  return items;
}

[[noreturn]] void Usage(const char* message)
{
  std::fprintf(stderr,
               "zolt-bench: %s\n"
               "usage: zolt-bench --file F --species A[,B...] [--fractions f1,f2...]\n"
               "  [--en Td] [--omega m3rad/s] [--bn Hx] [--angle deg] [--temp K] [--texc K]\n"
               "  [--ionization-degree x] [--electron-density m-3] [--screening eV]\n"
               "  [--sharing eV] [--scattering 11] [--sharing-model 1] [--growth 1]\n"
               "  [--particles 400] [--relaxation 1] [--min-time 20] [--max-energy eV]\n"
               "  [--intervals 200] [--generator 4] [--align 0] [--seed N] [--chunks N]\n"
               "  [--work 1] (work factor of every chunk: about 1e6 x work gas events)\n"
               "  [--stop-after SECONDS] (the stop of the window's \"Stop\", requested then)\n"
               "  [--save FILE [--layout 1..4]]\n"
               "  [--digits 6] (significant digits of the results; 17 shows every bit, and\n"
               "   then also the inverse rates, the energy losses and digests of the EDF and\n"
               "   VDF tables)\n",
               message);
  std::exit(2);
}

constexpr int GENERATOR_CHOICES = 14;   //!< --generator takes 1 to 14
constexpr long long SEED_FACTOR = 7919; //!< the seed of the second word is seed x 7919
constexpr long long MAX_SEED_MAGNITUDE = LLONG_MAX / SEED_FACTOR;

//! The whole of `text` as an integer; false when it is none or out of range.
bool ParseInteger(const std::string& text, long long& value)
{
  const char* begin = text.data() + (text.size() > 1 && text[0] == '+' && text[1] != '-' ? 1 : 0);
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(begin, end, value);
  return error == std::errc() && stop == end;
}

constexpr double MAX_STOP_AFTER_SECONDS = 1e9; //!< about 32 years, well within the clock

//! Run conditions that the run dialog refuses, by the option that gives them.
constexpr struct
{
  const char* option;
  int column;
  bool integer; //!< read as a whole number, as the run reads it
} BOUNDED_CONDITIONS[] = {
  { "omega", tables::COL_ANGULAR_FREQUENCY_N, false },
  { "temp", tables::COL_GAS_TEMPERATURE, false },
  { "texc", tables::COL_EXCITATION_TEMPERATURE, false },
  { "particles", tables::COL_PARTICLE_COUNT, true },
  { "relaxation", tables::COL_RELAXATION_MULTIPLIER, false },
  { "min-time", tables::COL_MINIMUM_SIMULATED_TIME, false },
  { "ionization-degree", tables::COL_IONIZATION_DEGREE, false },
};

//! "must be at least 0" or "must be above 0", as the run dialog says it.
std::string BoundText(const tables::LowerBound& bound)
{
  std::ostringstream text;
  text << (bound.inclusive ? "must be at least " : "must be above ") << bound.minimum;
  return text.str();
}

//! Refuses, before anything runs, what would otherwise run as something else than asked: a file
//! name the settings would cut (it would name another file), a seed whose second word would
//! overflow, and a generator that does not exist; and what would run a meaningless run that
//! could show as good: no chunk, a condition or mole fraction that the run dialog refuses, and a
//! stop time that is not a number of seconds the clock can count.
void CheckOptions(std::map<std::string, std::string>& options)
{
  for (const char* name : { "file", "save" })
    if (options.count(name) && !tables::FileNameFits(options[name]))
      Usage(("--" + std::string(name) + ": the file name is longer than " +
             std::to_string(tables::PATH_LENGTH) + " bytes, the most a file name can hold")
              .c_str());
  long long value = 0;
  if (options.count("seed") && (!ParseInteger(options["seed"], value) ||
                                value < -MAX_SEED_MAGNITUDE || value > MAX_SEED_MAGNITUDE))
    Usage(("--seed is a whole number from -" + std::to_string(MAX_SEED_MAGNITUDE) + " to " +
           std::to_string(MAX_SEED_MAGNITUDE))
            .c_str());
  if (options.count("generator") &&
      (!ParseInteger(options["generator"], value) || value < 1 || value > GENERATOR_CHOICES))
    Usage(("--generator is 1 to " + std::to_string(GENERATOR_CHOICES)).c_str());
  if (options.count("chunks") && std::atoi(options["chunks"].c_str()) < 1)
    Usage("--chunks must be at least 1");
  for (const auto& c : BOUNDED_CONDITIONS) {
    if (!options.count(c.option))
      continue;
    const char* text = options[c.option].c_str();
    const double value = c.integer ? double(std::atoi(text)) : std::atof(text);
    const tables::LowerBound bound = *tables::ColumnBound(c.column);
    if (!bound.Admits(value))
      Usage(("--" + std::string(c.option) + " " + BoundText(bound)).c_str());
  }
  // With e-e collisions (a degree above 0) the density must be one the run dialog takes.
  if (options.count("ionization-degree") && options.count("electron-density") &&
      !tables::PlasmaDensityUsable(std::atof(options["ionization-degree"].c_str()),
                                   std::atof(options["electron-density"].c_str())))
    Usage(("--electron-density " + BoundText(tables::PLASMA_DENSITY_BOUND) +
           " with an --ionization-degree above 0")
            .c_str());
  const tables::LowerBound fractionBound = *tables::ColumnBound(tables::MOLE_FRACTION_COLUMN + 1);
  for (const std::string& fraction :
       SplitList(options.count("fractions") ? options["fractions"] : ""))
    if (!fractionBound.Admits(std::atof(fraction.c_str())))
      Usage(("--fractions: every mole fraction " + BoundText(fractionBound)).c_str());
  if (options.count("stop-after")) {
    const std::string& text = options["stop-after"];
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds >= 0.0 && seconds <= MAX_STOP_AFTER_SECONDS))
      Usage("--stop-after is a number of seconds from 0 to 1e9");
  }
}

//! Saves run 1 with every section (failed or not) into `fileName` in layout `layout`.
void SaveRun(const std::string& fileName, int layout)
{
  tables::FormatRunListLine(1);
  tables::runSelection[1] = 1;
  for (int p = 1; p <= tables::collisionCount; ++p)
    tables::collisions[p].collisionSelected = 1;
  tables::InitParameterLabels();
  tables::outputFileName.Assign(fileName);
  tables::outputFormat = layout;
  tables::saveConditions = tables::saveTransport = tables::saveRates = 1;
  tables::saveDistributions = tables::saveErrors = tables::saveSelectedOnly = 1;
  tables::runControl[tables::RC_INCLUDE_FAILED_RUNS] = 1;
  output::inverseRatesWanted = 1;
  const auto start = std::chrono::steady_clock::now();
  std::string reason;
  const bool saved = output::WriteOutputFile(&reason);
  const double seconds =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!saved) {
    std::fprintf(stderr, "zolt-bench: cannot save %s: %s\n", fileName.c_str(), reason.c_str());
    std::exit(1);
  }
  std::printf("save_seconds = %.3f\n", seconds);
}

//! FNV-1a digest of the bits of `count` doubles: a change of any bit changes it (but for a
//! chance of 2^-64).
std::uint64_t DigestOfBits(const double* values, std::size_t count)
{
  std::uint64_t h = 14695981039346656037ULL;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    for (int b = 0; b < 8; ++b) {
      h ^= (bits >> (8 * b)) & 0xFF;
      h *= 1099511628211ULL;
    }
  }
  return h;
}

//! What --digits 17 adds to the results: the inverse rate coefficients, the energy-loss
//! coefficients, and one digest for each of run 1's EDF and VDF tables.
void PrintFullResults()
{
  for (int p = 1; p <= tables::collisionCount; ++p)
    std::printf("inverse C%d = %.17g %.17g\n",
                p,
                tables::inverseRates[1][p][1],
                tables::inverseRates[1][p][2]);
  for (int s = 1; s <= tables::speciesCount; ++s)
    std::printf("energy loss %s = %.17g %.17g\n",
                tables::species[s].speciesName.Trimmed().c_str(),
                tables::energyLoss[1][s][1],
                tables::energyLoss[1][s][2]);
  const auto& edf = tables::edfTable[1];
  const auto& vdf = tables::vdfTable[1];
  std::printf(
    "edf_digest = %016llx\n",
    static_cast<unsigned long long>(DigestOfBits(&edf[0][0], sizeof edf / sizeof(double))));
  std::printf(
    "vdf_digest = %016llx\n",
    static_cast<unsigned long long>(DigestOfBits(&vdf[0][0], sizeof vdf / sizeof(double))));
}

//! A thread that requests the chunk stop `seconds` after its start, unless the run has ended
//! before (its destructor then ends it at once).
std::jthread StopAfter(double seconds)
{
  return std::jthread([seconds](std::stop_token ended) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait_for(lock, ended, std::chrono::duration<double>(seconds), [] { return false; });
    if (!ended.stop_requested())
      engine::RequestChunkStop();
  });
}

} // namespace

int main(int argc, char** argv)
{
  output::IgnoreFileSizeSignal();
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) != 0 || i + 1 >= argc)
      Usage("options come as --name value");
    options[argv[i] + 2] = argv[i + 1];
    ++i;
  }
  if (!options.count("file") || !options.count("species"))
    Usage("--file and --species are required");
  CheckOptions(options);

  tables::SetDefaultSettings();
  tables::crossSectionFileName.Assign(options["file"]);
  collisions::SpeciesList& list = collisions::speciesList;
  collisions::ScanSpeciesList(list);
  const std::vector<std::string> wanted = SplitList(options["species"]);
  for (const std::string& name : wanted) {
    bool found = false;
    for (int k = 1; k <= list.listCount; ++k)
      if (list.listName[k].Trimmed() == name) {
        list.listSelection[k] = 1;
        found = true;
      }
    if (!found)
      Usage(("species not in file: " + name).c_str());
  }
  const collisions::LoadOutcome outcome = collisions::LoadSelectedSpecies(list);
  for (const auto& m : outcome.messages)
    std::fprintf(stderr, "%s: %s\n", m.title.c_str(), m.Shown().c_str());
  if (tables::speciesCount != int(wanted.size()))
    Usage("the species did not load");

  tables::RunConditions c{};
  tables::GetRunConditions(1, c);
  auto number = [&](const char* name, double fallback) {
    return options.count(name) ? std::atof(options[name].c_str()) : fallback;
  };
  auto integer = [&](const char* name, int fallback) {
    return options.count(name) ? std::atoi(options[name].c_str()) : fallback;
  };
  c.electricFieldN = number("en", c.electricFieldN);
  c.angularFrequencyN = number("omega", c.angularFrequencyN);
  c.magneticFieldN = number("bn", c.magneticFieldN);
  c.fieldAngle = number("angle", c.fieldAngle);
  c.gasTemperature = number("temp", c.gasTemperature);
  c.excitationTemperature = number("texc", c.excitationTemperature);
  c.ionizationDegree = number("ionization-degree", c.ionizationDegree);
  c.electronDensity = number("electron-density", c.electronDensity);
  c.screeningEnergy = number("screening", c.screeningEnergy);
  c.sharingParameter = number("sharing", c.sharingParameter);
  c.angularScatteringModel = integer("scattering", c.angularScatteringModel);
  c.energySharingModel = integer("sharing-model", c.energySharingModel);
  c.growthModel = integer("growth", c.growthModel);
  c.particleCount = integer("particles", c.particleCount);
  c.relaxationMultiplier = number("relaxation", c.relaxationMultiplier);
  c.minimumSimulatedTime = number("min-time", c.minimumSimulatedTime);
  c.maximumEnergy = number("max-energy", c.maximumEnergy);
  c.velocityIntervals = integer("intervals", c.velocityIntervals);
  c.randomGenerator = integer("generator", c.randomGenerator);
  c.alignTWithB = integer("align", c.alignTWithB);
  const std::vector<std::string> fractions = SplitList(options["fractions"]);
  for (int s = 1; s <= tables::speciesCount; ++s)
    c.moleFraction[s] =
      s <= int(fractions.size()) ? std::atof(fractions[s - 1].c_str()) : (s == 1 ? 1.0 : 0.0);
  tables::runCount = 1;
  tables::PutRunConditions(1, c);
  tables::InitResultLabels();

  long long seed = 12345;
  if (options.count("seed"))
    ParseInteger(options["seed"], seed);
  engine::SeedStandardUniform(engine::programRandom,
                              std::int32_t(1 + seed % 2147483561),
                              std::int32_t(1 + (seed * SEED_FACTOR) % 2147483397));
  const int chunks = integer("chunks", 10);
  const double workFactor = number("work", 1.0);

  // Every chunk is timed: the longest one shows the slowest stretch of the run; the chunks after
  // the first (which also sets the run up) give the steady cost per event.
  std::jthread stopper;
  if (options.count("stop-after"))
    stopper = StopAfter(number("stop-after", 0.0));
  std::int32_t status = 0;
  int chunksRun = 0;
  double seconds = 0.0;
  double longestChunk = 0.0;
  double laterSeconds = 0.0;
  long long firstChunkEvents = 0;
  // Under callgrind --instr-atstart=no (bench/profile.sh) the profile covers the chunks after
  // the first, or the only one; outside valgrind this does nothing.
  if (chunks == 1)
    ZOLT_BENCH_START_PROFILE();
  for (int k = 0; k < chunks; ++k) {
    const auto start = std::chrono::steady_clock::now();
    engine::SimulateRunChunk(
      1, workFactor, k == 0 ? engine::MODE_NEW_RUN : engine::MODE_CONTINUE, status);
    const double chunkSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds += chunkSeconds;
    longestChunk = std::max(longestChunk, chunkSeconds);
    if (k == 0) {
      firstChunkEvents = static_cast<long long>(engine::engineState.step.gasEventCount);
      if (chunks > 1)
        ZOLT_BENCH_START_PROFILE();
    } else {
      laterSeconds += chunkSeconds;
    }
    ++chunksRun;
    if (engine::ChunkStopRequested())
      break;
  }
  stopper = {};

  // Results with 6 and errors with 3 significant digits, or both with --digits.
  const int digits = integer("digits", 0);
  const int valueDigits = digits > 0 ? digits : 6;
  const int errorDigits = digits > 0 ? digits : 3;
  for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q) {
    if (tables::resultLabels[q].IsBlank())
      continue;
    std::printf("%s = %.*g %.*g\n",
                tables::resultLabels[q].Trimmed().c_str(),
                valueDigits,
                tables::resultTable[1][q],
                errorDigits,
                tables::resultTable[1][q + tables::ERROR_OFFSET]);
  }
  for (int p = 1; p <= tables::collisionCount; ++p)
    std::printf("%s = %.*g %.*g\n",
                tables::collisions[p].collisionLabel.Trimmed().c_str(),
                valueDigits,
                tables::rateCoefficients[1][p][1],
                errorDigits,
                tables::rateCoefficients[1][p][2]);
  if (digits >= 17)
    PrintFullResults();
  const auto events = engine::engineState.step.gasEventCount;
  if (engine::ChunkStopRequested())
    std::printf("stopped_after_chunks = %d\n", chunksRun);
  std::printf("status = %d\n", int(tables::resultTable[1][tables::RQ_STATUS]));
  std::printf("gas_events = %lld\n", static_cast<long long>(events));
  if (engine::engineState.majorantExceededEvents > 0)
    std::printf("events_above_majorant = %lld (up to %.3g x the majorant)\n",
                static_cast<long long>(engine::engineState.majorantExceededEvents),
                engine::engineState.largestMajorantExcess);
  std::printf("seconds = %.3f\n", seconds);
  std::printf("ns_per_event = %.2f\n", events > 0 ? seconds * 1e9 / double(events) : 0.0);
  const long long laterEvents = static_cast<long long>(events) - firstChunkEvents;
  std::printf("chunk_ms_mean = %.1f\n", chunksRun > 0 ? seconds * 1e3 / chunksRun : 0.0);
  std::printf("chunk_ms_max = %.1f\n", longestChunk * 1e3);
  std::printf("events_per_chunk = %.0f\n", chunksRun > 0 ? double(events) / chunksRun : 0.0);
  std::printf("steady_gas_events = %lld\n", laterEvents);
  std::printf("steady_ns_per_event = %.2f\n",
              laterEvents > 0 ? laterSeconds * 1e9 / double(laterEvents) : 0.0);

  if (options.count("save")) {
    const int layout = integer("layout", output::FORMAT_RUN_BY_RUN);
    if (layout < output::FORMAT_RUN_BY_RUN || layout > output::FORMAT_TABLES_VS_ENERGY)
      Usage("--layout is 1 to 4");
    SaveRun(options["save"], layout);
  }
  return 0;
}
