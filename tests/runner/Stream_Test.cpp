/*
 * Tests for the byte stream primitives: little-endian integers and reals, booleans stored as
 * integers, length-prefixed strings and sub-streams, zlib-compressed blocks, optional bitmaps, hex
 * text and the seeded byte encoding. Each test either writes into a CStream and seeks back to 0,
 * or wraps given bytes, and then reads from the shared position. Reads that run past the data
 * raise StreamError. The strict hex reader instead reports failure by returning false.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/Support_Inflate.h"
#include "support/Support_Stream.h"

namespace bk {
namespace {

// Wraps the listed bytes in a stream whose position is 0, so the tests below read it without a
// Seek.
CStream Bytes(std::initializer_list<uint8_t> bytes) {
  return CStream(std::vector<uint8_t>(bytes));
}

// Two 4-byte integers and one 8-byte real give 16 bytes. 0x01020304 written at offset 4 puts 0x04
// first and 0x01 at offset 7, so the low byte comes first.
TEST(StreamPrimitives, NumbersRoundTripLittleEndian) {
  CStream s;
  s.WriteInteger(-2);
  s.WriteInteger(0x01020304);
  s.WriteReal(-1.5e300);
  EXPECT_EQ(s.Size(), 16u);
  EXPECT_EQ(s.Data()[4], 0x04);
  EXPECT_EQ(s.Data()[7], 0x01);
  // The reads start at the front only after this Seek. Once all three values are read, the
  // position is at the end, so one more integer read throws.
  s.Seek(0);
  EXPECT_EQ(s.ReadInteger(), -2);
  EXPECT_EQ(s.ReadInteger(), 0x01020304);
  EXPECT_EQ(s.ReadReal(), -1.5e300);
  EXPECT_THROW(s.ReadInteger(), StreamError);
}

// The stored word is read back as a signed 32-bit value. 0xFFFFFFFF is -1 and 0x80000000 is
// INT32_MIN, so both read as false, while 1, 2 and 0x7FFFFFFF read as true.
TEST(StreamPrimitives, BooleanIsTrueOnlyAboveZero) {
  struct Case {
    uint32_t stored;
    bool value;
  };
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{0xFFFFFFFF, false},
                 Case{0x80000000, false}, Case{0x7FFFFFFF, true}}) {
    CStream s;
    s.WriteInteger(int32_t(c.stored));
    s.Seek(0);
    EXPECT_EQ(s.ReadBoolean(), c.value) << c.stored;
  }
  // Writing a boolean stores a whole integer, 1 or 0, which reads back through ReadInteger.
  CStream w;
  w.WriteBoolean(true);
  w.WriteBoolean(false);
  w.Seek(0);
  EXPECT_EQ(w.ReadInteger(), 1);
  EXPECT_EQ(w.ReadInteger(), 0);
}

TEST(StreamPrimitives, StringLengthRules) {
  // A zero length prefix gives an empty string and consumes only the 4 prefix bytes, leaving the
  // 'x' unread.
  CStream empty = Bytes({0, 0, 0, 0, 'x'});
  EXPECT_EQ(empty.ReadString(), "");
  EXPECT_EQ(empty.Position(), 4u);

  // A prefix of all 0xFF bytes is the length -1. It also yields an empty string and consumes just
  // the prefix.
  CStream negative = Bytes({0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(negative.ReadString(), "");
  EXPECT_EQ(negative.Position(), 4u);

  CStream text;
  // The string carries an embedded NUL and a byte above 0x7F. Both survive because the length is
  // written as a count, not found by a terminator.
  text.WriteString(std::string("a\0\xE9", 3));
  text.Seek(0);
  EXPECT_EQ(text.ReadString(), std::string("a\0\xE9", 3));

  // A length beyond the data fails without allocating what the length claims.
  CStream huge = Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
  EXPECT_THROW(huge.ReadString(), StreamError);
  // Each reader is given the same oversized prefix again from offset 0. The prefix claims
  // 0x7FFFFFFF bytes while only 2 follow.
  huge.Seek(0);
  EXPECT_THROW(huge.ReadStream(), StreamError);
  huge.Seek(0);
  EXPECT_THROW(huge.ReadCompressedStream(), StreamError);
  huge.Seek(0);
  EXPECT_THROW(huge.ReadCount(4), StreamError);
}

TEST(StreamPrimitives, BlocksRoundTrip) {
  std::vector<uint8_t> big(200000);
  std::mt19937 random(7);
  // Two of every three bytes come in runs of three equal values (i / 3), and every seventh byte is
  // random. The data compresses but is not trivial. The fixed seed 7 keeps the data the same on
  // every run.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i % 7 == 0 ? random() : i / 3);
  CStream s;
  s.WriteStream(CStream(std::vector<uint8_t>{1, 2, 3}));
  s.WriteCompressedStream(CStream(big));
  // An empty stream is written compressed as well, and it must read back with size 0.
  s.WriteCompressedStream(CStream());
  s.Seek(0);
  CStream raw = s.ReadStream();
  EXPECT_EQ(raw.Bytes(), (std::vector<uint8_t>{1, 2, 3}));
  // A block read back as a stream starts at position 0, ready to be read on its own.
  EXPECT_EQ(raw.Position(), 0u);
  CStream inflated = s.ReadCompressedStream();
  EXPECT_EQ(inflated.Bytes(), big);
  EXPECT_EQ(inflated.Position(), 0u);
  EXPECT_EQ(s.ReadCompressedStream().Size(), 0u);
}

TEST(StreamPrimitives, DamagedZlibStreamThrows) {
  // 5000 equal bytes are packed once and then spoiled in two ways: cut to half their length, and
  // with the last byte inverted.
  std::vector<uint8_t> packed = DeflateZlib(std::vector<uint8_t>(5000, 'q'));
  std::vector<uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
  EXPECT_THROW(InflateZlib(truncated), StreamError);
  std::vector<uint8_t> flipped = packed;
  flipped[packed.size() - 1] ^= 0xFF;  // the checksum
  EXPECT_THROW(InflateZlib(flipped), StreamError);
  // The packed data here is intact. The only difference is the second argument, 1000, against an
  // inflated size of 5000, and that is enough to make it throw.
  EXPECT_THROW(InflateZlib(std::vector<uint8_t>(packed.begin(), packed.end()), 1000), StreamError);
}

// One buffer reused for blocks of changing sizes holds exactly the latest block each time:
// nothing of a longer earlier block shows past the end of a shorter later one, and a block
// that fails leaves the buffer usable for the next.
TEST(StreamPrimitives, InflateIntoReusedBufferHoldsOnlyTheLatestBlock) {
  // Builds `size` bytes where each value repeats five times, starting from `seed`. A different
  // seed gives different contents at the same size.
  auto block = [](size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i / 5);
    return bytes;
  };
  std::vector<uint8_t> damaged = DeflateZlib(block(90000, 9));
  // Only the first half of the packed 90000-byte block is kept, so inflating it fails.
  damaged.resize(damaged.size() / 2);
  const struct {
    size_t size;
    uint8_t seed;
    bool damaged;
  } cases[] = {{100000, 1, false}, {10, 2, false},     {0, 3, false},    {70000, 4, false},
               {0, 0, true},       {150000, 5, false}, {65536, 6, false}};
  // A single buffer lives across all cases, so each case inflates over whatever the previous one
  // left.
  std::vector<uint8_t> buffer;
  for (const auto& c : cases) {
    if (c.damaged) {
      EXPECT_THROW(InflateZlibInto(damaged, buffer), StreamError);
      continue;
    }
    std::vector<uint8_t> plain = block(c.size, c.seed);
    InflateZlibInto(DeflateZlib(plain), buffer);
    // Comparing whole vectors checks the size as well as the bytes. Any tail left over from a
    // longer earlier block would fail here.
    EXPECT_EQ(buffer, plain) << "block of " << c.size << " bytes";
  }
  // The same second argument as above, 1000 against 5000 inflated bytes, makes the reused-buffer
  // form throw too.
  EXPECT_THROW(InflateZlibInto(DeflateZlib(block(5000, 7)), buffer, 1000), StreamError);
}

TEST(StreamPrimitives, BitmapPresentAndAbsent) {
  TBitmap32 image(3, 2);
  image.At(0, 0) = MakeBGRA(255, 0, 0, 255);
  image.At(2, 1) = MakeBGRA(1, 2, 3, 255);
  CStream s;
  // A null bitmap is written first. It reads back as an empty optional, and the real image follows
  // it in the same stream.
  s.WriteBitmap(nullptr);
  s.WriteBitmap(&image);
  s.Seek(0);
  EXPECT_FALSE(s.ReadBitmap().has_value());
  std::optional<TBitmap32> back = s.ReadBitmap();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->At(0, 0), MakeBGRA(255, 0, 0, 255));
  EXPECT_EQ(back->At(2, 1), MakeBGRA(1, 2, 3, 255));
}

TEST(StreamPrimitives, HexForm) {
  CStream s(std::vector<uint8_t>{0x00, 0xAB, 0x7F});
  // The hex output uses two uppercase digits per byte, with no separators.
  EXPECT_EQ(StreamToHex(s), "00AB7F");
  CStream back;
  // The integer 99 written here must be gone afterwards. HexToStream replaces the stream's
  // contents and leaves the position at 0.
  back.WriteInteger(99);
  HexToStream(back, "00ab7F1");  // the odd last character is ignored
  EXPECT_EQ(back.Bytes(), (std::vector<uint8_t>{0x00, 0xAB, 0x7F}));
  EXPECT_EQ(back.Position(), 0u);

  // The strict form reads both cases and refuses an odd length or a stray character.
  EXPECT_TRUE(HexToStreamStrict(back, "00ab7F"));
  EXPECT_EQ(back.Bytes(), (std::vector<uint8_t>{0x00, 0xAB, 0x7F}));
  for (const char* bad : {"00ab7F1", "0G", "0 "}) {
    EXPECT_FALSE(HexToStreamStrict(back, bad)) << bad;
    // Each failed strict parse leaves the stream empty, even though it held three bytes before.
    EXPECT_EQ(back.Size(), 0u) << bad;
  }
}

TEST(SeededDecodeTest, IsInverseOfEncodeAndKeepsZero) {
  // The seeds cover 0, small values around 250, large values, negative values and both ends of the
  // 32-bit range.
  for (int32_t seed : {0, 1, 249, 250, 123456789, -1, -5000, INT32_MIN, INT32_MAX}) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
    CStream s(all);
    SeededEncode(s, seed, 0, 0);
    // Byte 0 is the value 0, and it must still be 0 after encoding.
    EXPECT_EQ(s.Data()[0], 0) << seed;
    std::vector<uint8_t> sorted = s.Bytes();
    std::sort(sorted.begin(), sorted.end());
    // All 256 distinct byte values are encoded. Getting 0 to 255 back after sorting means no two
    // of them map to the same byte.
    EXPECT_EQ(sorted, all) << "a permutation for seed " << seed;
    SeededDecode(s, seed, 0, 0);
    EXPECT_EQ(s.Bytes(), all) << seed;
  }
}

TEST(SeededDecodeTest, RangeRules) {
  std::vector<uint8_t> plain = {10, 20, 30, 40, 50};
  // Length 0 decodes from the start position to the end of the stream.
  CStream a(plain);
  // Start 2 with length 0 covers offsets 2 to 4, so bytes 0 and 1 keep their values.
  SeededEncode(a, 777, 2, 0);
  EXPECT_EQ(a.Data()[0], 10);
  EXPECT_EQ(a.Data()[1], 20);
  SeededDecode(a, 777, 2, 0);
  EXPECT_EQ(a.Bytes(), plain);
  // A range running past the end stops at the end.
  CStream b(plain);
  SeededDecode(b, 777, 3, 100);
  // Decoding and then encoding the clipped range with the same seed restores the input. This also
  // shows that a length of 100 from offset 3 does not throw.
  SeededEncode(b, 777, 3, 100);
  EXPECT_EQ(b.Bytes(), plain);
  CStream c(plain);
  // Start 1 with length 1 touches only offset 1, so offset 2 still holds 30.
  SeededDecode(c, 777, 1, 1);
  EXPECT_EQ(c.Data()[2], 30);
}

}  // namespace
}  // namespace bk
