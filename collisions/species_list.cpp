/*
 * Builds the dialog's species list from a quick scan of the cross-section file, then loads the
 * chosen species. ScanSpeciesList reads each keyword line and the species line after it, counts
 * process blocks per name and takes ion mass and charge from mass blocks, then filters the entries
 * and writes their texts. RefillSpeciesList adds the default selection. BeginReadCollisions
 * returns the file name at opening, which FinishReadCollisions compares before LoadSelectedSpecies
 * hands each selected name to LoadSpeciesCollisions and rolls back a failed one. Entries use
 * indices 1..listCount of the shared speciesList.
 */
#include "collisions/species_list.h"

#include <algorithm>
#include <cmath>

#include "collisions/collision_labels.h"
#include "collisions/cross_section_reader.h"
#include "collisions/file_syntax.h"
#include "collisions/record_file.h"
#include "tables/run_tables.h"
#include "tables/settings.h"
#include "text/message_titles.h"

namespace zolt::collisions {

SpeciesList speciesList;

namespace {

using namespace zolt::tables;

// Absolute tolerance, in elementary charges, between a listed charge and the loaded particle's
// charge.
constexpr double CHARGE_TOLERANCE = 1e-6;

// An entry without blocks: no processes, an electron's mass and charge.
void ClearEntry(SpeciesList& list, int i)
{
  list.listProcessCount[i] = 0;
  list.listIonMass[i] = ELECTRON_MASS_AMU;
  list.listCharge[i] = -1.0;
  list.listNameTooLong[i] = 0;
}

// Index of `name` (as the list holds it: cut to a species name) in the list, appended with no
// blocks when new; 0 when the list is full. A name that had to be cut is marked.
int FindOrAppend(SpeciesList& list, std::string_view name)
{
  // Only the first LABEL_LENGTH characters are kept and compared, so names that agree up to that
  // length share one entry. The too-long mark is ORed in, so it stays once any spelling of the
  // name was cut.
  const std::string listed(StripBlanks(name.substr(0, LABEL_LENGTH)));
  const bool too_long = name.size() > static_cast<std::size_t>(LABEL_LENGTH);
  for (int i = 1; i <= list.listCount; ++i) {
    if (list.listName[i].Trimmed() == listed) {
      list.listNameTooLong[i] |= too_long ? 1 : 0;
      return i;
    }
  }
  if (list.listCount >= MAX_LISTED_NAMES)
    return 0;
  const int i = ++list.listCount;
  list.listName[i].Assign(listed);
  ClearEntry(list, i);
  list.listNameTooLong[i] = too_long ? 1 : 0;
  return i;
}

void EmptyList(SpeciesList& list)
{
  list.listCount = 0;
  list.massesBlockFound = 0;
  for (int i = 1; i <= SPECIES_LIST_CAPACITY; ++i)
    ClearEntry(list, i);
}

// Reads the file's blocks into the (emptied) list. False when the 62-name limit was reached.
bool ScanFile(RecordFile& file, SpeciesList& list)
{
  std::string line;
  bool block_open = false;
  // block_open skips the body of a process block until a line starting with "----". Mass blocks
  // leave it false, and so do notes blocks, so their later lines are still checked for keywords.
  while (file.ReadRecord(line)) {
    if (StartsWith(line, "----")) {
      block_open = false;
      continue;
    }
    if (block_open)
      continue;
    // Notes blocks name no species.
    const BlockKeyword* keyword = FindBlockKeyword(line);
    if (keyword == nullptr || keyword->role == BlockRole::notes)
      continue;
    const BlockRole role = keyword->role;
    if (role == BlockRole::masses)
      list.massesBlockFound = 1;
    if (role == BlockRole::process)
      block_open = true;

    // A keyword on the last line ends the scan as a success, and the list keeps what was found.
    if (!file.ReadRecord(line))
      return true;
    // For "A <-> B" the part before "<->" names the first species and the part after it is counted
    // below. Otherwise both is npos, and substr(0, npos) takes the whole line.
    const std::size_t both = CutSpeciesLine(line);
    const std::string_view whole(line);
    const int i = FindOrAppend(list, StripBlanks(whole.substr(0, both)));
    if (i == 0)
      return false;
    if (role == BlockRole::masses) {
      // A mass block without a usable number ends the scan quietly, with no warning.
      double ion_mass = NAN;
      if (!ReadFollowingNumbers(file, std::span(&ion_mass, 1)))
        return true;
      list.listIonMass[i] = ion_mass;
      // A MASSES block gives no charge, so the entry takes the loaded particle's charge.
      list.listCharge[i] = particleCharge;
    } else if (role == BlockRole::charge_masses) {
      double values[2] = { NAN, NAN };
      if (!ReadFollowingNumbers(file, values))
        return true;
      list.listCharge[i] = values[0];
      list.listIonMass[i] = values[1];
    } else {
      ++list.listProcessCount[i];
    }
    if (both != std::string::npos) {
      const int j = FindOrAppend(list, StripBlanks(whole.substr(both + 3)));
      if (j == 0)
        return false;
      ++list.listProcessCount[j];
    }
  }
  return true;
}

void MoveEntry(SpeciesList& list, int from, int to)
{
  list.listName[to] = list.listName[from];
  list.listText[to] = list.listText[from];
  list.listProcessCount[to] = list.listProcessCount[from];
  list.listIonMass[to] = list.listIonMass[from];
  list.listCharge[to] = list.listCharge[from];
  list.listSelection[to] = list.listSelection[from];
  list.listNameTooLong[to] = list.listNameTooLong[from];
}

// Keeps the entries with blocks and, while processes are loaded, of the loaded particle.
void FilterList(SpeciesList& list)
{
  int kept = 0;
  for (int i = 1; i <= list.listCount; ++i) {
    bool keep = list.listProcessCount[i] > 0;
    // With processes loaded, an entry stays only if it agrees with the particle in mass (relative)
    // and charge (absolute), each within 1e-6. An entry never given a mass block keeps
    // ELECTRON_MASS_AMU and charge -1, so it passes only when the particle's mass and charge are
    // the electron's.
    if (keep && collisionCount > 0) {
      const double mass_error =
        std::fabs(list.listIonMass[i] * ATOMIC_MASS_UNIT_KG / particleMass - 1);
      const double charge_error = std::fabs(list.listCharge[i] - particleCharge);
      keep = mass_error <= MASS_TOLERANCE && charge_error <= CHARGE_TOLERANCE;
    }
    // Kept entries are packed in place. kept never exceeds i, so a move only overwrites an entry
    // that was already examined.
    if (keep && ++kept != i)
      MoveEntry(list, i, kept);
  }
  list.listCount = kept;
}

} // namespace

std::vector<DialogMessage> ScanSpeciesList(SpeciesList& list)
{
  std::vector<DialogMessage> messages;
  RecordFile file;
  switch (file.Open(tables::crossSectionFileName.Trimmed())) {
    case OpenStatus::no_file:
      EmptyList(list);
      break;
    // An unreadable file leaves the previous entries, which are then filtered and labelled again
    // below.
    case OpenStatus::unreadable:
      break;
    case OpenStatus::opened:
      EmptyList(list);
      if (!ScanFile(file, list))
        messages.push_back({ text::WARNING_TITLE, TOO_MANY_SPECIES_IN_FILE_TEXT });
      file.Close();
      break;
  }

  FilterList(list);
  // ClearEntry gives "All species" no processes, so its text shows no count.
  if (list.listCount > 1 && list.massesBlockFound == 0) {
    const int i = ++list.listCount;
    list.listName[i].Assign(ALL_SPECIES_TEXT);
    ClearEntry(list, i);
  }
  for (int i = 1; i <= list.listCount; ++i) {
    std::string shown(list.listName[i].Trimmed());
    // Example: "He" with 3 process blocks is shown as "He  (3)".
    if (list.listProcessCount[i] > 0)
      shown += "  (" + std::to_string(list.listProcessCount[i]) + ")";
    list.listText[i].Assign(shown);
  }
  return messages;
}

std::string BeginReadCollisions(SpeciesList& list)
{
  tables::fileFormatFlag = 0;
  tables::extrapolateCrossSections = 1;
  list.massesBlockFound = 0;
  return tables::crossSectionFileName.Trimmed();
}

std::vector<DialogMessage> RefillSpeciesList(SpeciesList& list)
{
  std::vector<DialogMessage> messages = ScanSpeciesList(list);
  // Every slot, also those beyond listCount, is cleared before entry 1 is selected.
  std::fill(std::begin(list.listSelection), std::end(list.listSelection), 0);
  list.listSelection[1] = 1;
  return messages;
}

void ForgetSourceLinesOnNewFile(std::string_view fileNameAtOpening)
{
  if (tables::crossSectionFileName.Trimmed() == fileNameAtOpening)
    return;
  for (int k = 1; k <= collisionCount; ++k)
    tables::collisions[k].sourceLine = 0;
}

std::string SpeciesNameTooLongText(std::string_view shownName)
{
  return "Species name longer than " + std::to_string(LABEL_LENGTH) +
         " characters, the most a species name can hold: " + std::string(shownName) +
         ". Nothing of it was loaded.";
}

std::vector<DialogMessage> LoadResultMessages(std::int32_t resultCode, std::string_view fileName)
{
  if (resultCode == LOAD_OK)
    return {};
  // A positive code is the line number of a data error.
  if (resultCode > 0)
    return { { text::ERROR_TITLE, DATA_ERROR_TEXT + std::to_string(resultCode) } };
  switch (resultCode) {
    case LOAD_MASS_CONFLICT:
      return { { text::ERROR_TITLE, MASS_CONFLICT_TEXT } };
    case LOAD_ALREADY_LOADED:
      return { { text::ERROR_TITLE, ALREADY_LOADED_TEXT } };
    case LOAD_TOO_MANY_COLLISIONS:
      return { { text::ERROR_TITLE, TOO_MANY_COLLISIONS_TEXT } };
    case LOAD_CANNOT_OPEN:
      return { { text::ERROR_TITLE, CANNOT_OPEN_TEXT, std::string(fileName) } };
    default:
      // Any other code is a too-many-points line number given negated. It is negated in 64 bits,
      // so that even the smallest int32 gives a positive number; -57 shows "line # 57", after the
      // warning.
      return { { text::WARNING_TITLE, TOO_MANY_POINTS_WARNING_TEXT },
               { text::ERROR_TITLE,
                 TOO_MANY_POINTS_TEXT + std::to_string(-std::int64_t{ resultCode }) } };
  }
}

LoadOutcome LoadSelectedSpecies(SpeciesList& list)
{
  LoadOutcome outcome;
  if (list.listCount <= 0)
    return outcome;
  // Loaded processes are deselected, so that afterwards only those loaded by this call are
  // selected.
  for (int k = 1; k <= collisionCount; ++k)
    tables::collisions[k].collisionSelected = 0;

  // Without a MASSES block the last entry of several is "All species".
  if (list.massesBlockFound == 0) {
    // A selected last entry ("All species") selects every entry. The count then drops by one, so
    // the loop never loads that entry. A list of one name has no such entry and keeps its count.
    if (list.listSelection[list.listCount] == 1)
      std::fill(list.listSelection + 1, list.listSelection + list.listCount + 1, 1);
    if (list.listCount > 1)
      --list.listCount;
  }

  const std::string file_name(tables::crossSectionFileName.Trimmed());
  for (int i = 1; i <= list.listCount; ++i) {
    if (list.listSelection[i] != 1)
      continue;
    // The reader would never match the whole name with the cut one: nothing would load.
    if (list.listNameTooLong[i] != 0) {
      outcome.messages.push_back(
        { text::ERROR_TITLE, SpeciesNameTooLongText(list.listName[i].Trimmed()) });
      return outcome;
    }
    const std::int32_t species_before = speciesCount;
    const std::int32_t collisions_before = collisionCount;

    // Names are matched case-blind on padded labels, and the last match wins. Without a match,
    // slot is speciesCount + 1, a new species.
    Label upper_name = list.listName[i];
    ToUpperCase(upper_name.chars);
    int slot = speciesCount + 1;
    for (int j = 1; j <= speciesCount; ++j) {
      Label upper_species = species[j].speciesName;
      ToUpperCase(upper_species.chars);
      if (upper_species.Padded() == upper_name.Padded())
        slot = j;
    }
    // A reused slot leaves speciesCount unchanged; a new one raises it by one, and going past
    // MAX_SPECIES stops the loading.
    speciesCount = std::max(speciesCount, slot);
    if (speciesCount > MAX_SPECIES) {
      speciesCount = MAX_SPECIES;
      outcome.messages.push_back({ text::WARNING_TITLE, TOO_MANY_SPECIES_TEXT });
      tables::runCount = 0;
      outcome.runListCleared = true;
      return outcome;
    }
    // A failed reading is rolled back whole: the notes of a loaded species would otherwise name
    // a file that gave it nothing, in the output file's collision data among others.
    const SpeciesRecord record_before = species[slot];
    if (slot > species_before) {
      // A slot beyond the loaded species may hold what a failed reading left there.
      species[slot].speciesNotes.Blank();
      species[slot].rotLevelCount = 0;
    }
    species[slot].speciesName.Assign(list.listName[i].Padded());
    const std::int32_t code = LoadSpeciesCollisions(slot, list.listName[i].Trimmed());
    if (code != LOAD_OK) {
      const std::vector<DialogMessage> shown = LoadResultMessages(code, file_name);
      outcome.messages.insert(outcome.messages.end(), shown.begin(), shown.end());
      // Earlier species of this call stay loaded; only this species' counts and slot are restored.
      collisionCount = collisions_before;
      speciesCount = species_before;
      species[slot] = record_before;
      return outcome;
    }
    // Only the processes this species appended, from collisions_before + 1 on, get labels and are
    // selected.
    for (int k = collisions_before + 1; k <= collisionCount; ++k) {
      BuildCollisionLabels(k);
      tables::collisions[k].collisionSelected = 1;
    }
  }
  // Reached after every species loaded, also when none was selected.
  tables::runCount = 0;
  outcome.runListCleared = true;
  return outcome;
}

LoadOutcome FinishReadCollisions(std::string_view fileNameAtOpening,
                                 bool confirmed,
                                 SpeciesList& list)
{
  // This runs also on Cancel, since the dialog keeps the typed file name then too.
  ForgetSourceLinesOnNewFile(fileNameAtOpening);
  if (!confirmed)
    return {};
  return LoadSelectedSpecies(list);
}

} // namespace zolt::collisions
