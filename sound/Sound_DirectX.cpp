/*
 * Keeps a table of sample slots over the audio engine and routes every sample operation by its
 * kind. Kinds 0 to 2 get a decoded sound and a channel of their own, so volume, pan, effects and
 * 3-D settings act on that channel through Mixed. Kind 3 holds only a file name and plays through
 * one shared player sound on the player channel; whenever a file cannot be loaded in the mixer, or
 * there is no performance, a sample falls back to kind 3. Initialise must run before samples are
 * made, and ShutDown frees every sample and the player before closing the engine.
 */
#include "sound/Sound_DirectX.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>

#include "platform/Platform_Files.h"
#include "script/Variable_Class.h"

namespace bk {

namespace {

using platform::EffectType;

// The effect list of a bit set, in the order the channel processes it. Bit 64 gives two
// equalisers, one before and one after reverb and compressor; the first is the one the
// equaliser parameters change.
std::vector<EffectType> EffectList(int32_t bits) {
  // Adds the effects in a fixed order, whatever order the bits are in: bits 3 give chorus then
  // echo, and bits 80 (64 plus 16) give equaliser, reverb, equaliser.
  std::vector<EffectType> list;
  auto add = [&](int32_t bit, EffectType t) {
    if (bits & bit) list.push_back(t);
  };
  add(kSoundEffectChorus, EffectType::kChorus);
  add(kSoundEffectEcho, EffectType::kEcho);
  add(kSoundEffectFlanger, EffectType::kFlanger);
  add(kSoundEffectGargle, EffectType::kGargle);
  add(kSoundEffectEqualizer, EffectType::kParamEq);
  add(kSoundEffectReverb, EffectType::kReverb);
  add(kSoundEffectCompressor, EffectType::kCompressor);
  add(kSoundEffectEqualizer, EffectType::kParamEq);
  add(kSoundEffectDistortion, EffectType::kDistortion);
  add(kSoundEffectEnvReverb, EffectType::kEnvReverb);
  return list;
}

std::optional<std::filesystem::path> ExistingFile(const std::string& name) {
  std::optional<std::filesystem::path> p = platform::HostPath(name);
  std::error_code ec;
  // Missing host paths and anything that is not a regular file both give nullopt; the error code
  // keeps the query from throwing.
  if (!p || !std::filesystem::is_regular_file(*p, ec)) return std::nullopt;
  return p;
}

}  // namespace

int32_t SampleVolume(double v) {
  // Linear from -9600 to 0: v = 0.5 gives 4800 - 9600 = -4800, and v = 1 gives 0. Nothing is
  // clamped here.
  return RoundInt32(v * 9600) - 9600;
}

int32_t MasterVolumeLevel(double v) {
  // v = 0.5 gives 5500 - 10000 = -4500; v = 1 gives 1000, and v = 2 gives 12000, which is clamped
  // to 1000.
  return std::clamp(RoundInt32(v * 11000 - 10000), -10000, 1000);
}

CSoundSystem::CSoundSystem() = default;
CSoundSystem::~CSoundSystem() {
  ShutDown();
}

bool CSoundSystem::Initialise(const RSoundOptions& options) {
  // Re-initialising first closes the engine and frees all samples, so ids from the earlier run
  // become invalid.
  if (initialised_) ShutDown();
  samples_.clear();
  platform::RAudioOptions audio;
  audio.device = !options.headless;
  audio.capture_path = options.capture_path;
  audio.sound_font = options.sound_font;
  engine_.Open(audio);
  initialised_ = true;
  // Headless runs on the virtual clock, which is always there.
  performance_ = options.headless || engine_.HasDevice();
  if (!performance_) Show(kMsgNoSoundDevice);
  player_channel_ = engine_.CreateChannel(false);
  player_file_.clear();
  player_sound_ = -1;
  // Fails only when a capture path was asked for and the engine is not capturing.
  return options.capture_path.empty() || engine_.Capturing();
}

void CSoundSystem::ShutDown() {
  if (!initialised_) return;
  // Samples and the player sound are freed while the engine is still open, since their handles
  // belong to it.
  FreeAll();
  samples_.clear();
  if (player_sound_ >= 0) engine_.FreeSound(player_sound_);
  player_sound_ = -1;
  player_file_.clear();
  engine_.FreeChannel(player_channel_);
  player_channel_ = -1;
  engine_.Close();
  initialised_ = false;
  performance_ = false;
}

int32_t CSoundSystem::AllocateSample(int32_t kind) {
  size_t slot = 0;
  while (slot < samples_.size() && samples_[slot].used) ++slot;
  if (slot == samples_.size()) samples_.emplace_back();
  // Without performance every request becomes kind 3, and a kind outside 0 to 2 falls through to
  // kind 3 below.
  if (!performance_) kind = 3;
  RSoundSample& s = samples_[slot];
  s = RSoundSample();
  s.used = true;
  s.kind = kind;
  if (kind >= 0 && kind <= 2)
    s.channel = engine_.CreateChannel(kind == 2);
  else
    s.kind = 3;
  return int32_t(slot);
}

int32_t CSoundSystem::LoadFromMemory(std::span<const uint8_t> bytes, int32_t kind) {
  if (!performance_) return -1;
  const int32_t id = AllocateSample(kind);
  RSoundSample& s = samples_[size_t(id)];
  // Even with performance, a decode failure releases the channel and marks the slot kind 3.
  if (s.kind != 3) {
    s.sound = engine_.LoadSound(bytes);
    if (s.sound < 0) {
      engine_.FreeChannel(s.channel);
      s.channel = -1;
      s.kind = 3;
    }
  }
  if (s.kind == 3) {
    // From memory there is no file for the player, so a kind-3 slot is released and -1 tells the
    // caller to use another route.
    FreeSample(id);
    return -1;
  }
  return id;
}

int32_t CSoundSystem::LoadFromFile(const std::string& name, int32_t kind) {
  const std::optional<std::filesystem::path> path = ExistingFile(name);
  if (!path) return -1;
  const int32_t id = AllocateSample(kind);
  RSoundSample& s = samples_[size_t(id)];
  if (s.kind != 3) {
    std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(*path);
    s.sound = bytes ? engine_.LoadSound(*bytes) : -1;
    if (s.sound < 0) {
      engine_.FreeChannel(s.channel);
      s.channel = -1;
      s.kind = 3;
    }
  }
  // Unlike loading from memory, the slot is kept as kind 3 and remembers the name, so Play can
  // later hand the file to the player.
  if (s.kind == 3) s.file_name = name;
  return id;
}

void CSoundSystem::FreeSample(int32_t id) {
  if (id < 0 || size_t(id) >= samples_.size() || !samples_[size_t(id)].used) return;
  RSoundSample& s = samples_[size_t(id)];
  if (s.kind == 3) {
    // A kind-3 slot owns no engine handles; stopping it stops the player only if the player has
    // this file open.
    Stop(id);
  } else {
    engine_.FreeSound(s.sound);
    engine_.FreeChannel(s.channel);
  }
  s = RSoundSample();
}

void CSoundSystem::FreeAll() {
  for (size_t i = 0; i < samples_.size(); ++i) FreeSample(int32_t(i));
}

const RSoundSample* CSoundSystem::Sample(int32_t id) const {
  if (id < 0 || size_t(id) >= samples_.size() || !samples_[size_t(id)].used) return nullptr;
  return &samples_[size_t(id)];
}

RSoundSample* CSoundSystem::Mixed(int32_t id) {
  if (id < 0 || size_t(id) >= samples_.size()) return nullptr;
  RSoundSample& s = samples_[size_t(id)];
  return s.used && s.kind != 3 ? &s : nullptr;
}

void CSoundSystem::Play(int32_t id, bool loop) {
  const RSoundSample* sample = Sample(id);
  if (!sample) return;
  const RSoundSample& s = *sample;
  if (s.kind != 3) {
    // The last argument is true only for background music (kind 1).
    engine_.Play(s.sound, s.channel, loop, s.kind == 1);
    return;
  }
  // Names longer than 126 characters are refused with a message before the player is touched.
  if (s.file_name.size() > kMaxPlayerFileName) {
    Show(kMsgMusicNameTooLong);
    return;
  }
  const std::optional<std::filesystem::path> path = ExistingFile(s.file_name);
  if (!path) return;
  // The player closes what it had open and opens this file; a file it cannot play stays
  // open and silent, as the player's own errors are not reported.
  if (player_sound_ >= 0) engine_.FreeSound(player_sound_);
  player_sound_ = -1;
  player_file_ = s.file_name;
  if (std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(*path))
    player_sound_ = engine_.LoadSound(*bytes);
  if (player_sound_ >= 0) engine_.Play(player_sound_, player_channel_, loop, false);
}

void CSoundSystem::Stop(int32_t id) {
  const RSoundSample* s = Sample(id);
  if (!s) return;
  if (s->kind != 3) {
    engine_.Stop(s->sound);
  } else if (!player_file_.empty() && player_file_ == s->file_name) {
    // Several samples could name one file; any of them stops the single player sound.
    if (player_sound_ >= 0) engine_.Stop(player_sound_);
  }
}

void CSoundSystem::StopAll() {
  for (size_t i = 0; i < samples_.size(); ++i) Stop(int32_t(i));
}

bool CSoundSystem::IsPlaying(int32_t id) const {
  const RSoundSample* s = Sample(id);
  if (!s) return false;
  if (s->kind != 3) return engine_.IsPlaying(s->sound);
  // True only when the player's open file is this sample's file and that sound is loaded and
  // playing.
  return !player_file_.empty() && player_file_ == s->file_name && player_sound_ >= 0 &&
         engine_.IsPlaying(player_sound_);
}

void CSoundSystem::SetVolume(int32_t id, double v, int32_t fade_ms) {
  if (RSoundSample* s = Mixed(id)) engine_.SetVolume(s->channel, SampleVolume(v), fade_ms);
}

void CSoundSystem::SetPan(int32_t id, double p) {
  // A 3-D channel is placed by its position; pan does not apply to it.
  if (RSoundSample* s = Mixed(id); s && s->kind != 2)
    engine_.SetPan(s->channel, RoundInt32(p * 10000));
}

void CSoundSystem::SetEffects(int32_t id, int32_t bits) {
  if (RSoundSample* s = Mixed(id)) engine_.SetEffects(s->channel, EffectList(bits));
}

template <class P>
void CSoundSystem::SetEffectParams(int32_t id, EffectType type, const P& p,
                                   bool (*set)(platform::CAudioEffect&, const P&)) {
  RSoundSample* s = Mixed(id);
  if (!s) return;
  // Parameters reach only an effect already on the channel, so the effect must first be enabled
  // with SetEffects; otherwise the call does nothing.
  if (platform::CAudioEffect* e = engine_.FindEffect(s->channel, type)) set(*e, p);
}

void CSoundSystem::SetChorus(int32_t id, const platform::RChorusParams& p) {
  SetEffectParams(id, EffectType::kChorus, p, &platform::SetChorus);
}
void CSoundSystem::SetFlanger(int32_t id, const platform::RChorusParams& p) {
  SetEffectParams(id, EffectType::kFlanger, p, &platform::SetChorus);
}
void CSoundSystem::SetEcho(int32_t id, const platform::REchoParams& p) {
  SetEffectParams(id, EffectType::kEcho, p, &platform::SetEcho);
}
void CSoundSystem::SetGargle(int32_t id, const platform::RGargleParams& p) {
  SetEffectParams(id, EffectType::kGargle, p, &platform::SetGargle);
}
void CSoundSystem::SetEqualizer(int32_t id, const platform::RParamEqParams& p) {
  SetEffectParams(id, EffectType::kParamEq, p, &platform::SetParamEq);
}
void CSoundSystem::SetReverb(int32_t id, const platform::RReverbParams& p) {
  SetEffectParams(id, EffectType::kReverb, p, &platform::SetReverb);
}
void CSoundSystem::SetCompressor(int32_t id, const platform::RCompressorParams& p) {
  SetEffectParams(id, EffectType::kCompressor, p, &platform::SetCompressor);
}

namespace {
bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}
}  // namespace

