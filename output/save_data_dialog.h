//! \file "Save data": dialog 115, where the user chooses the output file, its layout and its
//! sections, and the viewer that shows the saved file ("Save and view").
#ifndef ZOLT_OUTPUT_SAVE_DATA_DIALOG_H
#define ZOLT_OUTPUT_SAVE_DATA_DIALOG_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zolt::output {

// ---- Identifiers -------------------------------------------------------------------------

constexpr int SAVE_DIALOG = 115;
constexpr int VIEWER_MENU = 30001;       //!< search words of the viewer's menu bar
constexpr int SAVE_WINDOW_FLAGS = 512;   //!< always on top, no system menu or close box
constexpr int VIEWER_WINDOW_FLAGS = 647; //!< system menu, minimise, maximise, on top, editor

//! Controls of dialog 115.
enum SaveDialogControl : int
{
  ID_FILE_NAME = 1079,
  ID_BROWSE = 1063,
  ID_FORMAT = 1084, //!< OutputFormat 1..4
  ID_CONDITIONS = 1087,
  ID_TRANSPORT = 1086,
  ID_RATES = 1085,
  ID_INVERSE_RATES = 1097,
  ID_DISTRIBUTIONS = 1083,
  ID_ERRORS = 1056,
  ID_SELECTED_ONLY = 1082,
  ID_INCLUDE_FAILED = 1150,
  ID_CANCEL = 2,
  ID_SAVE = 1,
  ID_SAVE_AND_VIEW = 1055,
};

//! Items of menu 30001.
enum ViewerMenuItem : int
{
  ITEM_MOBILITY = 40001,
  ITEM_DIFFUSION = 40002,
  ITEM_ENERGY = 40003,
  ITEM_POWER = 40004,
  ITEM_VELOCITY = 40006,
};

// Texts.
constexpr const char* SAVE_TITLE = "Save data";
constexpr const char* OUTPUT_FILE_FILTER =
  "Data files (*.dat)|*.dat|Output files (*.out)|*.out|All files (*.*)|*.*|";
constexpr const char* OUTPUT_FILE_TITLE = "Output file";

// ---- Functions ---------------------------------------------------------------------------

//! The "Save data" command: the dialog, then the file (WriteOutputFile) unless cancelled, then
//! the viewer for "Save and view". The dialog's choices go into the settings however it ends.
//! A file that cannot be written is reported in a message box and opens no viewer.
void SaveDataFile();
//! Shows the output file in the kit's text editor until its window is closed or a button of
//! the main dialog is pressed; the menu searches its words and the main lists' selections
//! search their run's block or process's tables.
void ViewOutputFile();

//! Inverse rates can be saved: the particle is an electron and some run has an excitation
//! temperature.
bool InverseRatesAvailable();
//! The search word of an item of menu 30001 ("" for any other id).
std::string_view SearchWordOf(int menuItem);
//! The head of run k's block in layout 1 without its blanks: R and the run number ("R12").
std::string RunBlockHead(int k);
//! The highest position (from 1) whose flag is set; 0 when none is.
int HighestSelected(std::span<const std::int32_t> flags);

} // namespace zolt::output

#endif
