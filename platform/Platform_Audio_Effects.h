// The sound effects as our own signal processing, one object per effect on a sound's
// channel. Each effect keeps the parameter record of the classic effect interfaces (same
// fields, units, ranges and defaults); setting a record with any value out of range is
// refused as a whole and leaves the effect as it was. Processing works in place on
// interleaved stereo float frames at the mix rate.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace bk::platform {

// In the order the effect list of a channel is built.
enum class EffectType : int32_t {
  kChorus,
  kEcho,
  kFlanger,
  kGargle,
  kParamEq,
  kReverb,
  kCompressor,
  kDistortion,
  kEnvReverb
};

struct RChorusParams {     // also the flanger's record
  float wet_dry_mix = 50;  // percent 0..100
  float depth = 10;        // percent 0..100
  float feedback = 25;     // percent -99..99
  float frequency = 1.1f;  // Hz 0..10
  int32_t waveform = 1;    // 0 triangle, 1 sine
  float delay = 16;        // ms 0..20 (flanger 0..4)
  int32_t phase = 3;       // 0..4: -180, -90, 0, 90, 180 degrees between the channels
};
struct REchoParams {
  float wet_dry_mix = 50;   // percent 0..100
  float feedback = 50;      // percent 0..100
  float left_delay = 500;   // ms 1..2000
  float right_delay = 500;  // ms 1..2000
  int32_t pan_delay = 0;    // 0 or 1: the repeats swap sides
};
struct RGargleParams {
  int32_t rate = 20;       // Hz 1..1000
  int32_t wave_shape = 0;  // 0 triangle, 1 square
};
struct RParamEqParams {
  float center = 8000;   // Hz 80..16000
  float bandwidth = 12;  // semitones 1..36
  float gain = 0;        // dB -15..15
};
struct RReverbParams {
  float in_gain = 0;                  // dB -96..0
  float reverb_mix = 0;               // dB -96..0
  float reverb_time = 1000;           // ms 0.001..3000
  float high_freq_rt_ratio = 0.001f;  // 0.001..0.999
};
struct RCompressorParams {
  float gain = 0;         // dB -60..60
  float attack = 10;      // ms 0.01..500
  float release = 200;    // ms 50..3000
  float threshold = -20;  // dB -60..0
  float ratio = 3;        // 1..100
  float predelay = 4;     // ms 0..4
};
struct RDistortionParams {
  float gain = -18;                 // dB -60..0
  float edge = 15;                  // percent 0..100
  float post_eq_center = 2400;      // Hz 100..8000
  float post_eq_bandwidth = 2400;   // Hz 100..8000
  float pre_lowpass_cutoff = 8000;  // Hz 100..8000
};

class CAudioEffect {
 public:
  explicit CAudioEffect(EffectType type) : type_(type) {}
  virtual ~CAudioEffect() = default;
  EffectType type() const { return type_; }
  virtual void Process(float* lr, int32_t frames) = 0;

 private:
  EffectType type_;
};

// Makes an effect with its default parameters for the given mix rate.
std::unique_ptr<CAudioEffect> MakeEffect(EffectType type, int32_t rate);

// Parameter access; Set returns false (and changes nothing) when the effect is of another
// type or a value is out of range.
bool SetChorus(CAudioEffect& e, const RChorusParams& p);  // chorus and flanger
bool SetEcho(CAudioEffect& e, const REchoParams& p);
bool SetGargle(CAudioEffect& e, const RGargleParams& p);
bool SetParamEq(CAudioEffect& e, const RParamEqParams& p);
bool SetReverb(CAudioEffect& e, const RReverbParams& p);
bool SetCompressor(CAudioEffect& e, const RCompressorParams& p);
bool SetDistortion(CAudioEffect& e, const RDistortionParams& p);

}  // namespace bk::platform
