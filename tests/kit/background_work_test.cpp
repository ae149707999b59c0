// Work on a worker thread: it computes with the caller's floating-point settings, passes its
// exceptions back, and in the Qt view the windows keep painting and the user's clicks keep
// reaching the event queue while it runs.
#include "kit/background_work.h"

#include <atomic>
#include <cfenv>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "kit/kit.h"
#include "kit/script/kit_script.h"
#include "kit/script/kit_test_support.h"
#include "kit/qt/qt_view.h"
#include "kit/resources.h"

namespace zolt::kit {
namespace {

TEST(BackgroundWorkTest, WorkerComputesWithTheCallersFloatingPointSettings)
{
  const int rounding = std::fegetround();
#if defined(__SSE__) || defined(__x86_64__)
  const unsigned sse = _mm_getcsr();
  _mm_setcsr(sse | 0x8040u); // flush-to-zero and denormals-are-zero, as the program runs
#endif
  std::fesetround(FE_TOWARDZERO);
#if defined(__SSE__) || defined(__x86_64__)
  const unsigned caller_sse = _mm_getcsr();
#endif

  std::thread::id worker_id;
  int worker_rounding = -1;
  unsigned worker_sse = 0;
  volatile double tiny = 1e-300;
  double product = -1;
  KitRunInBackground([&] {
    worker_id = std::this_thread::get_id();
    worker_rounding = std::fegetround();
#if defined(__SSE__) || defined(__x86_64__)
    worker_sse = _mm_getcsr();
#endif
    product = tiny * 1e-10; // a denormal, flushed to zero
  });

  std::fesetround(rounding);
#if defined(__SSE__) || defined(__x86_64__)
  EXPECT_EQ(worker_sse, caller_sse);
  EXPECT_EQ(caller_sse & 0x8040u, 0x8040u);
  EXPECT_EQ(product, 0.0);
  _mm_setcsr(sse);
#endif
  EXPECT_NE(worker_id, std::this_thread::get_id());
  EXPECT_EQ(worker_rounding, FE_TOWARDZERO);
}

TEST(BackgroundWorkTest, AnExceptionOfTheWorkIsThrownToTheCaller)
{
  EXPECT_THROW(KitRunInBackground([] { throw std::runtime_error("out of memory"); }),
               std::runtime_error);
}

const char* kDialog = R"rc(
700 DIALOGEX 0, 0, 120, 60
CAPTION "Busy"
BEGIN
    PUSHBUTTON      "Stop", 7001, 40, 20, 40, 14
END
)rc";

//! Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
  std::atomic<int> paints{ 0 };

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};

TEST(BackgroundWorkViewTest, WindowPaintsAndTakesClicksWhileTheWorkRuns)
{
  std::string error;
  ASSERT_TRUE(RegisterDialogTemplates(kDialog, "", error)) << error;
  KitInitialise();
  WindowOpen(SysMenuOn, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, 700, "Busy");
  WDialogShow();
  QWidget* content = WidgetOf(700, 0);
  auto* button = qobject_cast<QPushButton*>(WidgetOf(700, 7001));
  ASSERT_NE(button, nullptr) << "the Qt view is not in use";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowWidget(0)));
  PaintCounter counter;
  content->installEventFilter(&counter);

  // The work waits until the window has repainted and the click is queued: it ends only if
  // this thread keeps serving the window while it runs (or gives up after ten seconds).
  std::atomic<bool> release{ false };
  bool clicked = false;
  int after_events = 0;
  bool push_queued_during_work = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    content->update();
    if (counter.paints > 0 && !clicked) {
      QTest::mouseClick(button, Qt::LeftButton);
      clicked = true;
    }
  });
  timer.start(10);
  KitRunInBackground(
    [&] {
      QElapsedTimer waited;
      waited.start();
      while (!release && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    },
    [&] {
      ++after_events;
      if (KitButtonPushQueued(7001)) {
        push_queued_during_work = true;
        release = true;
      }
    });
  timer.stop();
  content->removeEventFilter(&counter);

  EXPECT_TRUE(release) << "the window was not served while the work ran";
  EXPECT_GT(counter.paints, 0);
  EXPECT_TRUE(push_queued_during_work);
  EXPECT_GT(after_events, 0);
  int type = EventNone;
  KitEvent event;
  KitPeekEvent(type, event);
  EXPECT_EQ(type, EventPushButton) << "the click stays queued for the program";
  EXPECT_EQ(event.value1, 7001);
  KitInitialise();
}

} // namespace
} // namespace zolt::kit
