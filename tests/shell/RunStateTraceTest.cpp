// The run-state trace and the error reports: which conditions fail, what the
// report files hold, how the history is bounded, and what happens off the
// user-interface thread, inside the error box and after teardown.
#include <atomic>
#include <chrono>
#include <thread>

#include "ShellTestSupport.h"

class RunStateTraceTest : public ShellTest {
 protected:
  // The document the reports dump, as the frame names its active one.
  void DumpAsActive(CVeskDoc& doc) {
    trace_->SetActiveDocDump(
        [](void* param) {
          static_cast<CVeskDoc*>(param)->OutputDump();
          return 1;
        },
        &doc);
  }
};

TEST_F(RunStateTraceTest, OnlyConditionOnePasses) {
  struct Case {
    int condition;
    int result;
  };
  const Case cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    boxes_.clear();
    std::filesystem::remove(LogPath("Error.txt"));
    EXPECT_EQ(CheckError(c.condition, "a", "b"), c.result);
    EXPECT_EQ(CheckErrorParam(c.condition, "m", 1, 2, 3), c.result);
    EXPECT_EQ(boxes_.size(), c.result ? 0u : 2u);
    EXPECT_EQ(Exists(LogPath("Error.txt")), c.result == 0);
  }
  EXPECT_EQ(boxes_.back(), "システムエラー");
}

TEST_F(RunStateTraceTest, ReportFilesHoldTheCheckAndTheHistoryNewestFirst) {
  AddRunState("CComMode::UpdateDocDatas");
  AddRunState("CComMode::UpdateDocDatas");
  AddRunState("CVeskDoc::UpdateMesh");
  EXPECT_EQ(CheckError(0, "m_pDOCParent", ""), 0);
  EXPECT_EQ(ReadFile(LogPath("Error.txt")), "MESS1:m_pDOCParent\r\nMESS2:\r\n");
  // Repeated names stay separate records; no document is active, so the
  // report ends with the last record and writes no document dumps.
  EXPECT_EQ(ReadFile(LogPath("RunState.txt")),
            "STATE:Error\r\nRunCnt:1 CVeskDoc::UpdateMesh\r\nRunCnt:1 CComMode::UpdateDocDatas\r\n"
            "RunCnt:1 CComMode::UpdateDocDatas\r\n");
  EXPECT_FALSE(Exists(LogPath("Doc.txt")));

  // A second check replaces the first one's report.
  EXPECT_EQ(CheckErrorParam(0, "UTYPE_:m_dwLastUpdateType", 10, -1, -1), 0);
  EXPECT_EQ(ReadFile(LogPath("Error.txt")), "MESS:UTYPE_:m_dwLastUpdateType\r\nPARAM1:10\r\nPARAM2:-1\r\nPARAM3:-1\r\n");
  EXPECT_EQ(captions_.back(), "Vesk");
}

TEST_F(RunStateTraceTest, HistoryKeepsTheLatestThreeHundredAndCutsLongNames) {
  for (int i = 0; i < 301; ++i) AddRunState(("op" + std::to_string(i)).c_str());
  EXPECT_EQ(trace_->GetCount(), 300);
  OutputRunState("OUTPUT");
  std::string report = ReadFile(LogPath("RunState.txt"));
  EXPECT_EQ(report.rfind("STATE:OUTPUT\r\nRunCnt:1 op300\r\n", 0), 0u);
  EXPECT_EQ(report.find("op0\r\n"), std::string::npos);
  EXPECT_NE(report.find("RunCnt:1 op1\r\n"), std::string::npos);
  // Past the wrap of the history, with a short name written over a long
  // one in the same record (op650 takes the place of the long 350th):
  // newest first, each name alone.
  for (int i = 301; i < 700; ++i) {
    AddRunState(i == 350 ? std::string(200, 'y').c_str() : ("op" + std::to_string(i)).c_str());
  }
  OutputRunState("OUTPUT");
  std::string expected = "STATE:OUTPUT\r\n";
  for (int i = 699; i >= 400; --i) expected += "RunCnt:1 op" + std::to_string(i) + "\r\n";
  EXPECT_EQ(ReadFile(LogPath("RunState.txt")), expected);

  std::string longName(300, 'x');
  AddRunState(longName.c_str());
  OutputRunState("OUTPUT");
  EXPECT_NE(ReadFile(LogPath("RunState.txt")).find("RunCnt:1 " + std::string(255, 'x') + "\r\n"), std::string::npos);
}

TEST_F(RunStateTraceTest, ActiveDocumentEndsTheReportWithItsMarkerAndDumps) {
  CVeskDoc doc;
  DumpAsActive(doc);
  OutputRunState("OUTPUT");
  std::string report = ReadFile(LogPath("RunState.txt"));
  ASSERT_GE(report.size(), 10u);
  EXPECT_EQ(report.substr(report.size() - 10), "DOC:ACTIVE");
  EXPECT_EQ(ReadFile(LogPath("Doc.txt")).rfind("CVeskDoc\r\n\tCVeskDoc\r\n\t\tm_CNTUpdate:0\r\n", 0), 0u);
  EXPECT_TRUE(Exists(LogPath("JCont.txt")));
  EXPECT_TRUE(Exists(LogPath("MCont.txt")));
}

