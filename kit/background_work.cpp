#include "kit/background_work.h"

#include <atomic>
#include <cfenv>
#include <exception>
#include <thread>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define ZOLT_HAVE_SSE_CONTROL 1
#endif

#include "kit/kit_backend.h"
#include "kit/kit_model.h"

namespace zolt::kit {

namespace {

//! A thread's floating-point control state; on x86 the SSE control register in full, with
//! its flush-to-zero and denormals-are-zero bits, which the standard environment may not carry.
struct FloatControl
{
  std::fenv_t environment{};
  unsigned sseControl = 0;

  static FloatControl OfThisThread()
  {
    FloatControl f;
    std::fegetenv(&f.environment);
#ifdef ZOLT_HAVE_SSE_CONTROL
    f.sseControl = _mm_getcsr();
#endif
    return f;
  }

  void Apply() const
  {
    std::fesetenv(&environment);
#ifdef ZOLT_HAVE_SSE_CONTROL
    _mm_setcsr(sseControl);
#endif
  }
};

//! Clears the upper halves of the AVX registers. Code built for SSE runs several times slower
//! while they hold values that other code (the GUI's libraries) left there, and a new thread
//! inherits them; the arithmetic itself does not change.
void ClearUpperVectorHalves()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  if (__builtin_cpu_supports("avx"))
    asm volatile("vzeroupper");
#endif
}

} // namespace

void KitRunInBackground(const std::function<void()>& work, const std::function<void()>& afterEvents)
{
  Backend& backend = CurrentBackend();
  const FloatControl control = FloatControl::OfThisThread();
  std::atomic<bool> finished{ false };
  std::exception_ptr failure;
  std::thread worker([&] {
    control.Apply();
    ClearUpperVectorHalves();
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    finished.store(true);
    finished.notify_all();
    backend.WakeUp();
  });
  try {
    backend.ServeUntil(finished, afterEvents);
  } catch (...) {
    worker.join();
    throw;
  }
  worker.join();
  if (failure)
    std::rethrow_exception(failure);
}

bool KitButtonPushQueued(int buttonId)
{
  for (const KitEvent& e : TheModel().queue)
    if (e.type == EventPushButton && e.value1 == buttonId)
      return true;
  return false;
}

bool KitDropQueuedEvents(int buttonId)
{
  const bool pushed = KitButtonPushQueued(buttonId);
  TheModel().queue.clear();
  return pushed;
}

// ---- Backend ---------------------------------------------------------------------------------

void Backend::ServeUntil(const std::atomic<bool>& finished, const std::function<void()>&)
{
  finished.wait(false);
}

} // namespace zolt::kit
