#pragma once
// Scratch folders for tests that write files, and reading such files back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

// A fresh, empty folder under the temporary directory, named after the process and the running test so that
// concurrent test runs never share one.
inline std::filesystem::path ScratchFolder(const std::string& prefix) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() /
      (prefix + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  return root;
}

// The whole file; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs each test in its own scratch folder as the working directory, and removes the folder afterwards.
class ScratchDirTest : public ::testing::Test {
 protected:
  explicit ScratchDirTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    Previous = std::filesystem::current_path();
    Root = ScratchFolder(prefix_);
    std::filesystem::current_path(Root);
  }
  void TearDown() override {
    std::filesystem::current_path(Previous);
    std::filesystem::remove_all(Root);
  }

  std::filesystem::path Previous, Root;

 private:
  std::string prefix_;
};
