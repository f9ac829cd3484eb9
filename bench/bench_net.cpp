// Two games in one process, a host and a guest, in one session on 127.0.0.1, stepped one
// after the other. Each sends 1000 guaranteed messages a step to the other for 300 steps
// (the message id counts up, the value is the step it was sent in) and takes every message
// that has arrived. Measured: the time of a step of both games with and without the traffic
// (the traffic sent and taken by the games' own code), the network work of one game in one
// step (the same traffic through the multiplayer calls alone: the sends, the step's
// servicing and the receives), and the delivery latency in steps. Every guaranteed message
// must arrive, in order. The steps run back to back, each shorter than the millisecond the
// functions leave between their own services, so in the games' run a message mostly waits
// for the service at the end of a step, which counts in the latency.
// Usage: bench_net [STEPS] [MESSAGES]   (default 300 1000)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/Bench_Support.h"
#include "multiplayer/Function_DPlay.h"
#include "platform/Platform_Net.h"
#include "runtime/Run_Main.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Script_State.h"

namespace {
using bench::Clock;
using bench::Seconds;

using bench::ThreadSeconds;

// The Step event of the one instance: send the step's batch when the traffic is on, take
// every waiting message, checking its order and noting how many steps it took.
constexpr const char* kStepCode = R"(
if (global.traffic) {
  var i;
  for (i = 0; i < global.batch; i += 1) {
    mplay_message_send_guaranteed(0, global.sent, global.step);
    global.sent += 1;
  }
}
while (mplay_message_receive(0)) {
  if (mplay_message_id() != global.expect) global.disorder += 1;
  global.expect = mplay_message_id() + 1;
  var late;
  late = global.step - mplay_message_value();
  global.late_sum += late;
  if (late > global.late_max) global.late_max = late;
  global.received += 1;
}
global.step += 1;
)";

constexpr const char* kResetCode =
    "global.traffic = 0; global.sent = 0; global.expect = 0; global.disorder = 0;"
    "global.late_sum = 0; global.late_max = 0; global.received = 0; global.step = 0;";

bk::mplay::Guid BenchGuid() {
  bk::mplay::Guid g{};
  for (size_t i = 0; i < g.size(); ++i) g[i] = uint8_t(0xB0 + i);
  return g;
}

// A discovery port that is free now, spread by process so that runs side by side differ.
uint16_t FreePort() {
  for (unsigned n = 0; n < 200; ++n) {
    const uint16_t port = uint16_t(40000 + (unsigned(::getpid()) * 131u + n * 7919u) % 10000);
    bk::platform::CDatagramSocket probe;
    if (probe.Open(port, false, false)) return port;
  }
  return 0;
}

class CBenchGame {
 public:
  explicit CBenchGame(uint16_t port) {
    game_ = bk::MinimalGame();
    game_.settings.DisplayErrors = false;
    game_.game_guid = BenchGuid();
    bk::CObject obj;
    obj.GetEvent(bk::kEvStep, bk::kStepNormal)
        ->actions.push_back(bk::CAction::CodeAction(kStepCode));
    game_.resources.objects.Add("obj_net", obj);
    game_.resources.rooms.Get(0)->instances.push_back({0, 0, 0, 100001, ""});
    bk::RRuntimeOptions options;
    options.seed = 1;
    runtime_ = std::make_unique<bk::CRuntime>(game_, state_, options);
    runtime_->output = [](const std::string& text) { std::printf("  game: %s\n", text.c_str()); };
    bk::mplay::RNetOptions net;
    net.port = port;
    net.guid = game_.game_guid;
    net.find_wait_ms = 2000;
    family_ = std::make_unique<bk::CMultiplayerFamily>(net);
    bk::RegisterMultiplayerFunctions(state_, family_.get());
    runtime_->AddFamily(family_.get());
    ok_ = runtime_->PrepareCode();
    if (ok_) runtime_->StartGame();
  }
  ~CBenchGame() {
    if (ok_) runtime_->EndGame();
  }

  bool Ok() const { return ok_; }
  bk::mplay::CMultiplayer& Net() { return family_->net; }
  void Step() { runtime_->RunStep(); }

  bk::RValue Exec(const std::string& text) {
    bk::CCode code(text, false);
    bk::RValue result;
    if (!code.Compile(state_) || !bk::Run(state_, runtime_->TemporaryRunInstance(),
                                          runtime_->TemporaryRunInstance(), code, result)) {
      std::printf("  script failed: %s\n", state_.error.text.c_str());
      return bk::RValue(-1.0);
    }
    return result;
  }
  double Real(const std::string& text) { return Exec(text).Real(); }

