#include "platform/Platform_Clock.h"

#include <SDL.h>

namespace bk {

CRealClock::CRealClock(std::function<void()> pump)
    : pump_(std::move(pump)),
      frequency_(SDL_GetPerformanceFrequency()),
      start_(SDL_GetPerformanceCounter()) {
  if (frequency_ == 0) frequency_ = 1000;
}

int64_t CRealClock::time_us() const {
  const uint64_t ticks = SDL_GetPerformanceCounter() - start_;
  // Split the product so that the multiplication cannot overflow after long runs.
  const uint64_t whole = ticks / frequency_;
  const uint64_t rest = ticks % frequency_;
  return int64_t(whole * 1000000 + rest * 1000000 / frequency_);
}

void CRealClock::sleep_us(int64_t n) {
  if (n <= 0) return;
  const int64_t deadline = time_us() + n;
  if (n >= 2000) SDL_Delay(uint32_t((n - 1000) / 1000));
  // Messages are handled at least once per sleep, also when the coarse wait overslept.
  do {
    if (pump_) pump_();
    const int64_t left = deadline - time_us();
    // Yield the processor in small slices rather than spinning at full speed.
    if (left > 1500) SDL_Delay(1);
  } while (time_us() < deadline);
}

}  // namespace bk
