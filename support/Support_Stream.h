// CStream: the memory stream with the typed primitives through which every loader, the
// game file writer and the saved games read and write. All numbers are little-endian.
// A read past the end throws StreamError; a damaged zlib stream throws StreamError too.
// Callers at the top of start-up turn that into the system's own message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/Support_Bitmap.h"

namespace bk {

class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CStream {
 public:
  CStream() = default;
  explicit CStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  CStream(const uint8_t* data, size_t size) : bytes_(data, data + size) {}

  size_t Size() const { return bytes_.size(); }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return bytes_.size() - pos_; }
  void Seek(size_t pos) { pos_ = pos <= bytes_.size() ? pos : bytes_.size(); }
  void Skip(size_t count);
  const uint8_t* Data() const { return bytes_.data(); }
  uint8_t* Data() { return bytes_.data(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  std::vector<uint8_t> Release() {
    pos_ = 0;
    return std::move(bytes_);
  }
  void Clear() {
    bytes_.clear();
    pos_ = 0;
  }

  // Readers. Each advances the position.
  void ReadBytes(void* out, size_t count);
  int32_t ReadInteger();
  double ReadReal();
  bool ReadBoolean();  // true when the signed value is greater than 0
  std::string ReadString();
  CStream ReadStream();
  CStream ReadCompressedStream();
  std::optional<TBitmap32> ReadBitmap();
  // Reads a count that announces at least min_item_bytes per item; a count the rest of
  // the stream cannot hold throws, so a damaged count never drives a huge allocation.
  int32_t ReadCount(size_t min_item_bytes = 1);

  // Writers. Each writes at the position, growing the stream, and advances.
  void WriteBytes(const void* data, size_t count);
  void WriteInteger(int32_t value);
  void WriteReal(double value);
  void WriteBoolean(bool value);
  void WriteString(std::string_view value);
  void WriteStream(const CStream& block);
  void WriteCompressedStream(const CStream& block, int level = 6);
  void WriteBitmap(const TBitmap32* bitmap);

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

// zlib streams with header and Adler-32 trailer; deflating works in 32768-byte chunks.
// Inflate refuses output beyond max_output bytes.
constexpr size_t kZlibChunk = 32768;
constexpr size_t kMaxInflatedSize = size_t(1) << 31;
std::vector<uint8_t> InflateZlib(std::span<const uint8_t> input,
                                 size_t max_output = kMaxInflatedSize);
std::vector<uint8_t> DeflateZlib(std::span<const uint8_t> input, int level = 6);

// The whole stream as text, two upper-case hexadecimal digits a byte, and back.
std::string StreamToHex(const CStream& stream);
void HexToStream(CStream& stream, std::string_view text);
// The strict reading: an odd length or a character that is not a hexadecimal digit of
// either case gives false and leaves the stream empty.
bool HexToStreamStrict(CStream& stream, std::string_view text);

// The byte substitution derived from a 32-bit seed, applied in place to the range
// [start, start+length) of the stream; a length below 1 means up to the end.
void SeededDecode(CStream& stream, int32_t seed, int64_t start, int64_t length);
void SeededEncode(CStream& stream, int32_t seed, int64_t start, int64_t length);

}  // namespace bk
