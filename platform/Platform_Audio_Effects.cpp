/*
 * Each effect is a CAudioEffect subclass that rewrites interleaved stereo float frames in place,
 * and its state carries over from one Process call to the next. MakeEffect builds an effect with
 * its default record. The Set* functions downcast through SetAs, and the effect's own Set checks
 * the whole record before storing any of it. CDelayLine serves chorus, flanger, echo and
 * compressor, Biquad serves the EQ and distortion, and CReverbCore serves both reverbs. Filter and
 * reverb coefficients are recomputed in Update on construction and on each accepted Set; other
 * derived values are recomputed at the start of every Process call.
 */
#include "platform/Platform_Audio_Effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace bk::platform {

namespace {

constexpr double kPi = std::numbers::pi;

// The isfinite test also rejects NaN and infinities, which would otherwise slip past both
// comparisons or poison the filter state.
bool In(double v, double lo, double hi) {
  return std::isfinite(v) && v >= lo && v <= hi;
}
// Decibels to an amplitude factor: 0 dB gives 1, -6 dB about 0.501, -18 dB about 0.126.
float DbToGain(double db) {
  return float(std::pow(10.0, db / 20.0));
}

// A circular delay line read at a fractional distance.
class CDelayLine {
 public:
  // Drops all history and restarts writing at slot 0. Read needs n of at least 2, or its clamp
  // range is empty.
  void Resize(size_t n) {
    buf_.assign(n, 0.0f);
    at_ = 0;
  }
  // at_ always names the oldest slot, the next one to be overwritten.
  void Push(float v) {
    buf_[at_] = v;
    if (++at_ == buf_.size()) at_ = 0;
  }
  // The value pushed `delay` samples ago (1 = the last one), linearly interpolated.
  float Read(double delay) const {
    const size_t n = buf_.size();
    // The upper bound is n-1 because interpolation also reads the sample one step further back.
    // For example, with n=10, at_=3 and delay 2.25: whole=2, frac=0.25, i=1, b=buf_[0], and the
    // result is a+0.25(b-a).
    delay = std::clamp(delay, 1.0, double(n - 1));
    const size_t whole = size_t(delay);
    const float frac = float(delay - double(whole));
    size_t i = at_ >= whole ? at_ - whole : at_ + n - whole;  // the value `whole` back
    const float a = buf_[i];
    const float b = buf_[i == 0 ? n - 1 : i - 1];
    return a + (b - a) * frac;
  }