 private:
  bk::GameFile game_;
  bk::ScriptState state_;
  std::unique_ptr<bk::CRuntime> runtime_;
  std::unique_ptr<bk::CMultiplayerFamily> family_;
  bool ok_ = false;
};

// Creates the session on host and joins it from guest; the host is serviced on a thread
// of its own meanwhile, since finding and joining wait for its answers.
bool Meet(CBenchGame& host, CBenchGame& guest, uint16_t port) {
  const std::string address = "\"127.0.0.1:" + std::to_string(port) + "\"";
  if (host.Real("return mplay_init_tcpip(" + address + ")") != 1 ||
      host.Real("return mplay_session_create(\"bench\", 2, \"host\")") != 1)
    return false;
  std::atomic<bool> joining = true;
  std::thread service([&] {
    while (joining) {
      host.Net().Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const bool joined = guest.Real("return mplay_init_tcpip(" + address + ")") == 1 &&
                      guest.Real("return mplay_session_find()") == 1 &&
                      guest.Real("return mplay_session_join(0, \"guest\")") == 1;
  joining = false;
  service.join();
  if (!joined) return false;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    host.Net().Service();
    guest.Net().Service();
    if (host.Net().PlayerFind() == 2 && guest.Net().PlayerFind() == 2) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct RSteps {
  double step_ms = 0, cpu_ms = 0;  // both games' step, mean, elapsed and CPU time
};

// Steps both games `steps` times with the traffic on or off; the mean time of one step of
// both.
RSteps RunSteps(CBenchGame& host, CBenchGame& guest, int steps, bool traffic) {
  for (CBenchGame* g : {&host, &guest})
    g->Exec(std::string("global.traffic = ") + (traffic ? "1" : "0"));
  const auto start = Clock::now();
  const double cpu_start = ThreadSeconds();
  for (int i = 0; i < steps; ++i) {
    host.Step();
    guest.Step();
  }
  return {Seconds(start) * 1000.0 / steps, (ThreadSeconds() - cpu_start) * 1000.0 / steps};
}

// Steps both games without sending until everything sent has arrived (bounded).
void Drain(CBenchGame& host, CBenchGame& guest) {
  for (CBenchGame* g : {&host, &guest}) g->Exec("global.traffic = 0");
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    host.Step();
    guest.Step();
    if (host.Real("return global.received") >= guest.Real("return global.sent") &&
        guest.Real("return global.received") >= host.Real("return global.sent"))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// One side's view of the traffic it received.
struct RReceived {
  double sent_by_other = 0, received = 0, disorder = 0, late_sum = 0, late_max = 0;
  size_t dropped = 0;  // by the full queue of received messages
};

RReceived Received(CBenchGame& self, CBenchGame& other) {
  return {other.Real("return global.sent"),    self.Real("return global.received"),
          self.Real("return global.disorder"), self.Real("return global.late_sum"),
          self.Real("return global.late_max"), self.Net().Dropped()};
}

void Report(const char* who, const RReceived& r, int& faults) {
  const bool whole = r.received == r.sent_by_other && r.disorder == 0;
  if (!whole) ++faults;
  std::printf(
      "  %s received %.0f of %.0f, %.0f out of order; latency mean %.2f, max %.0f steps%s\n", who,
      r.received, r.sent_by_other, r.disorder, r.received > 0 ? r.late_sum / r.received : 0.0,
      r.late_max, whole ? "" : "  << MISSING OR OUT OF ORDER");
  if (r.dropped)
    std::printf(
        "    %zu of them came in a burst while 4000 were waiting: the full queue dropped them\n",
        r.dropped);
}

// The network work of one game in one step: its batch of sends, the step's servicing and
// its receives, through the multiplayer calls without the game's code. Order and latency
// are checked as the games do.
struct RWork {
  std::vector<double> ms;      // per game and step, elapsed
  std::vector<double> cpu_ms;  // per game and step, this thread's CPU time
  long long disorder = 0, received = 0, sent = 0;
  long long late_sum = 0, late_max = 0;
  size_t dropped = 0;
};

RWork MeasureWork(CBenchGame& host, CBenchGame& guest, int steps, int batch) {
  RWork w;
  CBenchGame* games[2] = {&host, &guest};
  const size_t dropped_before = host.Net().Dropped() + guest.Net().Dropped();
  int32_t sent[2] = {}, expect[2] = {};
  auto take = [&](int side, int step) {
    bk::mplay::CMultiplayer& net = games[side]->Net();
    while (net.MessageReceive(0)) {
      const bk::mplay::RMessage& m = net.Current();
      if (m.id != expect[side]) ++w.disorder;
      expect[side] = m.id + 1;
      const long long late = step - bk::RoundInt32(m.value.Real());
      w.late_sum += late;
      w.late_max = std::max(w.late_max, late);
      ++w.received;
    }
  };
  int step = 0;
  for (; step < steps; ++step) {
    for (int side = 0; side < 2; ++side) {
      bk::mplay::CMultiplayer& net = games[side]->Net();
      const auto start = Clock::now();
      const double cpu_start = ThreadSeconds();
      const bk::RValue value{double(step)};
      for (int i = 0; i < batch; ++i) net.MessageSend(0, sent[side]++, value, true);
      net.Service();
      take(side, step);
      w.cpu_ms.push_back((ThreadSeconds() - cpu_start) * 1000.0);
      w.ms.push_back(Seconds(start) * 1000.0);
    }
  }
  w.sent = sent[0] + sent[1];
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (w.received < w.sent && Clock::now() < deadline) {
    for (int side = 0; side < 2; ++side) {
      games[side]->Net().Service();
      take(side, step);
    }
    ++step;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  w.dropped = host.Net().Dropped() + guest.Net().Dropped() - dropped_before;
  return w;
}

double Mean(const std::vector<double>& v) {
  double total = 0;
  for (double x : v) total += x;
  return v.empty() ? 0 : total / double(v.size());
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const int batch = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1000;
  const uint16_t port = FreePort();
  std::printf(
      "two games on 127.0.0.1 (discovery port %u), %d guaranteed messages a step each "
      "way, %d steps\n",
      unsigned(port), batch, steps);
  CBenchGame host(port), guest(port);
  if (!host.Ok() || !guest.Ok() || !Meet(host, guest, port)) {
    std::printf("  the games did not meet\n");
    return 1;
  }
  int faults = 0;

  for (CBenchGame* g : {&host, &guest})
    g->Exec(kResetCode + std::string("global.batch = ") + std::to_string(batch));
  const RSteps idle = RunSteps(host, guest, steps, false);
  for (CBenchGame* g : {&host, &guest})
    g->Exec(kResetCode + std::string("global.batch = ") + std::to_string(batch));
  const RSteps busy = RunSteps(host, guest, steps, true);
  Drain(host, guest);
  std::printf(
      "  (times in ms: elapsed, and this thread's CPU time, which a busy machine does not "
      "inflate)\n");
  std::printf("  step of both games, session open, no traffic: %8.3f  %8.3f\n", idle.step_ms,
              idle.cpu_ms);
  std::printf(
      "  step of both games with the traffic:          %8.3f  %8.3f  (sent and taken by "
      "game code)\n",
      busy.step_ms, busy.cpu_ms);
  Report("host ", Received(host, guest), faults);
  Report("guest", Received(guest, host), faults);

  const RWork work = MeasureWork(host, guest, steps, batch);
  std::printf("  network work of one game in one step (goal under 1 ms):\n");
  for (const auto& [name, times] : {std::pair{"elapsed", &work.ms}, {"CPU    ", &work.cpu_ms}}) {
    std::printf("    %s mean %.3f, median %.3f, 99th %.3f, max %.3f; %.2f us a message\n", name,
                Mean(*times), Percentile(*times, 0.5), Percentile(*times, 0.99),
                Percentile(*times, 1.0), batch > 0 ? Mean(*times) * 1000.0 / batch : 0.0);
  }
  const bool whole = work.received == work.sent && work.disorder == 0;
  if (!whole) ++faults;
  std::printf("  received %lld of %lld, %lld out of order; latency mean %.2f, max %lld steps%s\n",
              work.received, work.sent, work.disorder,
              work.received > 0 ? double(work.late_sum) / double(work.received) : 0.0,
              work.late_max, whole ? "" : "  << MISSING OR OUT OF ORDER");
  if (work.dropped) std::printf("    %zu of them dropped by a full queue\n", work.dropped);
  std::printf("  peak memory: %ld KiB\n", bench::PeakKiB());
  if (faults) std::printf("  FAULT: guaranteed messages were lost or reordered\n");
  return faults ? 1 : 0;
}
