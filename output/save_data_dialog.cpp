#include "output/save_data_dialog.h"

#include <string>

#include "kit/kit.h"
#include "output/file/output_file.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"
#include "tables/truncation.h"
#include "text/message_titles.h"

namespace zolt::output {

namespace {

using namespace zolt::kit;

//! The check boxes of the dialog and the settings they show.
struct SaveCheckBox
{
  int id;
  std::int32_t* setting;
};

const SaveCheckBox PLAIN_CHECK_BOXES[] = {
  { ID_CONDITIONS, &tables::saveConditions },
  { ID_TRANSPORT, &tables::saveTransport },
  { ID_RATES, &tables::saveRates },
  { ID_DISTRIBUTIONS, &tables::saveDistributions },
  { ID_SELECTED_ONLY, &tables::saveSelectedOnly },
  { ID_ERRORS, &tables::saveErrors },
};

void PutSettings(bool inverseRatesAvailable)
{
  WDialogPutString(ID_FILE_NAME, tables::outputFileName);
  WDialogFieldState(ID_FILE_NAME, FieldEnabled);
  WDialogFieldState(ID_BROWSE, FieldEnabled);
  for (const SaveCheckBox& box : PLAIN_CHECK_BOXES)
    WDialogPutCheckBox(box.id, *box.setting);
  WDialogPutCheckBox(ID_INVERSE_RATES, 0);
  if (inverseRatesAvailable)
    WDialogPutCheckBox(ID_INVERSE_RATES, tables::saveInverseRates);
  WDialogPutCheckBox(ID_INCLUDE_FAILED,
                     tables::TruncateToInt32(tables::runControl[tables::RC_INCLUDE_FAILED_RUNS]));
  WDialogPutOption(ID_FORMAT, tables::outputFormat);
}

//! Before each wait: what can be used with the current layout and particle.
void ShowStates(bool inverseRatesAvailable)
{
  WDialogFieldState(ID_DISTRIBUTIONS,
                    tables::outputFormat == FORMAT_RUN_BY_RUN ? FieldEnabled : FieldDisabled);
  WDialogFieldState(ID_INVERSE_RATES, inverseRatesAvailable ? FieldEnabled : FieldDisabled);
  for (const int id :
       { ID_CONDITIONS, ID_TRANSPORT, ID_RATES, ID_SELECTED_ONLY, ID_INCLUDE_FAILED, ID_ERRORS })
    WDialogFieldState(id, FieldEnabled);
}

//! Takes `name` as the output file; a name too long for the setting is refused with a message,
//! and the previous name stays (false).
bool TakeFileName(const std::string& name)
{
  if (tables::AssignFileName(tables::outputFileName, name))
    return true;
  WMessageBox(0, 0, 1, tables::FileNameTooLongText(), text::ERROR_TITLE);
  return false;
}

void GetSettings(bool inverseRatesAvailable)
{
  for (const SaveCheckBox& box : PLAIN_CHECK_BOXES)
    *box.setting = WDialogGetCheckBox(box.id);
  if (inverseRatesAvailable) {
    tables::saveInverseRates = WDialogGetCheckBox(ID_INVERSE_RATES);
    inverseRatesWanted = tables::saveInverseRates;
  } else {
    inverseRatesWanted = 0; // the stored choice waits for a run that can use it
  }
  tables::runControl[tables::RC_INCLUDE_FAILED_RUNS] =
    WDialogGetCheckBox(ID_INCLUDE_FAILED) != 0 ? 1.0 : 0.0;
  tables::outputFormat = WDialogGetMenu(ID_FORMAT);
}

} // namespace

bool InverseRatesAvailable()
{
  if (!(tables::particleMass < tables::ELECTRON_MASS_LIMIT_KG))
    return false;
  for (int i = 1; i <= tables::LoadedRunCount(); ++i)
    if (tables::runTable[i][tables::COL_EXCITATION_TEMPERATURE] > 0)
      return true;
  return false;
}

void SaveDataFile()
{
  const bool inverse_rates_available = InverseRatesAvailable();
  KitSelectWindow(0);
  const int width = KitWindowInfo(InfoWidth);
  const int window = WindowOpenChild(SAVE_WINDOW_FLAGS,
                                     KitWindowInfo(InfoLeft) + (2 * width) / 3,
                                     KitWindowInfo(InfoTop),
                                     SAVE_DIALOG,
                                     "");
  WDialogSelect(SAVE_DIALOG);
  WDialogTitle(SAVE_TITLE);
  PutSettings(inverse_rates_available);
  WDialogShow(3);
  KitEnableEvent(EventFieldChanged, 1);

  bool view_requested = false;
  bool cancelled = false;
  for (bool done = false; !done;) {
    ShowStates(inverse_rates_available);
    int type = EventNone;
    KitEvent event;
    KitWaitEvent(type, event);
    // Events of the main dialog (its buttons, its lists) are not the dialog's.
    if (event.windowNumber != window)
      continue;
    if (type == EventFieldChanged && event.value1 == ID_FORMAT) {
      tables::outputFormat = WDialogGetMenu(ID_FORMAT);
    } else if (type == EventPushButton) {
      switch (event.value1) {
        case ID_BROWSE: {
          std::string name = tables::outputFileName.Trimmed();
          if (WSelectFile(OUTPUT_FILE_FILTER, 0, name, OUTPUT_FILE_TITLE) && TakeFileName(name))
            WDialogPutString(ID_FILE_NAME, tables::outputFileName);
          break;
        }
        case ID_SAVE:
        case ID_SAVE_AND_VIEW:
          // A refused name writes nothing; the dialog stays open with it, for a correction.
          view_requested = event.value1 == ID_SAVE_AND_VIEW;
          done = TakeFileName(WDialogGetString(ID_FILE_NAME));
          break;
        case ID_CANCEL:
          // Kept like every other choice; a name too long to keep is let go without a message,
          // since Cancel writes nothing under it.
          tables::AssignFileName(tables::outputFileName, WDialogGetString(ID_FILE_NAME));
          cancelled = done = true;
          break;
        default:
          break;
      }
    }
  }

  GetSettings(inverse_rates_available);
  WindowCloseChild(window);
  KitEnableEvent(EventFieldChanged, 0);
  if (cancelled)
    return;
  std::string reason;
  if (!WriteOutputFile(&reason)) {
    WMessageBoxNamingFile(
      "Cannot write file ", tables::outputFileName.Trimmed(), "\n" + reason, text::ERROR_TITLE);
    return;
  }
  if (view_requested)
    ViewOutputFile();
}

} // namespace zolt::output
