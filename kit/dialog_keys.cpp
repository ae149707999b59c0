// The keys a dialog answers itself: Escape presses its Cancel button (id 2), Enter the
// focused push button or else the default button.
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

//! Pushes control `controlId` of `dialogId` when it is a push button the user can press.
bool PressButton(int dialogId, int controlId)
{
  const Control* c = FindControl(dialogId, controlId);
  if (c == nullptr || c->kind != ControlKind::PushButton ||
      !UserCanReach(dialogId, controlId, true))
    return false;
  UserPushButton(dialogId, controlId);
  return true;
}

} // namespace

bool UserPressEscape(int dialogId)
{
  return PressButton(OwningDialog(dialogId), CANCEL_BUTTON);
}

bool UserPressEnter(int dialogId, int focusDialog, int focusControl)
{
  const int owner = OwningDialog(dialogId);
  if (focusControl != 0 && OwningDialog(focusDialog) == owner &&
      PressButton(focusDialog, focusControl))
    return true;
  const Dialog* d = FindDialog(owner);
  if (d == nullptr)
    return false;
  for (const Control& c : d->controls)
    if (c.defaultButton)
      return PressButton(owner, c.id);
  return false;
}

} // namespace zolt::kit
