// Starting programs on their own: the arguments reach the program exactly as given.
#include "platform/Platform_System.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace bk {
namespace {
namespace fs = std::filesystem;

TEST(StartDetachedTest, ArgumentsPassUnchangedWithoutAShell) {
  const fs::path folder =
      fs::temp_directory_path() / ("StartDetachedTest_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // A shell would split this name at the space and run what follows the semicolon.
  const fs::path name = folder / "a b;touch c";
  ASSERT_TRUE(platform::StartDetached({"touch", name.string()}));
  for (int i = 0; i < 500 && !fs::exists(name); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(name));
  EXPECT_FALSE(fs::exists(folder / "a"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "c"));
  EXPECT_FALSE(platform::StartDetached({}));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace bk
