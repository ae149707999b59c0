#include "collisions/read_collisions_dialog.h"

#include <span>
#include <string>
#include <vector>

#include "collisions/species_list.h"
#include "kit/kit.h"
#include "tables/settings.h"
#include "text/message_titles.h"

namespace zolt::collisions {

namespace {

using namespace zolt::kit;

void ShowMessages(const std::vector<DialogMessage>& messages)
{
  for (const DialogMessage& m : messages) {
    if (m.fileName.empty())
      WMessageBox(0, 0, 1, m.text, m.title);
    else
      WMessageBoxNamingFile(m.text, m.fileName, "", m.title);
  }
}

//! Rescans the file named by the settings and shows its species, the first one selected.
void RefillList()
{
  ShowMessages(RefillSpeciesList(speciesList));
  WDialogPutMenu(ID_SPECIES_LIST,
                 &speciesList.listText[1],
                 speciesList.listCount,
                 &speciesList.listSelection[1]);
}

//! Takes `name` as the cross-section file; a name too long for the setting is refused with a
//! message, and the previous name stays (false).
bool TakeFileName(const std::string& name)
{
  if (tables::AssignFileName(tables::crossSectionFileName, name))
    return true;
  WMessageBox(0, 0, 1, tables::FileNameTooLongText(), text::ERROR_TITLE);
  return false;
}

bool TakeFileNameFromField()
{
  return TakeFileName(WDialogGetString(ID_FILE_NAME));
}

void OnBrowse()
{
  std::string name = tables::crossSectionFileName.Trimmed();
  if (WSelectFile(CROSS_SECTION_FILE_FILTER, 0, name, CROSS_SECTION_FILE_TITLE)) {
    if (!TakeFileName(name))
      return; // nothing chosen is read; the field keeps what it showed
  } else if (!tables::FileNameFits(WDialogGetString(ID_FILE_NAME))) {
    // The field shows a name too long to keep, and is about to show the kept one instead.
    WMessageBox(0, 0, 1, tables::FileNameTooLongText(), text::ERROR_TITLE);
  }
  WDialogPutString(ID_FILE_NAME, tables::crossSectionFileName);
  RefillList();
}

//! Runs the dialog's window until OK (true) or Cancel (false) and reads its fields back.
bool RunDialogWindow()
{
  KitSelectWindow(0);
  const int x = KitWindowInfo(InfoLeft);
  const int y = KitWindowInfo(InfoTop);
  const int window = WindowOpenChild(
    READ_COLLISIONS_WINDOW_FLAGS, x, y, READ_COLLISIONS_DIALOG, READ_COLLISIONS_TITLE);
  KitSelectWindow(window);
  WDialogSelect(READ_COLLISIONS_DIALOG);

  WDialogFieldState(ID_EXTRAPOLATE, FieldHidden);
  WDialogFieldState(ID_READ_OK, FieldEnabled);
  WDialogPutString(ID_FILE_NAME, tables::crossSectionFileName);
  RefillList();
  WDialogPutOption(ID_SPECIES_LIST, 1);
  WDialogPutCheckBox(ID_EXTRAPOLATE, tables::extrapolateCrossSections);
  WDialogShow(3);
  KitEnableEvent(EventFieldChanged, 1);

  bool confirmed = false;
  for (;;) {
    int type = EventNone;
    KitEvent event;
    KitWaitEvent(type, event);
    if (type == EventFieldChanged && (event.value1 == ID_FILE_NAME || event.value1 == ID_BROWSE)) {
      if (TakeFileNameFromField())
        RefillList();
    } else if (type == EventPushButton) {
      if (event.value1 == ID_BROWSE) {
        OnBrowse();
      } else if (event.value1 == ID_READ_CANCEL) {
        // The name is kept either way; one too long to keep is let go without a message, since
        // Cancel reads nothing under it.
        tables::AssignFileName(tables::crossSectionFileName, WDialogGetString(ID_FILE_NAME));
        break;
      } else if (event.value1 == ID_READ_OK) {
        // A refused name keeps the dialog open (the field keeps the long name, for a
        // correction).
        confirmed = TakeFileNameFromField();
        if (confirmed)
          break;
      }
    }
    // Other buttons, close requests and other event types are ignored.
  }

  KitEnableEvent(EventFieldChanged, 0);
  tables::extrapolateCrossSections = WDialogGetCheckBox(ID_EXTRAPOLATE);
  WDialogGetMenu(ID_SPECIES_LIST,
                 std::span<std::int32_t>(&speciesList.listSelection[1],
                                         static_cast<std::size_t>(speciesList.listCount)));
  WindowCloseChild(window);
  return confirmed;
}

} // namespace

void ReadCollisionsDialog()
{
  const std::string name_at_opening = BeginReadCollisions(speciesList);
  const bool confirmed = RunDialogWindow();
  ShowMessages(FinishReadCollisions(name_at_opening, confirmed, speciesList).messages);
}

} // namespace zolt::collisions