 private:
  std::vector<float> buf_ = std::vector<float>(2, 0.0f);
  size_t at_ = 0;
};

// Second-order section in the direct form I, coefficients normalised by a0.
struct Biquad {
  // The history arrays hold one entry per channel, so c must be 0 or 1.
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  std::array<double, 2> x1{}, x2{}, y1{}, y2{};
  float Run(int c, float in) {
    const double y = b0 * in + b1 * x1[c] + b2 * x2[c] - a1 * y1[c] - a2 * y2[c];
    x2[c] = x1[c];
    x1[c] = in;
    y2[c] = y1[c];
    y1[c] = y;
    return float(y);
  }
  // Dividing by d0 makes a0 equal to 1, so Run needs no division.
  void Set(double n0, double n1, double n2, double d0, double d1, double d2) {
    b0 = n0 / d0, b1 = n1 / d0, b2 = n2 / d0, a1 = d1 / d0, a2 = d2 / d0;
  }
  // A peaking filter: gain_db at centre, bandwidth in octaves.
  void Peaking(double rate, double centre, double octaves, double gain_db) {
    // a is the square root of the linear peak gain, so the response at the centre is a², which is
    // gain_db. For gain_db=6, a is about 1.413.
    const double a = std::pow(10.0, gain_db / 40.0);
    const double w = 2 * kPi * centre / rate;
    // The bandwidth in octaves becomes alpha, with the w/sin(w) term correcting for frequency
    // warping as the centre nears half the rate.
    const double alpha = std::sin(w) * std::sinh(std::log(2.0) / 2 * octaves * w / std::sin(w));
    Set(1 + alpha * a, -2 * std::cos(w), 1 - alpha * a, 1 + alpha / a, -2 * std::cos(w),
        1 - alpha / a);
  }
  // A band-pass with 0 dB peak gain.
  void BandPass(double rate, double centre, double width_hz) {
    const double w = 2 * kPi * centre / rate;
    // Q is centre over width, with 0.1 as the lowest value, so a very wide band cannot blow alpha
    // up. The defaults 2400/2400 give Q=1.
    const double q = std::max(0.1, centre / width_hz);
    const double alpha = std::sin(w) / (2 * q);
    Set(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
  }
};

// Low-frequency oscillator in -1..1 at phase p (cycles).
double Lfo(int32_t waveform, double p) {
  // Only the fractional cycle matters. The triangle (waveform 0) goes -1 at p=0, 0 at 0.25, 1 at
  // 0.5 and 0 at 0.75; any other value gives a sine.
  p -= std::floor(p);
  if (waveform == 0) return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
  return std::sin(2 * kPi * p);
}

class CChorus final : public CAudioEffect {
 public:
  CChorus(EffectType t, int32_t rate) : CAudioEffect(t), rate_(rate) {
    // Flanger defaults: 50% mix, 100% depth, -50% feedback, 0.25 Hz, sine, 2 ms, phase 2 (no
    // offset). The chorus keeps the record's defaults.
    if (t == EffectType::kFlanger) p_ = {50, 100, -50, 0.25f, 1, 2, 2};
    // 50 ms plus 4 samples covers the longest read, 20 ms centre plus 100% swing plus one sample:
    // about 1765 samples against 2209 at 44100.
    for (auto& d : line_) d.Resize(size_t(rate * 0.05) + 4);
  }
  bool Set(const RChorusParams& p) {
    const double max_delay = type() == EffectType::kFlanger ? 4 : 20;
    if (!In(p.wet_dry_mix, 0, 100) || !In(p.depth, 0, 100) || !In(p.feedback, -99, 99) ||
        !In(p.frequency, 0, 10) || (p.waveform != 0 && p.waveform != 1) ||
        !In(p.delay, 0, max_delay) || p.phase < 0 || p.phase > 4)
      return false;
    p_ = p;
    return true;
  }
  void Process(float* lr, int32_t frames) override {
    const double mix = p_.wet_dry_mix / 100.0, fb = p_.feedback / 100.0;
    // Delay in samples. The chorus defaults at 44100 give centre 705.6 and swing 70.56 (10%
    // depth), so reads sway between about 636 and 777 samples.
    const double centre = p_.delay * rate_ / 1000.0;
    const double swing = centre * p_.depth / 100.0;
    // Phase 3 gives +0.25 cycle (90°), 2 gives none, 0 gives -0.5.
    const double offset = (p_.phase - 2) * 0.25;  // the right channel's lead in cycles
    const double step = p_.frequency / rate_;
    for (int32_t f = 0; f < frames; ++f) {
      for (int c = 0; c < 2; ++c) {
        // The read comes before the push, so the extra 1 keeps the shortest delay at the previous
        // input.
        const double d = 1 + centre + swing * Lfo(p_.waveform, phase_ + (c ? offset : 0));
        const float wet = line_[c].Read(d);
        const float x = lr[2 * f + c];
        // The input plus scaled feedback enters the line; negative feedback inverts the
        // recirculated signal.
        line_[c].Push(float(x + fb * wet));
        lr[2 * f + c] = float(x * (1 - mix) + wet * mix);
      }
      // At 0 Hz, step is 0 and the sweep stands still.
      phase_ += step;
      if (phase_ >= 1) phase_ -= 1;
    }
  }