TEST_F(RunStateTraceTest, WithoutALogFolderNothingIsWrittenAndTheProgramGoesOn) {
  std::filesystem::remove_all(dir_ + "/Log");
  EXPECT_EQ(CheckError(0, "x", "y"), 0);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(Exists(dir_ + "/Log"));
  EXPECT_EQ(OutputRunState("OUTPUT"), 0);
}

TEST_F(RunStateTraceTest, AReportFileThatCannotBeOpenedLeavesTheOthersWritten) {
  CVeskDoc doc;
  DumpAsActive(doc);
  const char* const reports[] = {"Error.txt", "RunState.txt", "Doc.txt", "JCont.txt", "MCont.txt"};
  for (const char* blocked : reports) {
    SCOPED_TRACE(blocked);
    for (const char* report : reports) std::filesystem::remove_all(LogPath(report));
    // A folder in the file's place: it cannot be opened for writing.
    std::filesystem::create_directory(LogPath(blocked));
    boxes_.clear();
    EXPECT_EQ(CheckError(0, "x", ""), 0);
    EXPECT_EQ(boxes_.size(), 1u);
    for (const char* report : reports) {
      if (report != blocked) {
        EXPECT_GT(ReadFile(LogPath(report)).size(), 0u) << report;
      }
    }
  }
}

TEST_F(RunStateTraceTest, TheRunningProgramReportsIntoTheFolderThePlatformNames) {
  // The test program's own folder: the platform names this process's own
  // report folder for it.
  SetAppDir("");
  const char* reports = std::getenv("VESK_LOG_FOLDER");
  ASSERT_NE(reports, nullptr);
  EXPECT_EQ(CheckError(0, "here", ""), 0);
  EXPECT_EQ(ReadFile(std::string(reports) + "/Error.txt"), "MESS1:here\r\nMESS2:\r\n");
  EXPECT_TRUE(Exists(std::string(reports) + "/RunState.txt"));
  EXPECT_FALSE(Exists(LogPath("Error.txt")));
}

TEST_F(RunStateTraceTest, ACheckInsideTheErrorBoxWritesItsReportWithoutASecondBox) {
  int inner = -1;
  onBox_ = [&] {
    if (inner == -1) inner = CheckErrorParam(0, "inner", 1, 2, 3);
  };
  EXPECT_EQ(CheckError(0, "outer", ""), 0);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(boxes_.size(), 1u);
  // The inner report was written while the box was open; the outer one after it.
  EXPECT_EQ(ReadFile(LogPath("Error.txt")), "MESS1:outer\r\nMESS2:\r\n");
}

TEST_F(RunStateTraceTest, ChecksOfAnotherThreadAreReportedOnceOnTheUserInterfaceThread) {
  std::thread worker([] {
    EXPECT_EQ(CheckErrorParam(0, "player", 7, -1, -1), 0);
    EXPECT_EQ(CheckError(0, "again", ""), 0);
  });
  worker.join();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(Exists(LogPath("Error.txt")));
  // The check arrives as a posted message: it is waited for, not counted on
  // within a number of pumps.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (boxes_.empty() && std::chrono::steady_clock::now() < deadline) VeskPumpMessages();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(ReadFile(LogPath("Error.txt")), "MESS:player\r\nPARAM1:7\r\nPARAM2:-1\r\nPARAM3:-1\r\n");
  EXPECT_EQ(trace_->GetDroppedPostedChecks(), 1);
  VeskPumpMessages();
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(RunStateTraceTest, AWorkerTracesWhileTheReportIsWritten) {
  std::atomic<bool> stop{false};
  std::atomic<int> added{0};
  std::thread worker([&] {
    while (!stop.load()) {
      AddRunState("CWNDMotionPreview::WorkSub");
      ++added;
    }
  });
  while (added.load() < 1000) std::this_thread::yield();
  for (int i = 0; i < 20; ++i) OutputRunState("OUTPUT");
  stop = true;
  worker.join();
  EXPECT_EQ(trace_->GetCount(), 300);
  std::string report = ReadFile(LogPath("RunState.txt"));
  EXPECT_EQ(report.rfind("STATE:OUTPUT\r\n", 0), 0u);
  EXPECT_NE(report.find("RunCnt:1 CWNDMotionPreview::WorkSub\r\n"), std::string::npos);
}

TEST_F(RunStateTraceTest, NothingHappensOnceTheTraceIsGone) {
  trace_.reset();
  EXPECT_EQ(gpRunStateTrace, nullptr);
  AddRunState("late");
  EXPECT_EQ(CheckError(0, "late", ""), 0);
  EXPECT_EQ(CheckError(1, "late", ""), 1);
  EXPECT_EQ(OutputRunState("late"), 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(Exists(LogPath("Error.txt")));
}
