// The system handle of an SDL window (kept apart: the X11 headers define common words as
// macros).
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

namespace bk {

uint64_t NativeWindowHandle(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return uint64_t(info.info.x11.window);
#endif
  return 0;
}

}  // namespace bk