 private:
  int32_t rate_;
  RChorusParams p_;
  std::array<CDelayLine, 2> line_;
  double phase_ = 0;
};

class CEcho final : public CAudioEffect {
 public:
  explicit CEcho(int32_t rate) : CAudioEffect(EffectType::kEcho), rate_(rate) {
    // Two seconds plus slack holds the 2000 ms maximum delay.
    for (auto& d : line_) d.Resize(size_t(rate * 2) + 4);
  }
  bool Set(const REchoParams& p) {
    if (!In(p.wet_dry_mix, 0, 100) || !In(p.feedback, 0, 100) || !In(p.left_delay, 1, 2000) ||
        !In(p.right_delay, 1, 2000) || (p.pan_delay != 0 && p.pan_delay != 1))
      return false;
    p_ = p;
    return true;
  }
  void Process(float* lr, int32_t frames) override {
    const double mix = p_.wet_dry_mix / 100.0, fb = p_.feedback / 100.0;
    // Milliseconds to samples: 500 ms at 44100 is 22050.
    const double d[2] = {p_.left_delay * rate_ / 1000.0, p_.right_delay * rate_ / 1000.0};
    for (int32_t f = 0; f < frames; ++f) {
      // Both reads happen before either push, so crossed feedback uses values from the same
      // instant.
      const float wet[2] = {line_[0].Read(d[0]), line_[1].Read(d[1])};
      for (int c = 0; c < 2; ++c) {
        const float x = lr[2 * f + c];
        // With pan_delay set, each line is fed the other side's repeat, so successive repeats
        // alternate channels.
        const float back = wet[p_.pan_delay ? 1 - c : c];
        line_[c].Push(float(x + fb * back));
        lr[2 * f + c] = float(x * (1 - mix) + wet[c] * mix);
      }
    }
  }

 private:
  int32_t rate_;
  REchoParams p_;
  std::array<CDelayLine, 2> line_;
};

class CGargle final : public CAudioEffect {
 public:
  explicit CGargle(int32_t rate) : CAudioEffect(EffectType::kGargle), rate_(rate) {}
  bool Set(const RGargleParams& p) {
    if (p.rate < 1 || p.rate > 1000 || (p.wave_shape != 0 && p.wave_shape != 1)) return false;
    p_ = p;
    return true;
  }
  void Process(float* lr, int32_t frames) override {
    // Cycles per sample: 20 Hz at 44100 gives a cycle of 2205 frames.
    const double step = double(p_.rate) / rate_;
    for (int32_t f = 0; f < frames; ++f) {
      // Square: full level for the first half-cycle, silence for the second. Triangle: rises 0→1
      // over the first half and falls back to 0.
      const double m =
          p_.wave_shape ? (phase_ < 0.5 ? 1.0 : 0.0) : (phase_ < 0.5 ? 2 * phase_ : 2 - 2 * phase_);
      lr[2 * f] = float(lr[2 * f] * m);
      lr[2 * f + 1] = float(lr[2 * f + 1] * m);
      phase_ += step;
      if (phase_ >= 1) phase_ -= 1;
    }
  }

 private:
  int32_t rate_;
  RGargleParams p_;
  double phase_ = 0;
};

class CParamEq final : public CAudioEffect {
 public:
  // Update runs here so the filter matches the default record before any Set.
  explicit CParamEq(int32_t rate) : CAudioEffect(EffectType::kParamEq), rate_(rate) { Update(); }
  bool Set(const RParamEqParams& p) {
    if (!In(p.center, 80, 16000) || !In(p.bandwidth, 1, 36) || !In(p.gain, -15, 15)) return false;
    p_ = p;
    Update();
    return true;
  }
  void Process(float* lr, int32_t frames) override {
    if (p_.gain == 0) return;  // a flat band is the identity
    for (int32_t f = 0; f < frames; ++f)
      for (int c = 0; c < 2; ++c) lr[2 * f + c] = q_.Run(c, lr[2 * f + c]);
  }

