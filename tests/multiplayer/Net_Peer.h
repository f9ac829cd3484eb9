// A game on a thread of its own for the network tests: a headless runtime with the
// multiplayer functions, on the loopback address only. The test hands it code to run; in
// between, the peer services its network every millisecond as a game does once a step.
// Every wait is bounded in time, so a peer that never answers fails the test instead of
// hanging it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "multiplayer/Function_DPlay.h"
#include "platform/Platform_Net.h"
#include "resources/Game_File.h"
#include "runtime/Run_Main.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Script_State.h"

namespace bk::test {

// A discovery port for this test: outside the range the system hands out for port 0, spread
// by process so tests running side by side pick different ones, and free when chosen.
inline uint16_t FreeDiscoveryPort() {
  static unsigned counter = 0;
  for (int tries = 0; tries < 200; ++tries) {
    const uint16_t port =
        uint16_t(20000 + (unsigned(::getpid()) * 131u + counter++ * 7919u) % 10000);
    platform::CDatagramSocket probe;
    if (probe.Open(port, false, false)) return port;
  }
  return 0;
}

inline mplay::Guid TestGuid(uint8_t seed = 1) {
  mplay::Guid g{};
  for (size_t i = 0; i < g.size(); ++i) g[i] = uint8_t(seed * 17 + i);
  return g;
}

class NetPeer {
 public:
  explicit NetPeer(uint16_t port, mplay::Guid guid = TestGuid()) {
    mplay::RNetOptions o;
    o.port = port;
    o.guid = guid;
    o.find_wait_ms = 300;
    o.join_wait_ms = 5000;
    thread_ = std::thread([this, o] { Main(o); });
  }
  ~NetPeer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  // Runs code on the peer's thread and returns its result ("ERROR: ..." when it fails).
  RValue Run(const std::string& code) {
    std::promise<RValue> done;
    std::future<RValue> result = done.get_future();
    Post([this, code, &done] { done.set_value(Exec(code)); });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "peer did not answer: " << code;
      std::abort();  // the task still refers to this frame
    }
    return result.get();
  }
  double Real(const std::string& code) { return Run(code).Real(); }
  std::string Text(const std::string& code) { return Run(code).ToStdString(); }

  // Runs code until it gives `expected`, servicing in between; false after the time limit.
  bool Until(const std::string& code, const RValue& expected, int limit_ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Run(code).ExactlyEquals(expected)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Runs fn on the peer's thread with its multiplayer state.
  template <class Fn>
  auto With(Fn fn) {
    using Result = decltype(fn(std::declval<mplay::CMultiplayer&>()));
    std::promise<Result> done;
    auto result = done.get_future();
    Post([this, &fn, &done] {
      if constexpr (std::is_void_v<Result>) {
        fn(family_->net);
        done.set_value();
      } else {
        done.set_value(fn(family_->net));
      }
    });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) std::abort();
    return result.get();
  }

 private:
  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
  }

  void Main(const mplay::RNetOptions& o) {
    game_ = MinimalGame();
    game_.settings.DisplayErrors = false;
    game_.game_guid = o.guid;
    state_ = std::make_unique<ScriptState>();
    RRuntimeOptions ro;
    ro.seed = 1;
    runtime_ = std::make_unique<CRuntime>(game_, *state_, ro);
    family_ = std::make_unique<CMultiplayerFamily>(o);
    RegisterMultiplayerFunctions(*state_, family_.get());
    runtime_->AddFamily(family_.get());
    runtime_->PrepareCode();
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(1),
                       [this] { return stop_ || !tasks_.empty(); });
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop_front();
        } else if (stop_) {
          break;
        }
      }
      if (task)
        task();
      else
        family_->StepEnd(*runtime_);
    }
    family_.reset();
    runtime_.reset();
    state_.reset();
  }

  RValue Exec(const std::string& text) {
    CCode code(text, false);
    if (!code.Compile(*state_)) return RValue("ERROR: " + state_->error.text);
    CInstance* self = runtime_->TemporaryRunInstance();
    RValue result;
    if (!bk::Run(*state_, self, self, code, result)) return RValue("ERROR: " + state_->error.text);
    return result;
  }

  GameFile game_;
  std::unique_ptr<ScriptState> state_;
  std::unique_ptr<CRuntime> runtime_;
  std::unique_ptr<CMultiplayerFamily> family_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
};

}  // namespace bk::test
