// The exit summary: what the log said, where it went, and whether it could be written.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <string>

#include "base/log.h"
#include "core/run_options.h"
#include "core/run_summary.h"
#include "tests/support/scratch.h"

namespace {

class RunSummary : public ScratchDirTest {
 protected:
  RunSummary() : ScratchDirTest("vexa_summary_") {}
  void TearDown() override {
    LogClose();
    g_Run = RunOptions{};
    ScratchDirTest::TearDown();
  }
};

// A disk that fills up under the log used to go unnoticed: the summary said the run was clean.
TEST_F(RunSummary, ALogThatCannotBeWrittenIsReportedAndFailsAStrictRun) {
  g_Run.Strict = true;
  LogOpen(LOG_FILE, "Log.txt");
  LogPrint("Monitor: 0\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SummariseRun(), 0) << "written in full";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vexa: 0 errors, 0 warnings; log: " + (Root / "Log.txt").string() + "\n");

  // A file-size limit stands in for a full disk: writes past it fail with EFBIG.
  rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const rlimit small = {16, before.rlim_max};
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  LogPrint("INF: a line that does not fit\n");
  setrlimit(RLIMIT_FSIZE, &before);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SummariseRun(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vexa: 0 errors, 0 warnings; log: " +
                                                          (Root / "Log.txt").string() +
                                                          " (cannot be written: File too large)\n");
  g_Run.Strict = false;
  EXPECT_EQ(SummariseRun(), 0) << "reported, not an error, unless strict";
}

} // namespace