 private:
  void Update() {
    // The centre is capped below half the rate; at 22050 Hz a 16000 Hz centre becomes 9922.5.
    const double centre = std::min<double>(p_.center, rate_ * 0.45);
    // Semitones to octaves: the default 12 is one octave.
    q_.Peaking(rate_, centre, p_.bandwidth / 12.0, p_.gain);
  }
  int32_t rate_;
  RParamEqParams p_;
  Biquad q_;
};

// A small reverberator: four damped combs in parallel and two all-passes in series per
// channel, the right channel's delays slightly longer for width.
class CReverbCore {
 public:
  void Init(int32_t rate) {
    rate_ = rate;
    // Lengths are given for 44100 Hz and scaled. The right channel adds 23 before scaling, so at
    // 22050 the first comb is 558 on the left and 569 on the right by integer division. Every
    // length must come out nonzero for Run to index it.
    static constexpr int kComb[4] = {1116, 1188, 1277, 1356};
    static constexpr int kAll[2] = {556, 441};
    for (int c = 0; c < 2; ++c) {
      for (int k = 0; k < 4; ++k) comb_[c][k].assign(size_t((kComb[k] + 23 * c) * rate / 44100), 0);
      for (int k = 0; k < 2; ++k) all_[c][k].assign(size_t((kAll[k] + 23 * c) * rate / 44100), 0);
    }
  }
  // time_ms: the time the tail takes to fall by 60 dB; hf_ratio the share of it for highs.
  void Configure(double time_ms, double hf_ratio) {
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < 4; ++k) {
        const double delay_ms = 1000.0 * double(comb_[c][k].size()) / rate_;
        // Each comb's gain is set so that after time_ms the loop has lost 60 dB. A 1116-sample
        // comb at 44100 is 25.3 ms, so a 1000 ms time gives about 0.84.
        feedback_[c][k] = std::pow(10.0, -3.0 * delay_ms / std::max(time_ms, 0.001));
      }
    // A higher share for the highs means less damping. 0.83 gives 0.17; 0.001 would give 0.999 but
    // is capped at 0.95, which keeps the damping loop from stalling.
    damp_ = std::clamp(1.0 - hf_ratio, 0.0, 0.95);
  }
  float Run(int c, float x) {
    float sum = 0;
    for (int k = 0; k < 4; ++k) {
      auto& buf = comb_[c][k];
      size_t& at = comb_at_[c][k];
      // Each comb is read before it is written, so y is the sample from one full buffer length
      // ago; store_ low-passes it before feeding it back.
      const float y = buf[at];
      store_[c][k] = float(y * (1 - damp_) + store_[c][k] * damp_);
      buf[at] = float(x + store_[c][k] * feedback_[c][k]);
      if (++at == buf.size()) at = 0;
      sum += y;
    }
    // Averaging the four combs keeps their sum near input level. The all-passes then use a fixed
    // 0.5 coefficient, with output b minus input.
    float out = sum * 0.25f;
    for (int k = 0; k < 2; ++k) {
      auto& buf = all_[c][k];
      size_t& at = all_at_[c][k];
      const float b = buf[at];
      buf[at] = out + b * 0.5f;
      if (++at == buf.size()) at = 0;
      out = b - out;
    }
    return out;
  }

