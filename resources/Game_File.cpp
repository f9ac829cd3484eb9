#include "resources/Game_File.h"

#include <algorithm>
#include <cstring>
#include <random>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bk {

std::optional<size_t> LocateGameFile(std::span<const uint8_t> file) {
  auto magic_at = [&](size_t pos) {
    if (pos > file.size() || file.size() - pos < 4) return false;
    int32_t value;
    std::memcpy(&value, file.data() + pos, 4);
    return value == kGameMagic;
  };
  // The magic number can also occur by chance in the runner's own code or data before the
  // game: a candidate whose version is not ours gives way to a later one whose version is.
  // Without one, the first candidate stands (and its version is reported as wrong).
  auto ours_at = [&](size_t pos) {
    if (file.size() - pos < 8) return false;
    int32_t version;
    std::memcpy(&version, file.data() + pos + 4, 4);
    return version == kGameVersion;
  };
  std::optional<size_t> first;
  auto candidate = [&](size_t pos) {
    if (!magic_at(pos)) return false;
    if (!first) first = pos;
    return ours_at(pos);
  };
  if (candidate(0)) return size_t(0);
  for (size_t pos = kFirstCandidate; pos <= file.size(); pos += kCandidateStep)
    if (candidate(pos)) return pos;
  return first;
}

