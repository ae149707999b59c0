//! \file Long work on a worker thread while the windows stay painted and the user's actions
//! keep reaching the event queue.
#ifndef ZOLT_KIT_BACKGROUND_WORK_H
#define ZOLT_KIT_BACKGROUND_WORK_H

#include <functional>

namespace zolt::kit {

// ---- Functions ---------------------------------------------------------------------------

//! Runs `work` on a worker thread with the floating-point control state of the calling
//! thread (rounding, exception masks, flush-to-zero and denormals-are-zero), so it computes
//! exactly as it would here, and returns when `work` has returned; an exception it throws is
//! thrown here. Meanwhile this thread keeps the windows painted and turns the user's actions
//! into queued events as ever, taking none of them; after each round of them `afterEvents`
//! (when given) runs here. `work` must not call the kit.
void KitRunInBackground(const std::function<void()>& work,
                        const std::function<void()>& afterEvents = {});

//! True when the event queue holds a push-button event of control `buttonId`.
bool KitButtonPushQueued(int buttonId);

//! Empties the event queue, dropping every event; true when a push-button event of control
//! `buttonId` was among them.
bool KitDropQueuedEvents(int buttonId);

} // namespace zolt::kit

#endif
