/*
 * FluidSynth is opened at run time and its functions are gathered into RFluidApi.
 * CMidiLibrary::Available probes once, with a synth that keeps the sound font loaded for the
 * library's lifetime. Start gives each song its own settings, synth and player fed from memory,
 * unwrapping RMID files first. CMidiStream::Render adds the synth output to a stereo buffer and
 * reports whether the song is still playing. Streams hold a raw pointer to the library's function
 * table, so the library must outlive every stream it starts.
 */
#include "platform/Platform_Audio_Midi.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <cstring>
#include <filesystem>

namespace bk::platform {

struct RFluidApi {
  void* lib = nullptr;
// Each field takes the exact pointer type of the header's function, so calls through the table are
// type-checked.
#define BK_FLUID(name) decltype(&::name) name = nullptr;
  BK_FLUID(new_fluid_settings)
  BK_FLUID(delete_fluid_settings)
  BK_FLUID(fluid_settings_setnum)
  BK_FLUID(fluid_settings_setint)
  BK_FLUID(fluid_settings_setstr)
  BK_FLUID(new_fluid_synth)
  BK_FLUID(delete_fluid_synth)
  BK_FLUID(fluid_synth_sfload)
  BK_FLUID(fluid_synth_write_float)
  BK_FLUID(new_fluid_player)
  BK_FLUID(delete_fluid_player)
  BK_FLUID(fluid_player_add_mem)
  BK_FLUID(fluid_player_play)
  BK_FLUID(fluid_player_stop)
  BK_FLUID(fluid_player_set_loop)
  BK_FLUID(fluid_player_get_status)
  BK_FLUID(fluid_player_set_tempo)
  BK_FLUID(fluid_set_log_function)
#undef BK_FLUID

  bool Load() {
    // Only this library name is tried; if it fails to open, MIDI is unavailable.
    lib = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    bool ok = true;
    // Casts each dlsym result to its field's type. Any missing required symbol makes Load fail,
    // but the other fields are still filled.
    auto get = [&](auto& fn, const char* name, bool required) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn && required) ok = false;
    };
#define BK_GET(name) get(name, #name, true);
    BK_GET(new_fluid_settings)
    BK_GET(delete_fluid_settings)
    BK_GET(fluid_settings_setnum)
    BK_GET(fluid_settings_setint)
    BK_GET(fluid_settings_setstr)
    BK_GET(new_fluid_synth)
    BK_GET(delete_fluid_synth)
    BK_GET(fluid_synth_sfload)
    BK_GET(fluid_synth_write_float)
    BK_GET(new_fluid_player)
    BK_GET(delete_fluid_player)
    BK_GET(fluid_player_add_mem)
    BK_GET(fluid_player_play)
    BK_GET(fluid_player_stop)
    BK_GET(fluid_player_set_loop)
    BK_GET(fluid_player_get_status)
    BK_GET(fluid_set_log_function)
#undef BK_GET
    get(fluid_player_set_tempo, "fluid_player_set_tempo", false);  // newer libraries only
    return ok;
  }
};

namespace {

// The player reports the end only once the last notes have died away; nothing needs to be
// rendered after that.
constexpr double kTailSeconds = 0.0;

fluid_settings_t* MakeSettings(const RFluidApi& f, int32_t rate) {
  fluid_settings_t* s = f.new_fluid_settings();
  if (!s) return nullptr;
  // The synth renders at the mix rate, so Render's frames need no resampling.
  f.fluid_settings_setnum(s, "synth.sample-rate", double(rate));
  f.fluid_settings_setnum(s, "synth.gain", 0.5);
  // One core and the sample timer: no worker threads, and the song advances exactly with
  // the frames rendered.
  f.fluid_settings_setint(s, "synth.cpu-cores", 1);
  f.fluid_settings_setstr(s, "player.timing-source", "sample");
  return s;
}

// The MIDI data inside an RMID wrapper, or the bytes as they are.
std::span<const uint8_t> MidiPayload(std::span<const uint8_t> b) {
  // Without a RIFF header, the bytes pass through unchanged.
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return b;
  // Chunks start after the 12-byte RIFF header. Each has a 4-byte id and a little-endian size, and
  // odd sizes are padded to even.
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = uint32_t(b[at + 4]) | uint32_t(b[at + 5]) << 8 |
                          uint32_t(b[at + 6]) << 16 | uint32_t(b[at + 7]) << 24;
    if (!std::memcmp(b.data() + at, "data", 4))
      return b.subspan(at + 8, std::min<size_t>(size, b.size() - at - 8));
    at += 8 + size_t(size) + (size & 1);
  }
  // A RIFF file with no data chunk yields an empty span, which Start rejects.
  return {};
}

}  // namespace