namespace {

struct BodyFrame {
  uint8_t table[256];
  size_t start;  // position of the stored bytes in the source
  int32_t length;
};

BodyFrame ReadBodyFrame(CStream& source) {
  BodyFrame frame;
  int32_t a = source.ReadInteger();
  int32_t b = source.ReadInteger();
  if (a < 0 || b < 0) throw StreamError("Stream read error");
  source.Skip(size_t(a) * 4);
  source.ReadBytes(frame.table, 256);
  source.Skip(size_t(b) * 4);
  frame.length = source.ReadInteger();
  if (frame.length < 0 || size_t(frame.length) > source.Remaining())
    throw StreamError("Stream read error");
  frame.start = source.Position();
  source.Skip(size_t(frame.length));
  return frame;
}

// The substitution of stored[from, length) into out, from's predecessor being previous.
void Substitute(const uint8_t* inverse, const uint8_t* stored, uint8_t* out, int32_t from,
                int32_t length, uint8_t previous) {
  for (int32_t i = from; i < length; ++i) {
    uint8_t current = stored[i];
    out[i] = uint8_t(inverse[current] - previous - uint32_t(i));
    previous = current;
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BK_SUBSTITUTE_WIDE 1
// The same substitution 64 bytes at a time, with the table looked up by byte permutes. Each
// block is loaded whole before its result is stored, and the predecessor of its first byte
// is carried over in a register, so out may lie at or below stored as in the plain loop.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void SubstituteWide(const uint8_t* inverse,
                                                                           const uint8_t* stored,
                                                                           uint8_t* out,
                                                                           int32_t length) {
  const __m512i table0 = _mm512_loadu_si512(inverse);
  const __m512i table1 = _mm512_loadu_si512(inverse + 64);
  const __m512i table2 = _mm512_loadu_si512(inverse + 128);
  const __m512i table3 = _mm512_loadu_si512(inverse + 192);
  alignas(64) uint8_t lanes[64], shift[64];
  for (int k = 0; k < 64; ++k) {
    lanes[k] = uint8_t(k);
    shift[k] = uint8_t(63 + k);  // lane 0: the last block's byte 63; lane k: current[k - 1]
  }
  const __m512i lane = _mm512_load_si512(lanes);
  const __m512i shifted = _mm512_load_si512(shift);
  uint8_t first = stored[0];
  __m512i last = _mm512_set1_epi8(char(first));  // only its byte 63 is used: stored[i - 1]
  out[0] = first;
  int32_t i = 1;
  // The first block starts at 1: its predecessor is stored[0].
  for (; i + 64 <= length; i += 64) {
    __m512i current = _mm512_loadu_si512(stored + i);
    __m512i previous = _mm512_permutex2var_epi8(last, shifted, current);
    __m512i low = _mm512_permutex2var_epi8(table0, current, table1);
    __m512i high = _mm512_permutex2var_epi8(table2, current, table3);
    __m512i plain = _mm512_mask_blend_epi8(_mm512_movepi8_mask(current), low, high);
    __m512i position = _mm512_add_epi8(lane, _mm512_set1_epi8(char(uint8_t(i))));
    plain = _mm512_sub_epi8(_mm512_sub_epi8(plain, previous), position);
    _mm512_storeu_si512(out + i, plain);
    last = current;
  }
  if (i < length) {
    alignas(64) uint8_t held[64];
    _mm512_store_si512(held, last);
    Substitute(inverse, stored, out, i, length, held[63]);
  }
}

// The shuffle's runs `top` down to 1 by byte permutes: each run's window of 512 bytes (the
// run below it as stored, the run itself as carried down) is permuted by `window` in
// registers, the upper half stored as final and the lower half carried to the next run.
// Run 0 is stored at the end.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void GatherRunsWide(const uint16_t* window,
                                                                           uint8_t* out,
                                                                           int32_t top) {
  // For each 64 bytes of the window: the source byte within its 128-byte quarter and
  // masks of the quarter's two bits.
  __m512i index[8];
  __mmask64 bit7[8], bit8[8];
  for (int b = 0; b < 8; ++b) {
    alignas(64) uint8_t low[64];
    uint64_t m7 = 0, m8 = 0;
    for (int k = 0; k < 64; ++k) {
      const uint16_t from = window[64 * b + k];
      low[k] = uint8_t(from & 127);
      m7 |= uint64_t((from >> 7) & 1) << k;
      m8 |= uint64_t((from >> 8) & 1) << k;
    }
    index[b] = _mm512_load_si512(low);
    bit7[b] = _cvtu64_mask64(m7);
    bit8[b] = _cvtu64_mask64(m8);
  }
  __m512i w[8];
  for (int b = 0; b < 4; ++b) w[4 + b] = _mm512_loadu_si512(out + 256 * top + 64 * b);
  for (int32_t run = top; run >= 1; --run) {
    uint8_t* below = out + 256 * (run - 1);
    for (int b = 0; b < 4; ++b) w[b] = _mm512_loadu_si512(below + 64 * b);
    __m512i r[8];
    for (int b = 0; b < 8; ++b) {
      const __m512i q0 = _mm512_permutex2var_epi8(w[0], index[b], w[1]);
      const __m512i q1 = _mm512_permutex2var_epi8(w[2], index[b], w[3]);
      const __m512i q2 = _mm512_permutex2var_epi8(w[4], index[b], w[5]);
      const __m512i q3 = _mm512_permutex2var_epi8(w[6], index[b], w[7]);
      r[b] = _mm512_mask_blend_epi8(bit8[b], _mm512_mask_blend_epi8(bit7[b], q0, q1),
                                    _mm512_mask_blend_epi8(bit7[b], q2, q3));
    }
    for (int b = 0; b < 4; ++b) _mm512_storeu_si512(below + 256 + 64 * b, r[4 + b]);
    for (int b = 0; b < 4; ++b) w[4 + b] = r[b];
  }
  for (int b = 0; b < 4; ++b) _mm512_storeu_si512(out + 64 * b, w[4 + b]);
}
#endif

// Undoes the substitution with chaining, then the position-dependent shuffle. out may be
// stored itself or lie below it in the same buffer.
//
// Each plain byte depends on its stored byte and the stored predecessor only, so the
// substitution runs upward in one pass that keeps the predecessor in a register (64 bytes
// at a time where the processor can); writing at or below the byte being read, it may move
// the body down in the same pass.
// The shuffle swaps position j with j - T[j mod 256] for j from the top down. The swaps of
// one aligned run of 256 positions stay inside the 512 bytes from 256 below it, and since T
// repeats every 256 positions they are always the same permutation of that window: it is
// worked out once (for sixteen runs at a time) and applied as a gather, which has no chain
// of dependent stores; where the processor has byte permutes, one run at a time in
// registers. The partial run at the top and the lowest run, whose swaps are
// clamped at 0, take the plain loop.
constexpr int32_t kRunsAtOnce = 16;

void Unscramble(const BodyFrame& frame, const uint8_t* stored, uint8_t* out) {
  const int32_t length = frame.length;
  if (length == 0) return;
  const uint8_t* table = frame.table;
  uint8_t inverse[256];
  for (int i = 0; i < 256; ++i) inverse[table[i]] = uint8_t(i);
#ifdef BK_SUBSTITUTE_WIDE
  const bool wide = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
  if (wide) {
    SubstituteWide(inverse, stored, out, length);
  } else
#endif
  {
    out[0] = stored[0];
    Substitute(inverse, stored, out, 1, length, stored[0]);
  }

  auto swap_down = [&](int32_t from, int32_t to) {  // swaps for j = from - 1 down to to
    for (int32_t j = from - 1; j >= to; --j) {
      int32_t k = j - table[j & 255];
      if (k < 0) k = 0;
      std::swap(out[j], out[k]);
    }
  };
  // The permutation of `runs` consecutive runs and the run below them; applying several
  // runs at once re-reads the run carried between them less often.
  auto window_of = [&](int32_t runs, uint16_t* window) {
    int32_t size = 256 * (runs + 1);
    for (int32_t i = 0; i < size; ++i) window[i] = uint16_t(i);
    for (int32_t j = size - 1; j >= 256; --j) std::swap(window[j], window[j - table[j & 255]]);
  };
  auto gather = [&](const uint16_t* window, int32_t size, uint8_t* w) {
    uint8_t held[256 * (kRunsAtOnce + 1)];
    std::memcpy(held, w, size_t(size));
    for (int32_t x = 0; x < size; ++x) w[x] = held[window[x]];
  };
  uint16_t many[256 * (kRunsAtOnce + 1)];
  uint16_t one[512];
  window_of(1, one);

  const int32_t aligned = length & ~255;
  swap_down(length, aligned);
  int32_t run = aligned / 256 - 1;  // runs run..1 are left
#ifdef BK_SUBSTITUTE_WIDE
  if (wide && run >= 1) {
    GatherRunsWide(one, out, run);
    run = 0;
  }
#endif
  if (run >= kRunsAtOnce) window_of(kRunsAtOnce, many);
  for (; run - kRunsAtOnce + 1 >= 1; run -= kRunsAtOnce)
    gather(many, 256 * (kRunsAtOnce + 1), out + 256 * (run - kRunsAtOnce));
  for (; run >= 1; --run) gather(one, 512, out + 256 * (run - 1));
  if (aligned >= 256) swap_down(256, 0);
}

}  // namespace

