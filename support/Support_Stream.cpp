/*
 * Implements CStream's little-endian reads and writes over a byte buffer with a cursor. Alongside
 * them are the zlib inflate and deflate helpers used for compressed blocks and bitmaps, and the
 * hex and seeded-substitution transforms over a stream's bytes. Each read checks the remaining
 * bytes first and throws StreamError instead of reading past the end. The length-prefixed writes
 * produce exactly what the matching reads expect, and writes overwrite at the cursor, extending
 * the buffer as needed.
 */
#include "support/Support_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "support/Support_Inflate.h"

namespace bk {

void CStream::Skip(size_t count) {
  if (count > Remaining()) throw StreamError("Stream read error");
  pos_ += count;
}

void CStream::ReadBytes(void* out, size_t count) {
  if (count > Remaining()) throw StreamError("Stream read error");
  if (count) std::memcpy(out, bytes_.data() + pos_, count);
  pos_ += count;
}

int32_t CStream::ReadInteger() {
  uint8_t b[4];
  ReadBytes(b, 4);
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                 uint32_t(b[3]) << 24);
}

double CStream::ReadReal() {
  uint8_t b[8];
  ReadBytes(b, 8);
  uint64_t bits = 0;
  // Assembles the eight stored bytes with the first as least significant, then copies that bit
  // pattern into the double.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

bool CStream::ReadBoolean() {
  // Any positive integer is true; zero and negative values are false.
  return ReadInteger() > 0;
}

std::string CStream::ReadString() {
  int32_t length = ReadInteger();
  // A zero or negative length reads as an empty string and consumes only the four length bytes.
  if (length <= 0) return {};
  if (size_t(length) > Remaining()) throw StreamError("Stream read error");
  std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), size_t(length));
  pos_ += size_t(length);
  return text;
}

CStream CStream::ReadStream() {
  int32_t length = ReadInteger();
  if (length <= 0) return CStream();
  if (size_t(length) > Remaining()) throw StreamError("Stream read error");
  CStream block(bytes_.data() + pos_, size_t(length));
  pos_ += size_t(length);
  return block;
}

CStream CStream::ReadCompressedStream() {
  int32_t length = ReadInteger();
  // Unlike ReadStream, a zero length goes on to inflation, where an empty input never reaches the
  // stream end and so throws.
  if (length < 0 || size_t(length) > Remaining()) throw StreamError("Stream read error");
  std::span<const uint8_t> packed(bytes_.data() + pos_, size_t(length));
  pos_ += size_t(length);
  return CStream(InflateZlib(packed));
}

std::optional<TBitmap32> CStream::ReadBitmap() {
  if (!ReadBoolean()) return std::nullopt;
  CStream file = ReadCompressedStream();
  std::optional<TBitmap32> bitmap = DecodeBitmapFile(file.Bytes());
  // A set flag followed by bytes that do not decode as a bitmap is an error, unlike a clear flag.
  if (!bitmap) throw StreamError("Bitmap image is not valid");
  return bitmap;
}

int32_t CStream::ReadCount(size_t min_item_bytes) {
  int32_t count = ReadInteger();
  if (count < 0) throw StreamError("Negative count");
  // Rejects counts the remaining bytes cannot hold: 1000 items of at least 8 bytes need 8000 bytes
  // left. Dividing avoids overflowing the product.
  if (min_item_bytes && size_t(count) > Remaining() / min_item_bytes)
    throw StreamError("Stream read error");
  return count;
}

void CStream::WriteBytes(const void* data, size_t count) {
  if (count == 0) return;
  if (pos_ + count > bytes_.size()) bytes_.resize(pos_ + count);
  std::memcpy(bytes_.data() + pos_, data, count);
  pos_ += count;
}

void CStream::WriteInteger(int32_t value) {
  uint32_t v = uint32_t(value);
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  WriteBytes(b, 4);
}

void CStream::WriteReal(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
  WriteBytes(b, 8);
}

// The stored integer keeps the boolean's low 7 bits: true is 1, false is 0.
void CStream::WriteBoolean(bool value) {
  WriteInteger(int32_t(uint8_t(value) & 0x7F));
}

void CStream::WriteString(std::string_view value) {
  WriteInteger(int32_t(value.size()));
  WriteBytes(value.data(), value.size());
}

void CStream::WriteStream(const CStream& block) {
  WriteInteger(int32_t(block.Size()));
  WriteBytes(block.Data(), block.Size());
}

