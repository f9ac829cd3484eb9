// The frame clock: microseconds since the clock was made, and sleeping until a deadline.
// A windowed run uses the real clock, which keeps pumping window messages while it sleeps;
// a headless run uses the virtual clock, which never waits: sleeping moves its time forward.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace bk {

class IClock {
 public:
  virtual ~IClock() = default;
  // Microseconds since the clock was created, never decreasing.
  virtual int64_t time_us() const = 0;
  // Returns once n microseconds have passed; nothing happens for n <= 0.
  virtual void sleep_us(int64_t n) = 0;
};

// The high-resolution counter of the machine. While it sleeps it calls `pump` (the window's
// message pump) so that input keeps arriving; long waits first block coarsely and leave the
// last millisecond to the pumping loop.
class CRealClock final : public IClock {
 public:
  explicit CRealClock(std::function<void()> pump = {});
  int64_t time_us() const override;
  void sleep_us(int64_t n) override;

 private:
  std::function<void()> pump_;
  uint64_t frequency_;
  uint64_t start_;
};

// Time that moves only when told to: by advance() or by sleeping.
class CVirtualClock final : public IClock {
 public:
  int64_t time_us() const override { return now_; }
  void sleep_us(int64_t n) override {
    if (n > 0) now_ += n;
  }
  void advance(int64_t n) { sleep_us(n); }

 private:
  int64_t now_ = 0;
};

}  // namespace bk
