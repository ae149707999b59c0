// The headless scripted mode: answers to waits, message boxes and file dialogs, and the
// failures that keep a test from hanging or passing by accident.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/script/kit_script.h"
#include "kit/script/kit_test_support.h"
#include "kit/resources.h"

namespace zolt::kit {
namespace {

// Two tab pages; their host dialog 400 is registered with its description.
const char* kPages = R"rc(
401 DIALOGEX 0, 0, 190, 90
CAPTION "First"
BEGIN
    PUSHBUTTON      "On page 1", 4101, 10, 10, 40, 14
END
402 DIALOGEX 0, 0, 190, 90
CAPTION "Second"
BEGIN
    EDITTEXT        4201, 10, 10, 40, 10
END
)rc";

//! Collects failures instead of failing the test, for tests of the failures themselves.
class ScriptFailuresTest : public ::testing::Test
{
protected:
  // Failures are collected in `failures` instead of failing the test. Dialog 400 is registered
  // after its pages 401 and 402, which its [Tabs] line names, and is then shown in root window 0.
  void SetUp() override
  {
    script::SetFailureHandler([this](const std::string& m) { failures.push_back(m); });
    script::Begin();
    script::ResetKit();
    std::string error;
    ASSERT_TRUE(RegisterDialogTemplates(kPages, "", error)) << error;
    ASSERT_TRUE(
      RegisterDialogTemplates("400 DIALOGEX 0, 0, 200, 120\nBEGIN\n"
                              "CONTROL \"\", 4001, \"SysTabControl32\", 0, 0, 0, 200, 100\n"
                              "DEFPUSHBUTTON \"OK\", 1, 150, 102, 40, 14\n"
                              "PUSHBUTTON \"Hidden\", 4002, 100, 102, 40, 14\n"
                              "EDITTEXT 4003, 0, 102, 40, 10, ES_READONLY\nEND\n",
                              "[Tabs]\n4001 401 402\n",
                              error))
      << error;
    WindowOpen(SysMenuOn, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, 400, "Pages");
    WDialogSelect(400);
    WDialogShow();
  }
  void TearDown() override
  {
    // The script is ended before Google Test failures are restored, so anything End reports still
    // goes to `failures`.
    script::End();
    testing::UseGoogleTestFailures();
  }

  std::vector<std::string> failures;
};

void WaitOnce(int& type, KitEvent& event)
{
  KitWaitEvent(type, event);
}

// A wait with no scripted step left fails at once instead of blocking. script::Run returns false
// when its body was stopped.
TEST_F(ScriptFailuresTest, WaitWithNothingScriptedFailsInsteadOfHanging)
{
  int type = 0;
  KitEvent event;
  EXPECT_FALSE(script::Run([&] { WaitOnce(type, event); }));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("nothing scripted"), std::string::npos);
}

// The script acts as a user would, so hidden and disabled buttons cannot be clicked and a
// read-only field cannot be typed into. Each case gives exactly one failure.
TEST_F(ScriptFailuresTest, UserCannotReachHiddenDisabledOrReadOnlyControls)
{
  WDialogFieldState(4002, FieldHidden);
  script::Click(400, 4002);
  int type = 0;
  KitEvent event;
  EXPECT_FALSE(script::Run([&] { WaitOnce(type, event); }));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("cannot click control 4002"), std::string::npos) << failures[0];

  failures.clear();
  WDialogFieldState(4002, FieldDisabled);
  script::Click(400, 4002);
  EXPECT_FALSE(script::Run([&] { WaitOnce(type, event); }));
  EXPECT_EQ(failures.size(), 1u);

  failures.clear();
  script::Type(400, 4003, "read-only");
  EXPECT_FALSE(script::Run([&] { WaitOnce(type, event); }));
  EXPECT_EQ(failures.size(), 1u);
}

// Steps are taken in order. The first click reaches page 401 while it is shown, and the tab choice
// then shows 402, which makes 4201 typeable. The last click fails because 401 is now hidden behind
// 402.
TEST_F(ScriptFailuresTest, OnlyTheShownTabPageIsReachable)
{
  KitEnableEvent(EventTabChanged, 1);
  script::Click(401, 4101); // page 401 is shown first
  script::ChooseTab(400, 4001, 402);
  script::Type(402, 4201, "now reachable");
  script::Click(401, 4101); // page 401 is behind page 402 now
  int type = 0;
  KitEvent event;
  KitWaitEvent(type, event);
  EXPECT_EQ(type, EventPushButton);
  KitWaitEvent(type, event);
  EXPECT_EQ(type, EventTabChanged);
  EXPECT_EQ(event.value1, 4001);
  EXPECT_EQ(event.value2, 402);
  EXPECT_EQ(WDialogGetTab(4001), 402);
  EXPECT_TRUE(failures.empty());
  EXPECT_FALSE(script::Run([&] { WaitOnce(type, event); })); // field changed is off: next step
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("4101"), std::string::npos);
}

