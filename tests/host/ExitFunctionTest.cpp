// Exit functions: run once, last registered first, explicitly or at process exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "HostTestSupport.h"
#include "RyxApplication.h"
#include "RyxVizViewer.h"

namespace {
std::vector<int> g_ran;
int RecordCode(int code) {
  g_ran.push_back(code);
  return 0;
}

TEST(ExitFunctionTest, RunExplicitlyLastFirstAndOnlyOnce) {
  RyxRunExitFunctions();  // whatever earlier tests left
  g_ran.clear();
  RyxCallOnExit(RecordCode, 1);
  RyxCallOnExit(RecordCode, 2);
  EXPECT_EQ(RyxExitFunctionCount(), 2);
  RyxRunExitFunctions();
  RyxRunExitFunctions();
  EXPECT_EQ(g_ran, (std::vector<int>{2, 1}));
  EXPECT_EQ(RyxExitFunctionCount(), 0);
}

int SayExit(int code) {
  std::fprintf(stderr, "exit function %d\n", code);
  return 0;
}

TEST(ExitFunctionDeathTest, RemainingFunctionsRunOnceAtProcessExit) {
  EXPECT_EXIT(
      {
        RyxCallOnExit(SayExit, 1);
        RyxRunExitFunctions();  // this one is done and must not run again
        RyxCallOnExit(SayExit, 3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^exit function 1\nexit function 3\n$");
}

// A command that, like the tour controller, is deleted by its exit function and then
// cancels its time-out and holds subscriptions on a viewer.
TestCommand* g_command = nullptr;
int DeleteCommand(int) {
  if (RyxApplication* app = RyxApplication::MainApplication()) app->RemoveTimeOut(34, g_command);
  delete g_command;
  g_command = nullptr;
  std::fprintf(stderr, "deleted\n");
  return 0;
}

TEST(ExitFunctionDeathTest, CommandDeletedAtProcessExitCleansUpSafely) {
  EXPECT_EXIT(
      {
        static RyxApplication app;  // still installed when exit functions run
        static RyxVizViewer viewer(100, 100);
        static RyxVizViewer gone(100, 100);
        g_command = new TestCommand;
        g_command->AddCallback(&viewer, RyxVizViewer::VIEWER_DESTROYED(),
                               static_cast<RyxCallbackMethod>(&TestCommand::Heard), nullptr);
        g_command->AddCallback(&gone, RyxVizViewer::VIEWER_DESTROYED(),
                               static_cast<RyxCallbackMethod>(&TestCommand::Heard), nullptr);
        gone.DetachCallbackManager();  // its subscription is dropped before exit
        app.AddTimeOut(
            34, g_command, nullptr, [](RyxCommand*, int, void*) {}, nullptr);
        RyxCallOnExit(DeleteCommand, 3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "deleted");
}
}  // namespace
