/*
 * Mixes decoded sounds and MIDI songs into interleaved stereo float frames, then sends them as
 * 16-bit samples to a capture file and to an SDL audio queue. Loaded sounds live in an id table
 * and are shared by every voice that plays them. Each channel holds its voices together with a
 * volume fade, pan, effects and 3-D settings. Advance decides how many frames are due and calls
 * Output, which mixes in blocks through Mix. Mix renders each channel's voices into a scratch
 * buffer with RenderVoice, then applies volume, effects and placement before summing. Open creates
 * the device and capture outputs; Close, also run by the destructor, stops every voice first.
 */
#include "platform/Platform_Audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/Platform_Audio_Decode.h"
#include "platform/Platform_Audio_Midi.h"
#include "platform/Platform_Audio_Wav.h"

namespace bk::platform {

namespace {

// Output splits any request into mixes of at most this many frames, which bounds the size of mix_,
// chan_ and out16_.
constexpr int32_t kBlock = 1024;               // frames mixed at a time
// Advance tops the device queue up to this many frames. A queued frame is 4 bytes: two channels of
// 16 bits.
constexpr int32_t kDeviceQueue = 4410;         // frames kept queued on a device (0.1 s)
constexpr double kSpeedOfSound = 343.3;        // units per second
// After the last voice of a channel with effects ends, the channel keeps being processed for this
// long so the effects' output is still heard: 132300 frames.
constexpr int64_t kEffectTail = 3 * kMixRate;  // frames an effect keeps sounding after a sound

double Length(const RVector3& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

// Returns 10^(x/2000), a linear amplitude factor. For example, -600 gives about 0.50, 0 gives 1
// and +1000 gives about 3.16. Values at -10000 and below give exact silence rather than 10^-5.
double GainFromHundredths(double hundredths_db) {
  if (hundredths_db <= kVolumeSilent) return 0;
  return std::pow(10.0, hundredths_db / 2000.0);
}

// A loaded sound is either a decoded clip, or the MIDI file bytes that each Play turns into a
// fresh synthesiser stream.
struct CAudioEngine::RSound {
  RAudioClip clip;
  std::vector<uint8_t> midi;  // a MIDI song, played by a synthesiser per instance
  bool is_midi = false;
};

// One playing instance of a sound. Stop and IsPlaying match on sound_id, while the shared_ptr
// keeps the sound data alive for as long as the voice exists.
struct CAudioEngine::RVoice {
  std::shared_ptr<RSound> sound;
  int32_t sound_id = -1;
  bool loop = false;
  bool primary = false;
  // The upper 32 bits are the frame index and the lower 32 bits the interpolation fraction. For
  // example, 1.5 frames is 0x1'8000'0000.
  uint64_t position = 0;  // frames of the sound, 32.32 fixed point
  // Set only for MIDI voices; RenderVoice then ignores position and clip.
  std::unique_ptr<CMidiStream> midi;
};

struct CAudioEngine::RChannel {
  bool three_d = false;
  double volume = 0;  // hundredths of a decibel now
  double volume_target = 0;
  double volume_step = 0;  // per frame while fading
  // Frames of the fade still to go. Mix lands volume exactly on volume_target when this reaches 0,
  // so rounding in volume_step never leaves a residue.
  int64_t fade_left = 0;   // frames
  int32_t pan = 0;
  std::vector<std::unique_ptr<CAudioEffect>> effects;
  R3DSettings s3d;
  std::vector<RVoice> voices;
  // Frames the effects still run after the voices are gone. Mix keeps processing the channel while
  // this is above 0.
  int64_t tail = 0;
};

struct CAudioEngine::RCapture {
  CWavWriter wav;
};

namespace {

// Standard error goes nowhere while one lives. The audio libraries under SDL (ALSA, JACK,
// PulseAudio) print their own diagnostics there when no sound card is found; the runner
// reports a missing device itself, once, in its own words.
class CQuietStandardError {
 public:
  // Flushes pending output to the real stream, keeps a duplicate of descriptor 2, then points
  // descriptor 2 at /dev/null. If either the duplicate or the open fails, standard error stays as
  // it was.
  CQuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  // Flushes what was written while silenced, so it goes to /dev/null, before restoring the saved
  // descriptor.
  ~CQuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  CQuietStandardError(const CQuietStandardError&) = delete;
  CQuietStandardError& operator=(const CQuietStandardError&) = delete;

 private:
  // Stays -1 when dup failed, in which case the destructor restores nothing.
  int saved_ = -1;
};

}  // namespace

CAudioEngine::CAudioEngine() = default;

CAudioEngine::~CAudioEngine() {
  Close();
}

// Each output that fails is dropped on its own and makes the result false. A missing device
// therefore still leaves capture and the virtual clock working.
bool CAudioEngine::Open(const RAudioOptions& options) {
  Close();
  // A new run starts at time 0 with neutral master settings.
  total_us_ = 0;
  frames_mixed_ = 0;
  master_ = 0;
  tempo_ = 1;
  midi_ = std::make_unique<CMidiLibrary>(options.sound_font, kMixRate);
  bool ok = true;
  if (!options.capture_path.empty()) {
    capture_ = std::make_unique<RCapture>();
    if (!capture_->wav.Open(options.capture_path, kMixRate, 2)) {
      capture_.reset();
      ok = false;
    }
  }
  if (options.device) {
    // Covers both SDL init and device open, where backend libraries may print when no card exists.
    CQuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      sdl_audio_ = true;
      SDL_AudioSpec want{};
      want.freq = kMixRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      // The device's buffer size in frames.
      want.samples = 1024;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      // SDL opens devices paused; unpausing lets the device drain what Output queues.
      if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
    }
    if (device_ == 0) ok = false;
  }
  return ok;
}

// Repeated calls do nothing more. The device and the SDL subsystem are shut down only if they were
// opened, and the capture writer is released.
void CAudioEngine::Close() {
  StopAll();
  if (device_ != 0 || sdl_audio_) {
    CQuietStandardError quiet;
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (sdl_audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl_audio_ = false;
  }
  capture_.reset();
}

// A MIDI song is test-started once, so a song the library cannot play is rejected with -1. Other
// formats must decode to at least one frame, which RenderVoice relies on.
int32_t CAudioEngine::LoadSound(std::span<const uint8_t> bytes) {
  auto s = std::make_shared<RSound>();
  if (DetectAudioFormat(bytes) == AudioFormat::kMidi) {
    // Accept the song only when it can actually be played.
    if (!midi_) midi_ = std::make_unique<CMidiLibrary>(std::string(), kMixRate);
    if (!midi_->Start(bytes, false, 1)) return -1;
    s->midi.assign(bytes.begin(), bytes.end());
    s->is_midi = true;
  } else if (!DecodeAudio(bytes, s->clip) || s->clip.Frames() == 0) {
    return -1;
  }
  return sounds_.Add(std::move(s));
}

// Voices are stopped before the table entry goes, so no voice keeps a freed id.
void CAudioEngine::FreeSound(int32_t sound) {
  if (!SoundExists(sound)) return;
  Stop(sound);
  sounds_.Remove(sound);
}

bool CAudioEngine::SoundExists(int32_t sound) const {
  return sounds_.Exists(sound);
}

// Truncates to whole milliseconds: 66150 frames at 44100 Hz gives 1500. The max guards against a
// rate of 0.
int64_t CAudioEngine::SoundMilliseconds(int32_t sound) const {
  const RSound* s = sounds_.Get(sound);
  if (!s || s->is_midi) return 0;
  return s->clip.Frames() * 1000 / std::max(1, s->clip.rate);
}

int32_t CAudioEngine::CreateChannel(bool three_d) {
  auto c = std::make_unique<RChannel>();
  c->three_d = three_d;
  return channels_.Add(std::move(c));
}

void CAudioEngine::FreeChannel(int32_t channel) {
  channels_.Remove(channel);
}

// Unknown sound or channel ids are ignored. A primary start removes every primary voice on every
// channel, which keeps at most one primary playing. A MIDI voice gets its own stream at the
// current master tempo; if none starts, nothing is added.
void CAudioEngine::Play(int32_t sound, int32_t channel, bool loop, bool primary) {
  const std::shared_ptr<RSound>* held = sounds_.SlotOf(sound);
  RChannel* target = channels_.Get(channel);
  if (!held || !target) return;
  if (primary)
    channels_.ForEach([](int, RChannel& c) {
      std::erase_if(c.voices, [](const RVoice& v) { return v.primary; });
    });
  RVoice v;
  v.sound = *held;
  v.sound_id = sound;
  v.loop = loop;
  v.primary = primary;
  if (v.sound->is_midi) {
    v.midi = midi_ ? midi_->Start(v.sound->midi, loop, tempo_) : nullptr;
    if (!v.midi) return;
  }
  target->voices.push_back(std::move(v));
}

void CAudioEngine::Stop(int32_t sound) {
  channels_.ForEach([&](int, RChannel& c) {
    std::erase_if(c.voices, [&](const RVoice& v) { return v.sound_id == sound; });
  });
}

void CAudioEngine::StopAll() {
  channels_.ForEach([](int, RChannel& c) { c.voices.clear(); });
}

bool CAudioEngine::IsPlaying(int32_t sound) const {
  bool playing = false;
  channels_.ForEach([&](int, const RChannel& c) {
    // Scans every voice on every channel; instances of one sound can sit on several channels.
    for (const RVoice& v : c.voices) playing = playing || v.sound_id == sound;
  });
  return playing;
}

// Clamps the level to -10000..0 and restarts the fade from the current, possibly mid-fade, level.
// For example, 0 to -3000 over 500 ms is 22050 frames at about -0.136 per frame. A fade of 0 ms or
// less jumps at once.
void CAudioEngine::SetVolume(int32_t channel, int32_t hundredths_db, int32_t fade_ms) {
  RChannel* found = channels_.Get(channel);
  if (!found) return;
  RChannel& c = *found;
  c.volume_target = std::clamp(hundredths_db, kVolumeSilent, 0);
  // Computed in 64 bits because fade_ms * 44100 overflows int32 beyond about 48.7 s.
  const int64_t frames = int64_t(std::max(fade_ms, 0)) * kMixRate / 1000;
  if (frames <= 0) {
    c.volume = c.volume_target;
    c.fade_left = 0;
  } else {
    c.fade_left = frames;
    c.volume_step = (c.volume_target - c.volume) / double(frames);
  }
}

int32_t CAudioEngine::Volume(int32_t channel) const {
  const RChannel* c = channels_.Get(channel);
  return c ? int32_t(std::lround(c->volume)) : 0;
}

void CAudioEngine::SetPan(int32_t channel, int32_t pan) {
  if (RChannel* c = channels_.Get(channel)) c->pan = std::clamp(pan, -10000, 10000);
}

// Resetting tail means the old effects' decay does not keep the channel mixing.
void CAudioEngine::SetEffects(int32_t channel, std::span<const EffectType> list) {
  RChannel* found = channels_.Get(channel);
  if (!found) return;
  RChannel& c = *found;
  c.effects.clear();
  for (EffectType t : list) c.effects.push_back(MakeEffect(t, kMixRate));
  c.tail = 0;
}

CAudioEffect* CAudioEngine::FindEffect(int32_t channel, EffectType type) {
  RChannel* c = channels_.Get(channel);
  if (!c) return nullptr;
  for (auto& e : c->effects)
    if (e->type() == type) return e.get();
  return nullptr;
}

int32_t CAudioEngine::EffectCount(int32_t channel) const {
  const RChannel* c = channels_.Get(channel);
  return c ? int32_t(c->effects.size()) : 0;
}

// The pointer stays valid while the channel exists, because channels are held by unique_ptr.
R3DSettings* CAudioEngine::Settings3D(int32_t channel) {
  RChannel* c = channels_.Get(channel);
  return c && c->three_d ? &c->s3d : nullptr;
}

void CAudioEngine::SetMasterVolume(int32_t hundredths_db) {
  master_ = std::clamp(hundredths_db, kVolumeSilent, 1000);
}

// Applies to running MIDI voices now, and through tempo_ to songs started later.
void CAudioEngine::SetMasterTempo(double factor) {
  tempo_ = factor;
  channels_.ForEach([&](int, RChannel& c) {
    for (RVoice& v : c.voices)
      if (v.midi) v.midi->SetTempo(factor);
  });
}

// Adds one voice's frames into buf (it does not overwrite), resampling the clip to kMixRate with
// linear interpolation. Returns false once a non-looping voice has passed its end, and Mix then
// drops it.
bool CAudioEngine::RenderVoice(RVoice& v, const RChannel& c, float* buf, int32_t frames) {
  if (v.midi) return v.midi->Render(buf, frames);
  const RAudioClip& clip = v.sound->clip;
  const int64_t count = clip.Frames();
  const int ch = clip.channels;
  // For example, a 22050 Hz clip gives 0.5, so each output frame advances half a source frame.
  double speed = double(clip.rate) / kMixRate;
  if (c.three_d) {
    // Doppler: the pitch rises while the source comes closer.
    const double dist = Length(c.s3d.position);
    if (dist > 0) {
      const RVector3& p = c.s3d.position;
      const RVector3& u = c.s3d.velocity;
      // The velocity's component along the direction away from the listener; it is negative while
      // the source approaches.
      const double away = (u.x * p.x + u.y * p.y + u.z * p.z) / dist;
      // The factor is c / (c + away). A source closing at 34.33 units/s gives 343.3 / 308.97 ≈
      // 1.111. The max with 1 keeps the divisor positive at or beyond the speed of sound.
      speed *= std::clamp(kSpeedOfSound / std::max(kSpeedOfSound + away, 1.0), 0.25, 4.0);
    }
  }
  // Converts speed to 32.32 fixed point; speed 0.5 gives 0x80000000. The floor of 1 ensures the
  // position always moves.
  const uint64_t step = std::max<uint64_t>(1, uint64_t(std::llround(speed * 4294967296.0)));
  const uint64_t end = uint64_t(count) << 32;
  // count is at least 1, so this cannot underflow. Below last, frame at + 1 is inside the clip.
  const uint64_t last = uint64_t(count - 1) << 32;  // from here on the next frame wraps
  const int16_t* data = clip.samples.data();
  constexpr float kScale = 1.0f / 32768.0f;
  constexpr double kFraction = 1.0 / 4294967296.0;
  int32_t i = 0;
  while (i < frames) {
    if (v.position >= end) {
      if (!v.loop) return false;
      // The modulo keeps the fractional part across the wrap.
      v.position %= end;
    }
    // The stretch in which frame `at + 1` exists needs no wrapping: the tight loops.
    if (v.position < last) {
      // The number of steps that still start below last, rounded up. With last - position equal to
      // 2.5 frames and step 1, positions +0, +1 and +2 fit, giving 3.
      const uint64_t fit = (last - v.position + step - 1) / step;
      const int32_t n = int32_t(std::min<uint64_t>(fit, uint64_t(frames - i)));
      float* out = buf + 2 * i;
      uint64_t pos = v.position;
      // At the mix rate with no fraction, samples are copied without interpolation.
      if (step == (uint64_t(1) << 32) && (pos & 0xFFFFFFFFu) == 0) {
        const int16_t* src = data + (pos >> 32) * ch;
        if (ch == 1)
          for (int32_t k = 0; k < n; ++k) {
            const float a = src[k] * kScale;
            out[2 * k] += a;
            out[2 * k + 1] += a;
          }
        else
          for (int32_t k = 0; k < 2 * n; ++k) out[k] += src[k] * kScale;
        pos += uint64_t(n) << 32;
      } else if (ch == 1) {
        for (int32_t k = 0; k < n; ++k, pos += step) {
          const int16_t* p = data + (pos >> 32);
          const float f = float(double(pos & 0xFFFFFFFFu) * kFraction);
          const float a = (p[0] + (p[1] - p[0]) * f) * kScale;
          out[2 * k] += a;
          out[2 * k + 1] += a;
        }
      } else {
        for (int32_t k = 0; k < n; ++k, pos += step) {
          const int16_t* p = data + 2 * (pos >> 32);
          const float f = float(double(pos & 0xFFFFFFFFu) * kFraction);
          out[2 * k] += (p[0] + (p[2] - p[0]) * f) * kScale;
          out[2 * k + 1] += (p[1] + (p[3] - p[1]) * f) * kScale;
        }
      }
      v.position = pos;
      i += n;
      continue;
    }
    // The last frame of the sound: its partner is the first frame when looping.
    const int64_t at = int64_t(v.position >> 32);
    const int64_t next = v.loop ? 0 : at;
    const float f = float(double(v.position & 0xFFFFFFFFu) * kFraction);
    for (int k = 0; k < 2; ++k) {
      const int src = ch == 1 ? 0 : k;
      const float a = data[at * ch + src] * kScale;
      const float b = data[next * ch + src] * kScale;
      // At an exact frame position, the sample is used as is.
      buf[2 * i + k] += f == 0 ? a : a + (b - a) * f;
    }
    v.position += step;
    ++i;
  }
  return v.loop || v.position < end;
}

// Overwrites out with the sum of all channels. For each channel it advances the fade, skips the
// channel if it has neither voices nor tail, renders voices into chan_, applies volume times
// master, folds 3-D channels to mono, runs effects in order, then places the result with pan or
// 3-D gains.
void CAudioEngine::Mix(float* out, int32_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  const double master = GainFromHundredths(master_);
  chan_.resize(size_t(2 * frames));
  float* buf = chan_.data();
  channels_.ForEach([&](int, RChannel& c) {
    const double volume_start = c.volume;
    // The fade advances before rendering, even on silent channels. volume_start keeps the block's
    // starting level for the ramp.
    const int64_t fading = std::min<int64_t>(c.fade_left, frames);
    // Fades move on whether or not anything plays.
    if (c.fade_left > 0) {
      c.fade_left -= fading;
      c.volume = c.fade_left == 0 ? c.volume_target : c.volume + c.volume_step * double(fading);
    }
    if (c.voices.empty() && c.tail <= 0) return;
    std::fill(buf, buf + 2 * frames, 0.0f);
    std::erase_if(c.voices, [&](RVoice& v) { return !RenderVoice(v, c, buf, frames); });
    // Volume, as a ramp in decibels while fading.
    if (fading > 0 || volume_start != c.volume) {
      for (int32_t i = 0; i < frames; ++i) {
        // Frames inside the fade follow the decibel ramp, and frames after it use the reached
        // level.
        const double db = i < fading ? volume_start + c.volume_step * double(i) : c.volume;
        const float g = float(GainFromHundredths(db) * master);
        buf[2 * i] *= g;
        buf[2 * i + 1] *= g;
      }
    } else {
      const float g = float(GainFromHundredths(c.volume) * master);
      if (g != 1.0f)
        for (int32_t i = 0; i < 2 * frames; ++i) buf[i] *= g;
    }
    if (c.three_d)
      for (int32_t i = 0; i < frames; ++i)
        buf[2 * i] = buf[2 * i + 1] = 0.5f * (buf[2 * i] + buf[2 * i + 1]);
    for (auto& e : c.effects) e->Process(buf, frames);
    // While voices play, tail is reloaded to kEffectTail if the channel has effects and to 0
    // otherwise. It then counts down per block, so a channel without effects is skipped as soon as
    // its last voice ends.
    if (!c.voices.empty())
      c.tail = c.effects.empty() ? 0 : kEffectTail;
    else
      c.tail -= frames;
    float left = 1, right = 1;
    if (c.three_d) {
      const R3DSettings& s = c.s3d;
      const double dist = Length(s.position);
      const double lo = std::max(s.min_distance, 1e-9);
      // With a minimum of 1, a source at distance 4 gets 0.25. Nearer than the minimum gives 1,
      // and beyond the maximum the gain stays at min/max.
      const double clamped = std::clamp(dist, lo, std::max(lo, s.max_distance));
      double gain = lo / clamped;
      // Cone: the angle between the cone's axis and the way to the listener.
      const double axis = Length(s.cone_orientation);
      if (dist > 0 && axis > 0 && (s.inside_angle < 360 || s.outside_angle < 360)) {
        const RVector3& o = s.cone_orientation;
        const RVector3& p = s.position;
        // The cosine between the cone axis and the direction from the source to the listener,
        // which is -position.
        const double cosine = -(o.x * p.x + o.y * p.y + o.z * p.z) / (axis * dist);
        // The off-axis angle times two, in degrees, so it compares with the full cone angles. For
        // example, 30 degrees off axis gives 60.
        const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * 360 / std::numbers::pi;
        double db = 0;
        if (angle >= s.outside_angle)
          db = s.outside_volume;
        else if (angle > s.inside_angle)
          db = s.outside_volume * (angle - s.inside_angle) /
               double(s.outside_angle - s.inside_angle);
        gain *= GainFromHundredths(db);
      }
      // Constant-power placement from the source's sideways share of its direction.
      const double side = dist > 0 ? std::clamp(s.position.x / dist, -1.0, 1.0) : 0.0;
      const double theta = (side + 1) * std::numbers::pi / 4;
      left = float(gain * std::min(1.0, std::sqrt(2.0) * std::cos(theta)));
      // Hard left (side -1) gives theta 0, so left is 1 and right 0. Straight ahead gives theta
      // pi/4, and the sqrt(2) factor brings both sides to 1.
      right = float(gain * std::min(1.0, std::sqrt(2.0) * std::sin(theta)));
    } else if (c.pan > 0) {
      // Pan 600 attenuates the left side by 6 dB, to about 0.50.
      left = float(GainFromHundredths(-c.pan));
    } else if (c.pan < 0) {
      right = float(GainFromHundredths(c.pan));
    }
    for (int32_t i = 0; i < frames; ++i) {
      out[2 * i] += buf[2 * i] * left;
      out[2 * i + 1] += buf[2 * i + 1] * right;
    }
  });
  // Counts frames from direct Mix calls as well, which lowers what the virtual clock still owes.
  frames_mixed_ += frames;
}

void CAudioEngine::Output(int64_t frames) {
  while (frames > 0) {
    const int32_t n = int32_t(std::min<int64_t>(frames, kBlock));
    mix_.resize(size_t(2 * n));
    Mix(mix_.data(), n);
    // Conversion happens only when there is somewhere to send the frames.
    if (capture_ || device_ != 0) {
      out16_.resize(size_t(2 * n));
      for (int32_t i = 0; i < 2 * n; ++i) {
        const float v = mix_[size_t(i)] * 32768.0f;
        // Saturate; a value that is not a number (a broken effect state) is silence.
        out16_[size_t(i)] = v == v ? int16_t(std::lround(std::clamp(v, -32768.0f, 32767.0f))) : 0;
      }
      if (capture_) capture_->wav.Append(out16_);
      // The size is in bytes: two per 16-bit sample.
      if (device_ != 0) SDL_QueueAudio(device_, out16_.data(), uint32_t(out16_.size() * 2));
    }
    frames -= n;
  }
}

void CAudioEngine::Advance(int64_t microseconds) {
  if (device_ != 0) {
    // Bytes divided by 4 gives stereo 16-bit frames. With 3000 frames queued, 1410 are mixed.
    const int64_t queued = int64_t(SDL_GetQueuedAudioSize(device_)) / 4;
    Output(std::max<int64_t>(0, kDeviceQueue - queued));
    return;
  }
  if (microseconds <= 0) return;
  total_us_ += microseconds;
  // Equals floor(total_us * 44100 / 1e6), split so the product stays in range. One step of 16667
  // µs is due 735 frames; three steps (50001 µs) are due 2205. A negative difference mixes
  // nothing.
  const int64_t due = total_us_ / 1000000 * kMixRate + total_us_ % 1000000 * kMixRate / 1000000;
  Output(due - frames_mixed_);
}

}  // namespace bk::platform