// Returns the first existing path from the list, or an empty string; the error_code overload keeps
// filesystem errors from throwing.
std::string DefaultSoundFont() {
  for (const char* p :
       {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"}) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return {};
}

CMidiLibrary::CMidiLibrary(std::string sound_font, int32_t rate)
    : font_(std::move(sound_font)), rate_(rate) {}

CMidiLibrary::~CMidiLibrary() {
  // The keeper synth is deleted before its settings.
  if (api_ && keeper_) api_->delete_fluid_synth(static_cast<fluid_synth_t*>(keeper_));
  if (api_ && keeper_settings_)
    api_->delete_fluid_settings(static_cast<fluid_settings_t*>(keeper_settings_));
  // The library stays loaded: unloading it while other engines may use it is not worth it.
}

bool CMidiLibrary::Available() {
  // The probe runs once; later calls repeat its result, including a failure.
  if (tried_) return keeper_ != nullptr;
  tried_ = true;
  if (font_.empty()) font_ = DefaultSoundFont();
  if (font_.empty()) return false;
  auto api = std::make_unique<RFluidApi>();
  if (!api->Load()) return false;
  // The library reports through its own log; the runner has nothing to show from it.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    api->fluid_set_log_function(level, nullptr, nullptr);
  fluid_settings_t* s = MakeSettings(*api, rate_);
  fluid_synth_t* synth = s ? api->new_fluid_synth(s) : nullptr;
  if (!synth || api->fluid_synth_sfload(synth, font_.c_str(), 1) == FLUID_FAILED) {
    if (synth) api->delete_fluid_synth(synth);
    if (s) api->delete_fluid_settings(s);
    return false;
  }
  // State is stored only after every step succeeds; keeper_ being set is what later calls report.
  keeper_settings_ = s;
  keeper_ = synth;
  api_ = std::move(api);
  return true;
}

std::unique_ptr<CMidiStream> CMidiLibrary::Start(std::span<const uint8_t> midi, bool loop,
                                                 double tempo) {
  if (!Available()) return nullptr;
  const std::span<const uint8_t> data = MidiPayload(midi);
  // The payload must start with MThd and hold at least its 14-byte header.
  if (data.size() < 14 || std::memcmp(data.data(), "MThd", 4) != 0) return nullptr;
  const RFluidApi& f = *api_;
  // The stream exists before any resource, so each early nullptr return frees whatever was already
  // created, through its destructor.
  std::unique_ptr<CMidiStream> m(new CMidiStream());
  m->api_ = &f;
  m->rate_ = rate_;
  fluid_settings_t* s = MakeSettings(f, rate_);
  m->settings_ = s;
  fluid_synth_t* synth = s ? f.new_fluid_synth(s) : nullptr;
  m->synth_ = synth;
  if (!synth || f.fluid_synth_sfload(synth, font_.c_str(), 1) == FLUID_FAILED) return nullptr;
  fluid_player_t* player = f.new_fluid_player(synth);
  m->player_ = player;
  if (!player || f.fluid_player_add_mem(player, data.data(), data.size()) != FLUID_OK)
    return nullptr;
  // -1 loops forever; 1 plays once.
  f.fluid_player_set_loop(player, loop ? -1 : 1);
  // Called before play. It does nothing on library versions without the tempo function.
  m->SetTempo(tempo);
  if (f.fluid_player_play(player) != FLUID_OK) return nullptr;
  return m;
}

CMidiStream::~CMidiStream() {
  if (!api_) return;
  // The player is stopped and deleted before the synth it drives, and the synth before its
  // settings.
  if (player_) {
    api_->fluid_player_stop(static_cast<fluid_player_t*>(player_));
    api_->delete_fluid_player(static_cast<fluid_player_t*>(player_));
  }
  if (synth_) api_->delete_fluid_synth(static_cast<fluid_synth_t*>(synth_));
  if (settings_) api_->delete_fluid_settings(static_cast<fluid_settings_t*>(settings_));
}

void CMidiStream::SetTempo(double factor) {
  if (api_ && player_ && api_->fluid_player_set_tempo)
    api_->fluid_player_set_tempo(static_cast<fluid_player_t*>(player_), FLUID_PLAYER_TEMPO_INTERNAL,
                                 factor);
}

bool CMidiStream::Render(float* lr, int32_t frames) {
  // Zero or negative frames render nothing and only report state.
  if (frames <= 0) return tail_ != 0;
  left_.assign(size_t(frames), 0.0f);
  right_.assign(size_t(frames), 0.0f);
  // Fills separate left and right buffers, each at offset 0 with stride 1.
  api_->fluid_synth_write_float(static_cast<fluid_synth_t*>(synth_), frames, left_.data(), 0, 1,
                                right_.data(), 0, 1);
  // The output is added, so it mixes over what lr already holds.
  for (int32_t i = 0; i < frames; ++i) {
    lr[2 * i] += left_[size_t(i)];
    lr[2 * i + 1] += right_[size_t(i)];
  }
  // While tail_ is negative, the player is polled. Once it reports done, tail_ becomes
  // kTailSeconds times the rate, which is 0 here, so this call already returns false.
  if (tail_ < 0 &&
      api_->fluid_player_get_status(static_cast<fluid_player_t*>(player_)) == FLUID_PLAYER_DONE)
    tail_ = int64_t(kTailSeconds * rate_);
  if (tail_ >= 0) tail_ = std::max<int64_t>(0, tail_ - frames);
  return tail_ != 0;
}

}  // namespace bk::platform