CStream UnscrambleBody(CStream& source) {
  BodyFrame frame = ReadBodyFrame(source);
  std::vector<uint8_t> plain(static_cast<size_t>(frame.length));
  Unscramble(frame, source.Data() + frame.start, plain.data());
  return CStream(std::move(plain));
}

CStream UnscrambleBodyInPlace(CStream& source) {
  BodyFrame frame = ReadBodyFrame(source);
  std::vector<uint8_t> bytes = source.Release();
  Unscramble(frame, bytes.data() + frame.start, bytes.data());
  bytes.resize(size_t(frame.length));
  return CStream(std::move(bytes));
}

void ScrambleBody(CStream& target, std::span<const uint8_t> plain, const ScrambleOptions& options) {
  std::mt19937 random(options.seed);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
  for (int i = 255; i > 0; --i) std::swap(table[i], table[random() % uint32_t(i + 1)]);

  target.WriteInteger(options.leading_padding);
  target.WriteInteger(options.trailing_padding);
  for (int32_t i = 0; i < options.leading_padding; ++i) target.WriteInteger(int32_t(random()));
  target.WriteBytes(table, 256);
  for (int32_t i = 0; i < options.trailing_padding; ++i) target.WriteInteger(int32_t(random()));

  std::vector<uint8_t> m(plain.begin(), plain.end());
  int32_t length = int32_t(m.size());
  for (int32_t j = 0; j < length; ++j) {  // the swaps of the reader, undone in reverse order
    int32_t k = j - table[j & 255];
    if (k < 0) k = 0;
    std::swap(m[j], m[k]);
  }
  std::vector<uint8_t> stored(m.size());
  if (length > 0) stored[0] = m[0];
  for (int32_t i = 1; i < length; ++i)
    stored[i] = table[uint8_t(m[i] + stored[i - 1] + uint32_t(i))];
  target.WriteInteger(length);
  target.WriteBytes(stored.data(), stored.size());
}