// 3-D values that are not finite numbers are refused: they would make the channel's whole
// mix undefined.
void CSoundSystem::Set3DPosition(int32_t id, double x, double y, double z) {
  if (!Finite({x, y, z})) return;
  if (RSoundSample* s = Mixed(id))
    if (platform::R3DSettings* d = engine_.Settings3D(s->channel)) d->position = {x, y, z};
}

void CSoundSystem::Set3DVelocity(int32_t id, double x, double y, double z) {
  if (!Finite({x, y, z})) return;
  if (RSoundSample* s = Mixed(id))
    if (platform::R3DSettings* d = engine_.Settings3D(s->channel)) d->velocity = {x, y, z};
}

void CSoundSystem::Set3DDistance(int32_t id, double minimum, double maximum) {
  if (!Finite({minimum, maximum})) return;
  if (RSoundSample* s = Mixed(id))
    if (platform::R3DSettings* d = engine_.Settings3D(s->channel)) {
      d->min_distance = minimum;
      d->max_distance = maximum;
    }
}

void CSoundSystem::Set3DCone(int32_t id, double x, double y, double z, int32_t inside,
                             int32_t outside, int32_t outside_volume) {
  if (RSoundSample* s = Mixed(id))
    if (platform::R3DSettings* d = engine_.Settings3D(s->channel)) {
      d->cone_orientation = {x, y, z};
      d->inside_angle = std::clamp(inside, 0, 360);
      d->outside_angle = std::clamp(outside, d->inside_angle, 360);
      // Each angle is clamped to 0..360 and the outside angle to at least the inside one: inside
      // 90 and outside 30 give an outside angle of 90. The outside volume is clamped to -10000..0.
      d->outside_volume = std::clamp(outside_volume, -10000, 0);
    }
}

void CSoundSystem::SetMasterVolume(double v) {
  engine_.SetMasterVolume(MasterVolumeLevel(v));
}

void CSoundSystem::SetBackgroundTempo(double factor) {
  // NaN would slip through clamp, so it is first set to the lowest tempo, 0.01; other values are
  // clamped to 0.01..100, so 200 gives 100.
  if (std::isnan(factor)) factor = 0.01;
  engine_.SetMasterTempo(std::clamp(factor, 0.01, 100.0));
}

}  // namespace bk
