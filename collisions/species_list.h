//! \file The species list of a cross-section file and the loading of the chosen species: the
//! logic of the "Read collisions" dialog, without the dialog.
#ifndef ZOLT_COLLISIONS_SPECIES_LIST_H
#define ZOLT_COLLISIONS_SPECIES_LIST_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/collision_tables.h"

namespace zolt::collisions {

// ---- Constants ---------------------------------------------------------------------------

constexpr int SPECIES_LIST_CAPACITY = 64; //!< entries of the list, "All species" included
constexpr int MAX_LISTED_NAMES = 62;      //!< names taken from one file
//! [amu] the electron mass
constexpr double ELECTRON_MASS_AMU = tables::ELECTRON_MASS_KG / tables::ATOMIC_MASS_UNIT_KG;

// Texts of the dialog and its message boxes.
constexpr const char* READ_COLLISIONS_TITLE = "Read collisions";
constexpr const char* CROSS_SECTION_FILE_FILTER =
  "Data files (*.dat,*.sec,*.txt)|*.dat;*.sec;*.txt|All files (*.*)|*.*|";
constexpr const char* CROSS_SECTION_FILE_TITLE = "Cross section file";
constexpr const char* ALL_SPECIES_TEXT = "All species";
constexpr const char* TOO_MANY_SPECIES_IN_FILE_TEXT = "Too many species in input file";
constexpr const char* TOO_MANY_SPECIES_TEXT = "Too many species";
constexpr const char* DATA_ERROR_TEXT = "Data error in line # ";
constexpr const char* MASS_CONFLICT_TEXT = "Conflicting ion mass";
constexpr const char* ALREADY_LOADED_TEXT = "Same collision(s) already loaded";
constexpr const char* TOO_MANY_COLLISIONS_TEXT = "Too many collisions";
constexpr const char* TOO_MANY_POINTS_WARNING_TEXT = "Too many data points";
constexpr const char* TOO_MANY_POINTS_TEXT = "Too many data points, line # ";
constexpr const char* CANNOT_OPEN_TEXT = "Cannot open file ";

// ---- Types -------------------------------------------------------------------------------

//! A message box to show: title and text (an OK button, no icon, default button 1). A text
//! that names a file ends with it in `fileName`, the file system's bytes, shown decoded.
struct DialogMessage
{
  std::string title;
  std::string text;
  std::string fileName = {};

  //! The whole text as bytes: `text` and the file name.
  std::string Shown() const { return text + fileName; }
  bool operator==(const DialogMessage&) const = default;
};

//! The species found in a cross-section file, as list 1053 shows them. Entries 1..listCount.
struct SpeciesList
{
  std::int32_t listCount;                                   //!< entries in use
  tables::Label listName[SPECIES_LIST_CAPACITY + 1];        //!< name as written in the file
  tables::Label listText[SPECIES_LIST_CAPACITY + 1];        //!< text shown in the list
  std::int32_t listProcessCount[SPECIES_LIST_CAPACITY + 1]; //!< process blocks of the name
  double listIonMass[SPECIES_LIST_CAPACITY + 1];            //!< [amu] from a mass block
  double listCharge[SPECIES_LIST_CAPACITY + 1];             //!< [e] from a mass block
  std::int32_t listSelection[SPECIES_LIST_CAPACITY + 1];    //!< 0/1 selection in the list
  //! 1 when the name in the file is longer than a species name holds (listName is cut)
  std::int32_t listNameTooLong[SPECIES_LIST_CAPACITY + 1];
  std::int32_t massesBlockFound; //!< 1 when the scanned file has a MASSES block
};

//! What loading the selected species did.
struct LoadOutcome
{
  std::vector<DialogMessage> messages; //!< message boxes to show, in order
  bool runListCleared = false;         //!< tables::runCount was set to 0
};

// ---- Shared state ------------------------------------------------------------------------

//! The dialog's list, kept between openings (shown again when a rescan cannot open the file).
extern SpeciesList speciesList;

// ---- Functions ---------------------------------------------------------------------------

//! Rebuilds `list` from a quick scan of the file named by tables::crossSectionFileName:
//! the names of the species lines of process blocks (case kept), their block counts, and
//! their ion mass and charge from mass blocks. When processes are loaded, names whose mass or
//! charge differ from the loaded particle's are left out; names without blocks always are.
//! "All species" ends a list of several names from a file without MASSES block. A name that
//! names no regular file (a directory, a device) gives an empty list; an existing file that cannot
//! be read leaves the previous entries. Returns the warning to show, if any.
std::vector<DialogMessage> ScanSpeciesList(SpeciesList& list);

//! Opening of the dialog: sets fileFormatFlag to 0 and extrapolateCrossSections to 1, clears
//! list.massesBlockFound, and returns the trimmed crossSectionFileName to compare with later.
std::string BeginReadCollisions(SpeciesList& list);

//! Refills the list (ScanSpeciesList) and selects its first entry only. Returns the warning
//! to show, if any.
std::vector<DialogMessage> RefillSpeciesList(SpeciesList& list);

//! When crossSectionFileName (trimmed) differs from `fileNameAtOpening`, forgets the source
//! lines of the loaded processes, so that blocks of the new file are not taken as duplicates.
void ForgetSourceLinesOnNewFile(std::string_view fileNameAtOpening);

//! Loads the selected species of `list` in list order (all of them when the "All species"
//! entry is selected), appending new species or reusing the slot of a loaded species of the
//! same name; labels and selects the new processes. Stops at the first failing species (its
//! counts rolled back, the run count kept), at a name too long for a species name (nothing of
//! it loaded, the run count kept) or when a 21st species would be needed (run count set to 0);
//! otherwise sets the run count to 0. Does nothing for an empty list.
LoadOutcome LoadSelectedSpecies(SpeciesList& list);

//! Everything after the dialog closes: ForgetSourceLinesOnNewFile, then, when confirmed,
//! LoadSelectedSpecies.
LoadOutcome FinishReadCollisions(std::string_view fileNameAtOpening,
                                 bool confirmed,
                                 SpeciesList& list);

//! The message that refuses a species whose name in the file is longer than a species name
//! holds; `shownName` is the name as the list shows it.
std::string SpeciesNameTooLongText(std::string_view shownName);

//! The message boxes for a result code of LoadSpeciesCollisions (none for LOAD_OK).
std::vector<DialogMessage> LoadResultMessages(std::int32_t resultCode, std::string_view fileName);

} // namespace zolt::collisions

#endif