const std::array<BodySection, 16> kBodySections = {{
    {0, "Loading extension packages", ReadExtensionSection},
    {5, "Loading triggers", ReadTriggerSection},
    {6, "Loading constants", ReadConstantSection},
    {7, "Loading sounds", ReadSoundSection},
    {10, "Loading sprites", ReadSpriteSection},
    {23, "Loading backgrounds", ReadBackgroundSection},
    {30, "Loading paths", ReadPathSection},
    {32, "Loading scripts", ReadScriptSection},
    {34, "Loading fonts", ReadFontSection},
    {36, "Loading time lines", ReadTimeLineSection},
    {38, "Loading objects", ReadObjectSection},
    {40, "Loading rooms", ReadRoomSection},
    {43, "Loading included files", ReadIncludedFileSection},
    {45, "Loading help", ReadGameInformationSection},
    {47, "Loading library init code", ReadLibraryInitSection},
    {49, "Loading room order", ReadRoomOrderSection},
}};

void ReadBodyHeader(CStream& body, GameFile& game) {
  int32_t padding = body.ReadCount(4);
  game.body_padding.resize(size_t(padding));
  for (int32_t& value : game.body_padding) value = body.ReadInteger();
  game.body_flag = body.ReadBoolean();
  game.game_id = body.ReadInteger();
  body.ReadBytes(game.game_guid.data(), 16);
}

ReadResult ReadGameFile(CStream& file, GameFile& game, const ReadHooks& hooks) {
  std::optional<size_t> start = LocateGameFile(file.Bytes());
  if (!start) return ReadResult::kNotValid;
  file.Seek(*start + 4);
  if (file.ReadInteger() != kGameVersion) return ReadResult::kWrongVersion;
  game.debug_flag = file.ReadBoolean();
  if (!ReadGameSettings(file, game.settings)) return ReadResult::kResourceData;
  if (hooks.settings_read) hooks.settings_read();
  game.helper_name = file.ReadString();
  CStream helper = file.ReadCompressedStream();
  if (hooks.helper_file && !hooks.helper_file(game.helper_name, helper)) return ReadResult::kHelper;
  game.helper_file = helper.Release();

  CStream body = UnscrambleBodyInPlace(file);
  ReadBodyHeader(body, game);
  for (const BodySection& section : kBodySections) {
    if (hooks.progress) hooks.progress(section.progress, section.text);
    if (!section.read(body, game.resources))
      return section.read == ReadExtensionSection ? ReadResult::kExtensionLoad
                                                  : ReadResult::kResourceData;
  }
  return ReadResult::kOk;
}

std::vector<uint8_t> WriteGameFile(const GameFile& game, const WriteOptions& options) {
  CStream out;
  if (!options.bare || !options.runner_prefix.empty()) {
    out.WriteBytes(options.runner_prefix.data(), options.runner_prefix.size());
    size_t pos = kFirstCandidate;
    while (pos < out.Size()) pos += kCandidateStep;
    std::vector<uint8_t> zeros(pos - out.Size(), 0);
    out.WriteBytes(zeros.data(), zeros.size());
  }
  out.WriteInteger(kGameMagic);
  out.WriteInteger(kGameVersion);
  out.WriteBoolean(game.debug_flag);
  WriteGameSettings(out, game.settings);
  out.WriteString(game.helper_name);
  out.WriteCompressedStream(CStream(game.helper_file));

  CStream body;
  body.WriteInteger(int32_t(game.body_padding.size()));
  for (int32_t value : game.body_padding) body.WriteInteger(value);
  body.WriteBoolean(game.body_flag);
  body.WriteInteger(game.game_id);
  body.WriteBytes(game.game_guid.data(), 16);
  WriteResourceSections(body, game.resources);

  ScrambleBody(out, body.Bytes(), options.scramble);
  return out.Release();
}

GameFile MinimalGame() {
  GameFile game;
  game.game_id = 1;
  game.resources.rooms.Add("room0");
  game.resources.room_order = {0};
  return game;
}

}  // namespace bk
