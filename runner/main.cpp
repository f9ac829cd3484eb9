// bkrun: plays one game.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform_System.h"
#include "platform/Platform_Window.h"
#include "runner/Command_Line.h"
#include "runner/Runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bk::CommandLine cl = bk::ParseCommandLine(args);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "bkrun: %s\n\n%s", cl.error.c_str(), bk::CommandLineUsage());
    return bk::kExitBadCommandLine;
  }
  if (cl.help) {
    std::fputs(bk::CommandLineUsage(), stdout);
    return bk::kExitNormal;
  }
  if (cl.version) {
    std::printf("bkrun %s\n", BKRUN_VERSION);
    return bk::kExitNormal;
  }
  // Without a display the game runs headless, drawing offscreen as a window would show it.
  if (!cl.options.headless && !bk::platform::DisplayAvailable()) cl.options.headless = true;
  bk::Runner runner(std::move(cl.options));
  runner.game_loop = [](bk::Runner& r) { return r.PlayGame(); };
  if (!runner.options.headless) {
    // An unreadable mode asks nothing here; the display's start-up reports it.
    runner.current_display_depth = [] {
      const int depth = bk::desktop_color_depth();
      return depth < 0 ? 32 : depth;
    };
  }
  return runner.Run();
}
