// How the user presses a dialog's buttons: a click, and the keys a dialog answers itself,
// Escape for its Cancel button (id 2) and Enter for the focused push button or else the
// default button.
#include "kit/kit_model.h"

namespace zolt::kit {

namespace {

constexpr int CANCEL_BUTTON = 2;

//! The dialog that holds `dialogId` as a tab page, or `dialogId` itself.
int OwningDialog(int dialogId)
{
  const Dialog* d = FindDialog(dialogId);
  while (d != nullptr && d->parentDialog != 0)
    d = FindDialog(d->parentDialog);
  return d == nullptr ? 0 : d->id;
}

} // namespace

bool UserClickButton(int dialogId, int controlId)
{
  const Control* c = FindControl(dialogId, controlId);
  if (c == nullptr || c->kind != ControlKind::PushButton ||
      !UserCanReach(dialogId, controlId, true))
    return false;
  UserPushButton(dialogId, controlId);
  return true;
}

bool UserPressEscape(int dialogId)
{
  return UserClickButton(OwningDialog(dialogId), CANCEL_BUTTON);
}

bool UserPressEnter(int dialogId, int focusDialog, int focusControl)
{
  const int owner = OwningDialog(dialogId);
  if (focusControl != 0 && OwningDialog(focusDialog) == owner &&
      UserClickButton(focusDialog, focusControl))
    return true;
  const Dialog* d = FindDialog(owner);
  if (d == nullptr)
    return false;
  for (const Control& c : d->controls)
    if (c.defaultButton)
      return UserClickButton(owner, c.id);
  return false;
}

} // namespace zolt::kit
