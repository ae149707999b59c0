/*
 * Copies the selections of the main dialog's run and collision lists back into the shared tables.
 * A generic reader fills a buffer from the current flags through an accessor, lets the dialog
 * overwrite it, and then writes it back while noting any change.
 */
#include "output/main_lists.h"

#include <cstdint>
#include <vector>

#include "kit/kit.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"

namespace zolt::output {

namespace {

//! Reads the `count` flags of `list` into `flag`(k) for items k from 1; true when one changed.
bool ReadListFlags(int list, int count, std::int32_t& (*flag)(int))
{
  // The buffer starts from the current flags, so the dialog receives the present state before
  // returning the new one.
  std::vector<std::int32_t> fresh(static_cast<std::size_t>(count), 0);
  for (int k = 1; k <= count; ++k)
    fresh[k - 1] = flag(k);
  kit::WDialogGetMenu(list, fresh);
  bool changed = false;
  for (int k = 1; k <= count; ++k) {
    // The comparison must come before the assignment, or no change could ever be seen.
    changed |= fresh[k - 1] != flag(k);
    flag(k) = fresh[k - 1];
  }
  return changed;
}

} // namespace

bool ReadRunListSelection()
{
  return ReadListFlags(MAIN_RUN_LIST, tables::LoadedRunCount(), [](int k) -> std::int32_t& {
    return tables::runSelection[k];
  });
}

bool ReadCollisionListSelection()
{
  return ReadListFlags(
    MAIN_COLLISION_LIST, tables::LoadedProcessCount(), [](int p) -> std::int32_t& {
      return tables::collisions[p].collisionSelected;
    });
}

} // namespace zolt::output
