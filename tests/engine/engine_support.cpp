#include "engine_support.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <new>
#include <sstream>

#include "engine/chunk.h"
#include "engine/collision_grid.h"
#include "engine/majorants.h"
#include "tables/collision_tables.h"

namespace zolt::engine::test {

namespace {

EngineState testState; // zero in .bss until first written

std::string Trim(const std::string& s)
{
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return "";
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

std::string Upper(std::string s)
{
  for (char& c : s)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The species a species line names: the text before "/", and before "->" or "<->".
std::string NamedSpecies(std::string line)
{
  if (const auto slash = line.find('/'); slash != std::string::npos)
    line.erase(slash);
  if (const auto arrow = line.find("<->"); arrow != std::string::npos)
    line.erase(arrow);
  else if (const auto arrow2 = line.find("->"); arrow2 != std::string::npos)
    line.erase(arrow2);
  return Upper(Trim(line));
}

std::vector<double> Numbers(const std::string& line)
{
  std::string text = line;
  std::replace(text.begin(), text.end(), ',', ' ');
  std::replace(text.begin(), text.end(), '\t', ' ');
  std::istringstream in(text);
  std::vector<double> values;
  double x;
  while (in >> x)
    values.push_back(x);
  return values;
}

// Table completion as the collision reader does it: threshold point, zero-energy point,
// power-law continuation by factors of 1.2 up to 1e4 eV, zero cross section up to the
// threshold.
Table Complete(Table t, double threshold)
{
  if (threshold > 0.0 && t.front().first > threshold)
    t.insert(t.begin(), { threshold, 0.0 });
  if (t.front().first > 0.0)
    t.insert(t.begin(), { 0.0, t.front().second });
  const std::size_t n = t.size();
  double g = -1.0;
  if (n >= 3) {
    const auto [e1, s1] = t[n - 2];
    const auto [e2, s2] = t[n - 1];
    if (e1 > 0.0 && e1 < e2 && s2 > 0.0 && s1 > 0.0)
      g = std::log(s2 / s1) / std::log(e2 / e1);
  }
  while (t.back().first < 1e4 && t.size() < std::size_t(tables::MAX_TABLE_POINTS)) {
    const auto [e, s] = t.back();
    const double next = double(1.2f) * e;
    t.push_back({ next, s * std::pow(next / e, g) });
  }
  for (std::size_t m = 1; m < t.size(); ++m) {
    if (t[m].first > threshold)
      break;
    t[m].second = std::min(t[m].second, 0.0);
    if (m + 1 < t.size() && t[m + 1].first > threshold)
      t[m].first = threshold;
  }
  return t;
}

} // namespace

void ClearGas()
{
  tables::collisionCount = 0;
  tables::speciesCount = 0;
  tables::particleMass = tables::ELECTRON_MASS_KG;
  tables::particleCharge = -1.0;
  tables::beamCutoffEnergy = 0.0;
}

int AddSpecies(const std::string& name, int momentumFlag)
{
  const int s = ++tables::speciesCount;
  tables::SpeciesRecord& r = tables::species[s];
  r.speciesName.Assign(name);
  r.speciesMomentumFlag = momentumFlag;
  r.speciesMassRatio = 0.0;
  r.rotLevelCount = 0;
  return s;
}

int AddProcess(int kind, int species, const Table& table, double threshold, double massRatio)
{
  const int k = ++tables::collisionCount;
  tables::CollisionRecord& c = tables::collisions[k];
  c.collisionKind = kind;
  c.collisionSpecies = species;
  c.lowerLevelEnergy = 0.0;
  c.upperLevelEnergy = threshold;
  c.thresholdEnergy = threshold;
  c.massRatio = massRatio;
  c.lowerStatWeight = 1.0;
  c.upperStatWeight = 1.0;
  c.energyLossFraction = 0.0;
  c.analyticFlag = 0;
  c.analyticCoefficients[0] = c.analyticCoefficients[1] = c.analyticCoefficients[2] = 0.0;
  c.tablePointCount = int(table.size());
  for (std::size_t j = 0; j < table.size(); ++j) {
    c.tableEnergy[j + 1] = table[j].first;
    c.tableCrossSection[j + 1] = table[j].second;
  }
  c.tableMaxEnergy = table.empty() ? -1.0 : table.back().first;
  return k;
}

run::RunConditions PlainConditions()
{
  run::RunConditions c{};
  c.electricFieldN = 100.0;
  c.gasTemperature = 300.0;
  c.screeningEnergy = 0.0;
  c.angularScatteringModel = 11;
  c.energySharingModel = 1;
  c.growthModel = 3;
  c.particleCount = 400;
  c.relaxationMultiplier = 1.0;
  c.minimumSimulatedTime = 10.0;
  c.maximumEnergy = 100.0;
  c.velocityIntervals = 200;
  c.randomGenerator = 13;
  c.moleFraction[1] = 1.0;
  return c;
}

EngineState& FreshState()
{
  static bool used = false;
  if (used) {
    testState.~EngineState();
    new (&testState) EngineState();
  }
  used = true;
  return testState;
}

void SetUpRun(EngineState& s, const run::RunConditions& c)
{
  LoadedGas gas = SharedGas();
  if (s.particleStore.empty())
    s.particleStore.assign(std::size_t(STORE_ENTRIES) * STORE_WORDS, 0.0);
  s.conditions = c;
  DecodeRunConditions(gas, c, s.flags);
  SetUpCollisionTables(s, gas);
  CopyProcessData(s, gas);
  BuildMajorants(s, gas);
  SetInitialTimeConstants(s);
}

int LoadSpeciesBlocks(const std::string& path, const std::string& species, int speciesSlot)
{
  std::ifstream in(path);
  if (!in)
    return -1;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }

  struct Kind
  {
    const char* keyword;
    int kind;
    int parameterLines;
  };
  const Kind kinds[] = {
    { "ELASTIC", tables::KIND_ELASTIC, 1 },       { "MOMENTUM", tables::KIND_ELASTIC, 1 },
    { "EFFECTIVE", tables::KIND_ELASTIC, 1 },     { "EXCITATION", tables::KIND_EXCITATION, 1 },
    { "IONIZATION", tables::KIND_IONIZATION, 1 }, { "ATTACHMENT", tables::KIND_ATTACHMENT, 0 },
    { "ROTATION", tables::KIND_ROTATION, 2 },
  };
  const std::string wanted = Upper(Trim(species));
  std::vector<std::pair<double, double>> levels; // (energy, weight) of ROTATION blocks
  int loaded = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const Kind* kind = nullptr;
    for (const Kind& k : kinds)
      if (lines[i].rfind(k.keyword, 0) == 0)
        kind = &k;
    if (kind == nullptr || NamedSpecies(lines[i + 1]) != wanted)
      continue;
    const std::string keyword = kind->keyword;
    std::size_t at = i + 2;
    std::vector<std::vector<double>> parameters;
    for (int p = 0; p < kind->parameterLines && at < lines.size(); ++p)
      parameters.push_back(Numbers(lines[at++]));
    while (at < lines.size() && lines[at].find("-----") == std::string::npos)
      ++at;
    Table table;
    for (++at; at < lines.size() && lines[at].find("-----") == std::string::npos; ++at) {
      const std::vector<double> v = Numbers(lines[at]);
      if (v.size() >= 2)
        table.push_back({ v[0], v[1] });
    }
    i = at;
    if (table.size() < 2)
      continue;

    double threshold = 0.0, massRatio = 0.0, lower = 0.0, upper = 0.0;
    double lowerWeight = 1.0, upperWeight = 1.0;
    if (kind->kind == tables::KIND_ELASTIC && !parameters[0].empty())
      massRatio = parameters[0][0];
    if ((kind->kind == tables::KIND_EXCITATION || kind->kind == tables::KIND_IONIZATION) &&
        !parameters[0].empty()) {
      upper = threshold = parameters[0][0];
      if (kind->kind == tables::KIND_EXCITATION && parameters[0].size() >= 2)
        upperWeight = parameters[0][1];
    }
    if (kind->kind == tables::KIND_ROTATION && parameters[0].size() >= 2 &&
        parameters[1].size() >= 2) {
      lower = parameters[0][0];
      lowerWeight = parameters[0][1];
      upper = parameters[1][0];
      upperWeight = parameters[1][1];
      threshold = upper - lower;
      levels.push_back({ lower, lowerWeight });
      levels.push_back({ upper, upperWeight });
    }
    const double lastEnergy = table.back().first;
    const int k =
      AddProcess(kind->kind, speciesSlot, Complete(table, threshold), threshold, massRatio);
    tables::CollisionRecord& c = tables::collisions[k];
    c.lowerLevelEnergy = lower;
    c.upperLevelEnergy = upper;
    c.lowerStatWeight = lowerWeight;
    c.upperStatWeight = upperWeight;
    c.tableMaxEnergy = lastEnergy;
    if (keyword == "MOMENTUM" || keyword == "EFFECTIVE")
      tables::species[speciesSlot].speciesMomentumFlag = 1;
    ++loaded;
  }

  if (!levels.empty()) {
    std::sort(levels.begin(), levels.end());
    tables::SpeciesRecord& r = tables::species[speciesSlot];
    int count = 0;
    for (const auto& [energy, weight] : levels) {
      if (count > 0 && energy - r.RotationalLevels[count].levelEnergy < 1e-12) {
        r.RotationalLevels[count].levelWeight =
          std::max(r.RotationalLevels[count].levelWeight, weight);
        continue;
      }
      ++count;
      r.RotationalLevels[count] = { energy, weight };
    }
    r.rotLevelCount = count;
  }
  return loaded;
}

} // namespace zolt::engine::test
