// Opening the sound device on a machine that may have no sound card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Platform_Audio.h"

namespace bk {
namespace {

// Everything written to standard error (the file descriptor) while `run` runs.
template <class F>
std::string StandardErrorOf(F run) {
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  if (!capture) return "(no capture file)";
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  run();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) text += char(c);
  std::fclose(capture);
  return text;
}

// The machine's own audio driver is used (not the test's dummy one): without a sound card
// its libraries have much to say, none of which may reach standard error.
TEST(SoundDeviceTest, OpeningAndClosingTheDeviceSaysNothingOnStandardError) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = driver ? driver : "";
  unsetenv("SDL_AUDIODRIVER");
  const std::string said = StandardErrorOf([] {
    platform::CAudioEngine engine;
    platform::RAudioOptions options;
    options.device = true;
    engine.Open(options);
    engine.Close();
  });
  if (driver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  EXPECT_EQ(said, "");
}

}  // namespace
}  // namespace bk