// Answers are used in the order queued: the box must match its title and text, and each file
// request takes the next answer. A cancel returns false and leaves the name unchanged.
TEST_F(ScriptFailuresTest, MessageBoxesAndFileDialogsTakeTheirAnswers)
{
  script::AnswerMessageBox("Error", "Data error in line # 12");
  script::AnswerFile("/tmp/gas.dat");
  script::CancelFile();
  WMessageBox(0, 0, 1, "Data error in line # 12", "Error");
  std::string name = "old.dat";
  EXPECT_TRUE(WSelectFile("Data files (*.dat)|*.dat|", 0, name, "Cross section file"));
  EXPECT_EQ(name, "/tmp/gas.dat");
  EXPECT_FALSE(WSelectFile("Data files (*.dat)|*.dat|", 0, name, "Cross section file"));
  EXPECT_EQ(name, "/tmp/gas.dat");
  EXPECT_TRUE(failures.empty());
  // Every box and file request is recorded along with the start name it was given.
  ASSERT_EQ(script::MessageBoxes().size(), 1u);
  EXPECT_EQ(script::MessageBoxes()[0].title, "Error");
  ASSERT_EQ(script::FileRequests().size(), 2u);
  EXPECT_EQ(script::FileRequests()[0].startName, "old.dat");

  // A box that nothing was queued for fails and names its text.
  WMessageBox(0, 0, 1, "Too many species", "Warning"); // nobody expected it
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Too many species"), std::string::npos);

  script::AnswerMessageBox("Warning");
  WMessageBox(0, 0, 1, "text", "Error"); // the wrong title
  EXPECT_EQ(failures.size(), 2u);
}

// A Check step runs when the wait reaches it, before the click that follows, so it sees page 401
// still current. One click answers the wait and the second is left over.
TEST_F(ScriptFailuresTest, ChecksRunAtTheWaitAndUnusedStepsFailAtTheEnd)
{
  int checked_at = 0;
  int type = 0;
  KitEvent event;
  script::Check([&] { checked_at = WDialogGetTab(4001); });
  script::Click(400, 1);
  script::Click(400, 1);
  KitWaitEvent(type, event);
  EXPECT_EQ(checked_at, 401);
  EXPECT_EQ(script::StepsLeft(), 1);
  script::End();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("not used"), std::string::npos);
  // Starts a new, empty script, so TearDown's End has nothing unused to report.
  script::Begin();
}

// Each Idle step answers one peek with no event, and the click comes on the third peek. StopHere
// ends the run with Run returning false but no failure.
TEST_F(ScriptFailuresTest, PeekTakesIdleStepsAndStopEndsWithoutFailure)
{
  script::Idle(2);
  script::Click(400, 1);
  script::StopHere();
  int type = -1;
  KitEvent event;
  KitPeekEvent(type, event);
  EXPECT_EQ(type, EventNone);
  KitPeekEvent(type, event);
  EXPECT_EQ(type, EventNone);
  KitPeekEvent(type, event);
  EXPECT_EQ(type, EventPushButton);
  EXPECT_FALSE(script::Run([&] { WaitOnce(type, event); }));
  EXPECT_TRUE(failures.empty());

  // With a limit of three peeks, a loop that only peeks is stopped and reported instead of
  // spinning forever.
  script::SetPeekLimit(3);
  EXPECT_FALSE(script::Run([&] {
    for (;;)
      KitPeekEvent(type, event);
  }));
  EXPECT_EQ(failures.size(), 1u);
}

// Close steps give close requests only for windows still open. Once the child has been closed by
// the program, a further Close of it fails.
TEST_F(ScriptFailuresTest, CloseRequestsOnlyForOpenWindows)
{
  const int child = WindowOpenChild(519, 10, 10, 0, "Editor");
  script::Close(child);
  script::Close(0);
  int type = 0;
  KitEvent event;
  KitWaitEvent(type, event);
  EXPECT_EQ(type, EventCloseRequest);
  EXPECT_EQ(event.windowNumber, child);
  WindowCloseChild(child);
  KitWaitEvent(type, event);
  EXPECT_EQ(event.windowNumber, 0);
  script::Close(child);
  EXPECT_FALSE(script::Run([&] { WaitOnce(type, event); }));
  EXPECT_EQ(failures.size(), 1u);
}

} // namespace
} // namespace zolt::kit