void CStream::WriteCompressedStream(const CStream& block, int level) {
  std::vector<uint8_t> packed = DeflateZlib(block.Bytes(), level);
  WriteInteger(int32_t(packed.size()));
  WriteBytes(packed.data(), packed.size());
}

void CStream::WriteBitmap(const TBitmap32* bitmap) {
  WriteBoolean(bitmap != nullptr);
  // EncodeBitmapFile is called with its default, so the stored file is 24-bit and alpha is not
  // kept.
  if (bitmap) WriteCompressedStream(CStream(EncodeBitmapFile(*bitmap)));
}

std::vector<uint8_t> InflateZlib(std::span<const uint8_t> input, size_t max_output) {
  std::vector<uint8_t> out;
  // A stored stream seldom inflates by less than its own size; start there.
  out.reserve(std::min(max_output, std::max<size_t>(kZlibChunk, input.size() * 2)));
  InflateZlibInto(input, out, max_output);
  return out;
}

void InflateZlibInto(std::span<const uint8_t> input, std::vector<uint8_t>& out, size_t max_output) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw StreamError("Decompression error");
  // zlib is handed all the room the buffer has in one call, so a block that fits inflates
  // in one pass; zlib keeps a copy of the last 32 KiB of output after every call, which
  // with small calls would copy the whole output once more. The buffer grows only when
  // full, and resizing it within its size writes nothing, so a buffer reused for blocks of
  // like sizes is not zeroed again before zlib overwrites it.
  constexpr size_t kMaxCall = size_t(1) << 30;  // zlib's counts are 32-bit
  size_t used = 0;
  size_t in_pos = 0;
  int ret = Z_OK;
  while (ret != Z_STREAM_END) {
    if (z.avail_in == 0) {
      size_t take = std::min(kMaxCall, input.size() - in_pos);
      z.next_in = const_cast<Bytef*>(input.data() + in_pos);
      z.avail_in = uInt(take);
      in_pos += take;
      if (take == 0) break;  // input ended before the stream did
    }
    // More room is made only when the written bytes reach the buffer's size. The first growth
    // reaches at least the existing capacity, so a reserved or reused buffer is used in full.
    if (used >= std::min(out.size(), max_output)) {
      if (used >= max_output) {
        inflateEnd(&z);
        throw StreamError("Decompression error");
      }
      out.resize(std::min(max_output, std::max({used * 2, used + kZlibChunk, out.capacity()})));
    }
    // Output room per call is capped at kMaxCall, like input, because avail_out is a 32-bit count.
    const size_t room = std::min({out.size(), max_output, used + kMaxCall}) - used;
    z.next_out = out.data() + used;
    z.avail_out = uInt(room);
    ret = inflate(&z, Z_NO_FLUSH);
    used += room - z.avail_out;
    // Z_BUF_ERROR with no input left only means zlib needs more input; the next pass either feeds
    // it or ends the loop.
    if (ret != Z_OK && ret != Z_STREAM_END && !(ret == Z_BUF_ERROR && z.avail_in == 0)) {
      inflateEnd(&z);
      throw StreamError("Decompression error");
    }
  }
  inflateEnd(&z);
  // Trims out to the bytes actually inflated, dropping any content left from earlier use beyond
  // that point.
  out.resize(used);
  // Truncated input leaves ret short of Z_STREAM_END, so the call throws after the zlib stream is
  // released.
  if (ret != Z_STREAM_END) throw StreamError("Decompression error");
}

std::vector<uint8_t> DeflateZlib(std::span<const uint8_t> input, int level) {
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) throw StreamError("Compression error");
  std::vector<uint8_t> out;
  out.reserve(deflateBound(&z, uLong(input.size())));
  size_t in_pos = 0;
  int ret = Z_OK;
  do {
    size_t take = std::min(kZlibChunk, input.size() - in_pos);
    z.next_in = const_cast<Bytef*>(input.data() + in_pos);
    z.avail_in = uInt(take);
    in_pos += take;
    // The final chunk is flushed with Z_FINISH. Empty input reaches it on the first pass and still
    // yields a complete empty stream.
    int flush = in_pos == input.size() ? Z_FINISH : Z_NO_FLUSH;
    // Appends output chunks until deflate leaves room unused, which means it has given all it can
    // for this input.
    do {
      size_t used = out.size();
      out.resize(used + kZlibChunk);
      z.next_out = out.data() + used;
      z.avail_out = uInt(kZlibChunk);
      ret = deflate(&z, flush);
      out.resize(used + kZlibChunk - z.avail_out);
    } while (z.avail_out == 0);
  } while (ret != Z_STREAM_END);
  deflateEnd(&z);
  return out;
}