 private:
  int32_t rate_ = 44100;
  std::vector<float> comb_[2][4], all_[2][2];
  size_t comb_at_[2][4] = {}, all_at_[2][2] = {};
  float store_[2][4] = {};
  double feedback_[2][4] = {};
  double damp_ = 0.5;
};

class CReverb final : public CAudioEffect {
 public:
  CReverb(EffectType t, int32_t rate) : CAudioEffect(t) {
    // Init must come before Update, since Configure reads the comb buffer sizes.
    core_.Init(rate);
    if (t == EffectType::kEnvReverb) {
      // The environmental reverb's default room: about -10 dB of reverb, 1.49 s decay.
      p_ = {0, -10, 1490, 0.83f};
    }
    Update();
  }
  bool Set(const RReverbParams& p) {
    if (!In(p.in_gain, -96, 0) || !In(p.reverb_mix, -96, 0) || !In(p.reverb_time, 0.001, 3000) ||
        !In(p.high_freq_rt_ratio, 0.001, 0.999))
      return false;
    p_ = p;
    Update();
    return true;
  }
  void Process(float* lr, int32_t frames) override {
    for (int32_t f = 0; f < frames; ++f)
      for (int c = 0; c < 2; ++c) {
        const float x = lr[2 * f + c] * in_;
        // The dry path is scaled only by in_; the reverb is added on top at wet_.
        lr[2 * f + c] = x + core_.Run(c, x) * wet_;
      }
  }

 private:
  void Update() {
    in_ = DbToGain(p_.in_gain);
    wet_ = DbToGain(p_.reverb_mix);
    core_.Configure(p_.reverb_time, p_.high_freq_rt_ratio);
  }
  RReverbParams p_;
  CReverbCore core_;
  float in_ = 1, wet_ = 1;
};

class CCompressor final : public CAudioEffect {
 public:
  explicit CCompressor(int32_t rate) : CAudioEffect(EffectType::kCompressor), rate_(rate) {
    // 5 ms plus slack holds the 4 ms maximum predelay.
    for (auto& d : line_) d.Resize(size_t(rate * 0.005) + 4);
  }
  bool Set(const RCompressorParams& p) {
    if (!In(p.gain, -60, 60) || !In(p.attack, 0.01, 500) || !In(p.release, 50, 3000) ||
        !In(p.threshold, -60, 0) || !In(p.ratio, 1, 100) || !In(p.predelay, 0, 4))
      return false;
    p_ = p;
    return true;
  }
  void Process(float* lr, int32_t frames) override {
    // One-pole coefficients: a 10 ms attack at 44100 is a 441-sample time constant, so the
    // coefficient is exp(-1/441), about 0.9977.
    const double attack = std::exp(-1.0 / (p_.attack * rate_ / 1000.0));
    const double release = std::exp(-1.0 / (p_.release * rate_ / 1000.0));
    const double makeup = DbToGain(p_.gain);
    const double delay = p_.predelay * rate_ / 1000.0;
    for (int32_t f = 0; f < frames; ++f) {
      // The detector follows the louder channel, so both channels get the same gain and the stereo
      // image stays put.
      const double level = std::max(std::fabs(lr[2 * f]), std::fabs(lr[2 * f + 1]));
      env_ = level > env_ ? attack * env_ + (1 - attack) * level
                          : release * env_ + (1 - release) * level;
      double gain_db = 0;
      const double level_db = 20 * std::log10(std::max(env_, 1e-9));
      // Above the threshold, the excess is divided by the ratio. With level -10, threshold -20 and
      // ratio 3, the output is -16.67 dB, so gain_db is -6.67.
      if (level_db > p_.threshold)
        gain_db = p_.threshold + (level_db - p_.threshold) / p_.ratio - level_db;
      const double g = std::pow(10.0, gain_db / 20.0) * makeup;
      for (int c = 0; c < 2; ++c) {
        line_[c].Push(lr[2 * f + c]);
        // The signal is heard `predelay` after the detector saw it.
        const float x = delay < 1 ? lr[2 * f + c] : line_[c].Read(delay);
        lr[2 * f + c] = float(x * g);
      }
    }
  }

