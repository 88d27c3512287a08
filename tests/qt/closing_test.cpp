// Closing the window while the background load still has its handover to post.
// It runs in a child process that an alarm ends, so that a deadlock in the close
// fails the test instead of stalling the suite.

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "base/document_state.h"
#include "loading/open_file.h"
#include "qt_program.h"

namespace tarnlow::testing {
namespace {

constexpr unsigned kChildDeadlineSeconds = 60;

TEST(ClosingTheQtWindow, WhileTheBackgroundLoadStillPostsLeavesNothingToRunAfterTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::alarm(kChildDeadlineSeconds);
        QTemporaryDir folder;
        const std::string file = folder.filePath(QStringLiteral("rows.csv")).toStdString();
        std::ofstream(file, std::ios::binary) << "id,name\r\n1,a\r\n2,b\r\n";
        {
          QtProgram program;
          // The load sequence runs here and returns with the background load started;
          // its handover reaches the window thread only through the event queue.
          open_named_file(file);
          EXPECT_EQ(document().is_idle, 0);
          program.window().close();
          // The program ends as start_program ends it: the background load joined,
          // the state released, the toolkit gone.
        }
        // Whatever the background load posted must have gone with the toolkit: run
        // now, it would reach a document that no longer exists.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        // _Exit: the test program's QApplication is still up, and static destruction
        // beside it is no part of what is tested.
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarnlow::testing