std::string StreamToHex(const CStream& stream) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Each byte becomes two uppercase digits, high nibble first, so 0x3A gives "3A".
  std::string text(stream.Size() * 2, '0');
  for (size_t i = 0; i < stream.Size(); ++i) {
    text[2 * i] = kDigits[stream.Data()[i] >> 4];
    text[2 * i + 1] = kDigits[stream.Data()[i] & 15];
  }
  return text;
}

namespace {
// The value of a hexadecimal digit of either case, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
// The lenient reading counts a character that is not a digit as 0.
int HexDigitOrZero(char c) {
  const int d = HexDigit(c);
  return d < 0 ? 0 : d;
}

// The tables of the seeded substitution: decode[first[i]] = i.
std::array<uint8_t, 256> SeededTable(int32_t seed) {
  // Truncating division and a remainder with the seed's sign, as stored data expects.
  int32_t a = seed % 250 + 6;
  // Seed -300 gives -300 % 250 + 6 = -44 and -300 / 250 = -1, which wrap to a = 212 and b = 255.
  int32_t b = seed / 250;
  if (a < 0) a += 256;
  if (b < 0) b += 256;
  std::array<uint8_t, 256> first;
  for (int i = 0; i < 256; ++i) first[i] = uint8_t(i);
  // Each step swaps a neighbouring pair between indices 1 and 255, so first stays a permutation
  // and index 0 always maps to itself.
  for (int64_t i = 1; i <= 10000; ++i) {
    int64_t r = (int64_t(a) * i + b) % 254;
    if (r < 0) r += 254;  // a very negative seed must not index before the table
    int64_t j = r + 1;
    std::swap(first[j], first[j + 1]);
  }
  return first;
}

std::pair<size_t, size_t> SeededRange(const CStream& stream, int64_t start, int64_t length) {
  int64_t size = int64_t(stream.Size());
  if (start < 0) start = 0;
  if (start > size) start = size;
  // A length below 1 means "to the end". With 10 bytes, start 4 and length 0 give [4, 10), and
  // start 8 with length 5 is cut to [8, 10).
  if (length < 1) length = size - start;
  int64_t end = start + length > size ? size : start + length;
  return {size_t(start), size_t(end)};
}
}  // namespace

void HexToStream(CStream& stream, std::string_view text) {
  stream.Clear();
  std::vector<uint8_t>& bytes = stream.Bytes();
  // An odd last character is ignored and any non-digit counts as 0, so "1G7" yields the single
  // byte 0x10.
  bytes.resize(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    bytes[i / 2] = uint8_t(HexDigitOrZero(text[i]) << 4 | HexDigitOrZero(text[i + 1]));
  stream.Seek(0);
}

bool HexToStreamStrict(CStream& stream, std::string_view text) {
  stream.Clear();
  // On an odd length or any bad digit, the stream is left empty and false is returned.
  if (text.size() % 2 != 0) return false;
  std::vector<uint8_t>& bytes = stream.Bytes();
  bytes.resize(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      stream.Clear();
      return false;
    }
    bytes[i] = uint8_t(hi << 4 | lo);
  }
  return true;
}

void SeededDecode(CStream& stream, int32_t seed, int64_t start, int64_t length) {
  std::array<uint8_t, 256> first = SeededTable(seed);
  std::array<uint8_t, 256> decode{};
  // Index 0 is skipped because first[0] is 0, and the zero-filled decode already maps 0 to 0.
  for (int i = 1; i < 256; ++i) decode[first[i]] = uint8_t(i);
  auto [from, to] = SeededRange(stream, start, length);
  uint8_t* data = stream.Data();
  for (size_t i = from; i < to; ++i) data[i] = decode[data[i]];
}

void SeededEncode(CStream& stream, int32_t seed, int64_t start, int64_t length) {
  std::array<uint8_t, 256> first = SeededTable(seed);
  auto [from, to] = SeededRange(stream, start, length);
  uint8_t* data = stream.Data();
  // SeededDecode with the same seed, start and length reverses this, since decode is the inverse
  // of first.
  for (size_t i = from; i < to; ++i) data[i] = first[data[i]];
}

}  // namespace bk