 private:
  int32_t rate_;
  RCompressorParams p_;
  std::array<CDelayLine, 2> line_;
  double env_ = 0;
};

class CDistortion final : public CAudioEffect {
 public:
  explicit CDistortion(int32_t rate) : CAudioEffect(EffectType::kDistortion), rate_(rate) {
    Update();
  }
  bool Set(const RDistortionParams& p) {
    if (!In(p.gain, -60, 0) || !In(p.edge, 0, 100) || !In(p.post_eq_center, 100, 8000) ||
        !In(p.post_eq_bandwidth, 100, 8000) || !In(p.pre_lowpass_cutoff, 100, 8000))
      return false;
    p_ = p;
    Update();
    return true;
  }
  void Process(float* lr, int32_t frames) override {
    // Edge 0..100 maps to a drive of 1..31 (15 gives 5.5). Dividing by tanh(drive) maps a
    // full-scale input back to 1.
    const double drive = 1 + p_.edge / 100.0 * 30;
    const double norm = std::tanh(drive);
    for (int32_t f = 0; f < frames; ++f)
      for (int c = 0; c < 2; ++c) {
        // One-pole low-pass ahead of the shaper: 8000 Hz at 44100 gives a coefficient of about
        // 0.68.
        low_[c] += lowpass_ * (lr[2 * f + c] - low_[c]);
        const double shaped = std::tanh(drive * low_[c]) / norm;
        lr[2 * f + c] = float(post_.Run(c, float(shaped)) * gain_);
      }
  }

 private:
  void Update() {
    lowpass_ = 1 - std::exp(-2 * kPi * p_.pre_lowpass_cutoff / rate_);
    post_.BandPass(rate_, p_.post_eq_center, p_.post_eq_bandwidth);
    gain_ = DbToGain(p_.gain);
  }
  int32_t rate_;
  RDistortionParams p_;
  Biquad post_;
  double lowpass_ = 1, low_[2] = {0, 0};
  float gain_ = 1;
};

template <class T, class P>
bool SetAs(CAudioEffect& e, const P& p) {
  // The dynamic_cast refuses a record meant for another class; a CChorus accepts it for both
  // chorus and flanger.
  T* t = dynamic_cast<T*>(&e);
  return t && t->Set(p);
}

}  // namespace

// Each enumerator has a case; the final nullptr is only for values outside the enum.
std::unique_ptr<CAudioEffect> MakeEffect(EffectType type, int32_t rate) {
  switch (type) {
    case EffectType::kChorus:
    case EffectType::kFlanger:
      return std::make_unique<CChorus>(type, rate);
    case EffectType::kEcho:
      return std::make_unique<CEcho>(rate);
    case EffectType::kGargle:
      return std::make_unique<CGargle>(rate);
    case EffectType::kParamEq:
      return std::make_unique<CParamEq>(rate);
    case EffectType::kReverb:
    case EffectType::kEnvReverb:
      return std::make_unique<CReverb>(type, rate);
    case EffectType::kCompressor:
      return std::make_unique<CCompressor>(rate);
    case EffectType::kDistortion:
      return std::make_unique<CDistortion>(rate);
  }
  return nullptr;
}

bool SetChorus(CAudioEffect& e, const RChorusParams& p) {
  return SetAs<CChorus>(e, p);
}
bool SetEcho(CAudioEffect& e, const REchoParams& p) {
  return SetAs<CEcho>(e, p);
}
bool SetGargle(CAudioEffect& e, const RGargleParams& p) {
  return SetAs<CGargle>(e, p);
}
bool SetParamEq(CAudioEffect& e, const RParamEqParams& p) {
  return SetAs<CParamEq>(e, p);
}
bool SetReverb(CAudioEffect& e, const RReverbParams& p) {
  // An environmental reverb is also a CReverb, and the type check makes it refuse this record.
  return e.type() == EffectType::kReverb && SetAs<CReverb>(e, p);
}
bool SetCompressor(CAudioEffect& e, const RCompressorParams& p) {
  return SetAs<CCompressor>(e, p);
}
bool SetDistortion(CAudioEffect& e, const RDistortionParams& p) {
  return SetAs<CDistortion>(e, p);
}

}  // namespace bk::platform
