// Every test program works in a folder of its own: before the first test the process moves
// into a fresh folder named after its id, and removes it at the end. Whatever a test writes
// under a relative name (the error log, screenshots, saved files) stays apart from the
// tests that run beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class OwnWorkingFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    namespace fs = std::filesystem;
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("bk_test_cwd_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::filesystem::path previous_, folder_;
};

const auto* const kOwnWorkingFolder = ::testing::AddGlobalTestEnvironment(new OwnWorkingFolder);

}  // namespace
