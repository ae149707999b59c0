//! \file GoogleTest glue for tests that use the kit: script failures as test failures, a
//! fixture for scripted tests, typing into widgets, and the main() of test programs that need
//! a QApplication.
//! Only tests include this header (it needs GoogleTest; the kit library does not).
#ifndef ZOLT_KIT_KIT_TEST_SUPPORT_H
#define ZOLT_KIT_KIT_TEST_SUPPORT_H

#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/script/kit_script.h"

namespace zolt::kit::testing {

//! Script failures become failures of the running test.
inline void UseGoogleTestFailures()
{
  script::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
}

//! Types `text` into widget `w` key by key, letters beyond ASCII included (QTest's key clicks
//! take ASCII only).
inline void TypeText(QWidget* w, const QString& text)
{
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
  }
}

//! A fixture for scripted tests: a fresh kit in headless scripted mode; at the end every step
//! must have been used and no child window may be left open.
class ScriptedTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    UseGoogleTestFailures();
    script::Begin();
    script::ResetKit();
  }
  void TearDown() override
  {
    script::End();
    for (int n = 1; n < 64; ++n)
      EXPECT_FALSE(script::WindowIsOpen(n)) << "child window " << n << " left open";
  }
};

} // namespace zolt::kit::testing

//! main() of a test program with a QApplication. Without a display (and when the test
//! list is asked for at build time) Qt runs offscreen.
#define ZOLT_KIT_TEST_MAIN()                                                                       \
  int main(int argc, char** argv)                                                                  \
  {                                                                                                \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&                                          \
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))  \
      qputenv("QT_QPA_PLATFORM", "offscreen");                                                     \
    QApplication application(argc, argv);                                                          \
    ::testing::InitGoogleTest(&argc, argv);                                                        \
    const int result = RUN_ALL_TESTS();                                                            \
    zolt::kit::KitShutdown();                                                                      \
    return result;                                                                                 \
  }

#endif
