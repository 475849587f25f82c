// The show folder's watcher: files written or moved in, in the folder and below it, are handed over once the
// folder has been quiet for the given time.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "core/file_watcher.h"
#include "tests/support/scratch.h"

namespace {

using namespace std::chrono_literals;

class FileWatcherTest : public ScratchDirTest {
 protected:
  FileWatcherTest() : ScratchDirTest("vexa_watch_") {}

  void SetUp() override {
    ScratchDirTest::SetUp();
    std::filesystem::create_directories("filters");
    std::string error;
    ASSERT_TRUE(Watcher.Open(".", error)) << error;
  }

  static void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

  // What the watcher hands over within a second, polling as the main loop does.
  std::set<std::string> Wait(std::chrono::milliseconds quiet = 50ms) {
    const auto until = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < until) {
      std::set<std::string> changes = Watcher.Changes(quiet);
      if (!changes.empty()) return changes;
      std::this_thread::sleep_for(5ms);
    }
    return {};
  }

  std::string Path(const std::string& name) const {
    return std::filesystem::weakly_canonical(Root / name).string();
  }

  CFileWatcher Watcher;
};

} // namespace

TEST_F(FileWatcherTest, ABurstOfWritesIsOneChangeAfterTheQuietPeriod) {
  Write("filters/tint.fx", "one");
  Write("filters/tint.fx", "two");
  Write("demo.lua", "-- script");
  EXPECT_TRUE(Watcher.Changes(10s).empty()) << "not before the folder has been quiet";
  EXPECT_EQ(Wait(), (std::set<std::string>{Path("demo.lua"), Path("filters/tint.fx")}));
  EXPECT_TRUE(Wait().empty()) << "handed over once";
}

TEST_F(FileWatcherTest, SavesByRenameAndFilesInNewFoldersAreSeen) {
  Write("filters/.tint.fx.new", "text");
  std::filesystem::rename("filters/.tint.fx.new", "filters/tint.fx");
  std::set<std::string> changes = Wait();
  EXPECT_EQ(changes.count(Path("filters/tint.fx")), 1u);

  std::filesystem::create_directories("effects/pics");
  std::this_thread::sleep_for(50ms); // the new folders are watched once their creation has been read
  Watcher.Changes(0ms);
  Write("effects/pics/one.png", "picture");
  EXPECT_EQ(Wait(), (std::set<std::string>{Path("effects/pics/one.png")}));
}

TEST_F(FileWatcherTest, UnwantedFilesNeitherCountNorHoldTheQuietPeriodBack) {
  std::string error;
  ASSERT_TRUE(Watcher.Open(".", error, [](const std::string& path) { return path.find("frames") == std::string::npos; }));
  std::filesystem::create_directories("frames");
  Watcher.Changes(0ms);
  Write("filters/tint.fx", "text");
  std::set<std::string> changes;
  for (int frame = 0; frame < 100 && changes.empty(); ++frame) {
    Write("frames/frame_" + std::to_string(frame) + ".png", "picture"); // a capture writes on every frame
    std::this_thread::sleep_for(10ms);
    changes = Watcher.Changes(50ms);
  }
  EXPECT_EQ(changes, (std::set<std::string>{Path("filters/tint.fx")}));
}

TEST_F(FileWatcherTest, AFolderThatCannotBeWatchedSaysWhy) {
  CFileWatcher other;
  std::string error;
  EXPECT_FALSE(other.Open("no/such/folder", error));
  EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
  EXPECT_TRUE(other.Changes(0ms).empty());
}
