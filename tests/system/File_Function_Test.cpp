// Binary and text files in their slots, the legacy text file, and the text forms of reals.
#include <filesystem>

#include "System_Fixture.h"
#include "system/Text_Number.h"

namespace bk {
namespace {
namespace fs = std::filesystem;

// Every test starts with a fresh system built by MakeSystem.
class FileTest : public SystemTest {
 protected:
  void SetUp() override { MakeSystem(); }
};

// Slot numbers start at 1, and a closed slot is reused by the next open.
TEST_F(FileTest, BinaryFileBytesPositionsAndSizes) {
  // Mode 0 on a missing file still makes it, empty.
  EXPECT_EQ(Real("return file_bin_open('made.bin', 0)"), 1);
  EXPECT_TRUE(fs::exists("made.bin"));
  EXPECT_EQ(Real("return file_bin_size(1)"), 0);
  Run("file_bin_close(1)");
  // Only the low byte is written: 256 + 66 gives 66 and -1 gives 255, while 66.5 becomes 66 and
  // 67.5 becomes 68.
  EXPECT_EQ(Real(R"(
    f = file_bin_open('b.bin', 2);
    file_bin_write_byte(f, 65); file_bin_write_byte(f, 256 + 66); file_bin_write_byte(f, -1);
    file_bin_write_byte(f, 66.5); file_bin_write_byte(f, 67.5);
    return f)"),
            1);
  EXPECT_EQ(Contents("b.bin"), std::string("AB\xff") + "BD");  // halves round to even
  EXPECT_EQ(Real("return file_bin_position(1)"), 5);
  EXPECT_EQ(Real("return file_bin_size(1)"), 5);
  // Seeking to offset 2 reads the 0xff byte as 255, and the read moves the position on by one.
  EXPECT_EQ(Real("file_bin_seek(1, 2); return file_bin_read_byte(1)"), 255);
  EXPECT_EQ(Real("return file_bin_position(1)"), 3);
  // Reading at the end is an error and gives 0.
  EXPECT_EQ(Real("file_bin_seek(1, 5); return file_bin_read_byte(1)"), 0);
  EXPECT_EQ(Error(), "Error reading byte.");
  // file_bin_rewrite empties the open file before the new byte is written.
  Run("file_bin_rewrite(1); file_bin_write_byte(1, 90); file_bin_close(1)");
  EXPECT_EQ(Contents("b.bin"), "Z");
  // Read-only files cannot be written; write-only ones cannot be read.
  EXPECT_EQ(Real("f = file_bin_open('b.bin', 0); file_bin_write_byte(f, 1); return f"), 1);
  EXPECT_EQ(Error(), "Error writing byte.");
  EXPECT_EQ(Real("f = file_bin_open('b.bin', 1); file_bin_read_byte(f); return f"), 2);
  EXPECT_EQ(Error(), "Error reading byte.");
  EXPECT_EQ(Contents("b.bin"), "Z");
}

// Each table has 32 slots. The 33rd open fails with -1 and a message, and after slot 5 is closed
// the next open takes 5, the lowest free slot, rather than 33.
TEST_F(FileTest, ThirtyThreeFilesAndTheLowestFreeSlot) {
  struct Case {
    const char* open;
    const char* close;
  };
  for (const Case& t : {Case{"file_bin_open('f' + string(i), 1)", "file_bin_close(5)"},
                        Case{"file_text_open_write('t' + string(i))", "file_text_close(5)"}}) {
    SCOPED_TRACE(t.open);
    EXPECT_EQ(Real(std::string("for (i = 1; i <= 32; i += 1) r = ") + t.open + "; return r"), 32);
    EXPECT_EQ(Real(std::string("i = 33; return ") + t.open), -1);
    EXPECT_EQ(Error(), "Cannot open another file (maximum exceeded).");
    Run(t.close);
    EXPECT_EQ(Real(std::string("i = 34; return ") + t.open), 5);
  }
  // The tables are apart from each other and from the legacy file.
  EXPECT_EQ(Real("file_open_write('legacy.txt'); file_write_string('x'); return 0"), 0);
  EXPECT_EQ(Error(), "");
  // After GameEnd both tables start again at slot 1, so the two opens sum to 2, and the legacy
  // file has been written out.
  family->GameEnd(*rt);  // closes them all
  EXPECT_EQ(Real("return file_bin_open('again', 1) + file_text_open_write('again2')"), 2);
  EXPECT_EQ(Contents("legacy.txt"), "x");
}

// Text slot 1 is open for writing and binary slot 1 is closed; every failing case below must leave
// the text slot working.
TEST_F(FileTest, InvalidAndClosedIdsReportTheirMessages) {
  Run("file_text_open_write('w.txt')");  // slot 1 writes
  Run("file_bin_open('b.bin', 2)");      // slot 1 of the binary table
  Run("file_bin_close(1)");
  struct Case {
    const char* code;
    const char* message;
  };
  // Out-of-range slots (0, -1, 33, 40) give the same messages as closed ones. The seek cases reuse
  // binary slot 1 and fail for a negative or a huge offset.
  const Case cases[] = {
      {"file_bin_close(0)", "Trying to close unopened file."},
      {"file_bin_close(1)", "Trying to close unopened file."},
      {"file_bin_rewrite(33)", "Trying to rewrite unopened file."},
      {"file_bin_size(1)", "File is not opened."},
      {"file_bin_position(-1)", "File is not opened."},
      {"file_bin_seek(40, 0)", "File is not opened."},
      {"file_bin_read_byte(1)", "File is not opened."},
      {"file_bin_write_byte(1, 0)", "File is not opened."},
      {"file_text_close(0)", "Trying to close unexisting text file."},
      {"file_text_close(33)", "Trying to close unexisting text file."},
      {"file_text_read_string(1)", "File is not opened for reading."},
      {"file_text_read_real(2)", "File is not opened for reading."},
      {"file_text_eof(0)", "File is not opened for reading."},
      {"file_text_write_string(2, 'x')", "File is not opened for writing."},
      {"file_text_writeln(33)", "File is not opened for writing."},
      {"file_read_string()", "File not opened for reading."},
      {"file_eoln()", "File not opened for reading."},
      {"file_write_real(1)", "File not opened for writing."},
      {"file_writeln()", "File not opened for writing."},
      {"file_bin_seek(file_bin_open('s.bin', 2), -3)", "Error seeking."},
      {"file_bin_seek(1, power(10, 30))", "Error seeking."},
  };
  for (const Case& t : cases) {
    Run(t.code);
    EXPECT_EQ(Error(), t.message) << t.code;
  }
  // A closed slot closes silently; the open one is untouched by all of the above.
  Run("file_text_close(7)");
  EXPECT_EQ(Error(), "");
  Run("file_text_write_string(1, 'kept'); file_text_close(1)");
  EXPECT_EQ(Contents("w.txt"), "kept");
}

TEST_F(FileTest, ReadingRealsFromText) {
  struct Case {
    const char* text;
    double first;
    const char* rest;  // the rest of the line after the first real
  };
  // The cases show reading skips leading blanks, accepts a comma as the decimal point and stops at
  // the line end. The character that ends the number is used up: "abc" reads 0 and leaves "bc".
  const Case cases[] = {
      {"-12.5x7", -12.5, "7"}, {"1,5", 1.5, ""}, {" \t 42 9", 42, "9"},
      {"--3", 3, ""},          {"abc", 0, "bc"}, {"1.2.5", 1.205, ""},
      {"7\r\nnext", 7, ""},    {"0 5;", 5, ""},  {"", 0, ""},
  };
  // Each case rewrites r.txt and opens it in slot 1, which the previous case freed, so the Text
  // call can use slot 1 directly.
  for (const Case& t : cases) {
    Put(folder / "r.txt", t.text);
    EXPECT_DOUBLE_EQ(Real("f = file_text_open_read('r.txt'); return file_text_read_real(f)"),
                     t.first)
        << t.text;
    EXPECT_EQ(Text("s = file_text_read_string(1); file_text_close(1); return s"), t.rest) << t.text;
  }
  // The legacy file reads the same way.
  Put(folder / "r.txt", "-12.5x7");
  EXPECT_DOUBLE_EQ(Real("file_open_read('r.txt'); return file_read_real()"), -12.5);
  EXPECT_EQ(Text("return file_read_string()"), "7");
}

TEST_F(FileTest, WritingRealsToText) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole values print with no decimals and all others with six. The decimals are cut, not
  // rounded: 1.9999999 prints as 1.999999, and 0.0000001 as 0. Each value is preceded by a space.
  const Case cases[] = {
      {3, " 3"},         {2.25, " 2.250000"},   {-1.5, " -1.500000"},
      {0, " 0"},         {1.15, " 1.150000"},   {1.9999999, " 1.999999"},
      {0.0000001, " 0"}, {-0.25, " -0.250000"}, {123456789012, " 123456789012"},
  };
  for (const Case& t : cases) EXPECT_EQ(FormatTextReal(t.value), t.text) << t.value;
  Run("f = file_text_open_write('w.txt'); file_text_write_real(f, 2.25); file_text_write_real(f, "
      "-1);"
      "file_text_writeln(f); file_text_write_string(f, 'end'); file_text_close(f)");
  // file_text_writeln writes CR LF, and -1 prints whole as " -1".
  EXPECT_EQ(Contents("w.txt"), " 2.250000 -1\r\nend");
  // Written reals read back.
  EXPECT_EQ(Real("f = file_text_open_read('w.txt'); return file_text_read_real(f)"), 2.25);
  EXPECT_EQ(Real("return file_text_read_real(1)"), -1);
}

TEST_F(FileTest, LinesEndInCrLfLfOrCr) {
  Put(folder / "lines.txt", "one\r\ntwo\nthree\rfour\r\n");
  // Each of CR LF, LF and CR ends a line. eoln is 1 right after each line's string, readln moves
  // past the line end, and eof becomes true after the last one.
  EXPECT_EQ(Text(R"(
    f = file_text_open_read('lines.txt'); s = '';
    while (!file_text_eof(f)) {
      s += file_text_read_string(f) + '|' + string(file_text_eoln(f)) + ';';
      file_text_readln(f);
    }
    file_text_close(f); return s)"),
            "one|1;two|1;three|1;four|1;");
  // Each write is on disk at once, before the file is closed.
  Run("f = file_text_open_write('out.txt'); file_text_write_string(f, 'a'); file_text_writeln(f)");
  EXPECT_EQ(Contents("out.txt"), "a\r\n");
  // Opening for append keeps the existing "a\r\n" and adds after it.
  Run("file_text_close(1); f = file_text_open_append('out.txt'); file_text_write_string(f, 'b');"
      "file_text_close(f)");
  EXPECT_EQ(Contents("out.txt"), "a\r\nb");
}

TEST_F(FileTest, LegacyFileOpensOneAtATime) {
  // file_write_real puts a space before the value, as file_text_write_real does.
  Run("file_open_write('a.txt'); file_write_string('first'); file_write_real(0.5); file_writeln()");
  // Opening another closes the first; a missing file leaves it closed without an error.
  Run("file_open_append('a.txt'); file_write_string('more'); file_open_read('missing.txt')");
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(Contents("a.txt"), "first 0.500000\r\nmore");
  // The failed open of missing.txt left the legacy file closed, so reading reports an error.
  Run("file_read_string()");
  EXPECT_EQ(Error(), "File not opened for reading.");
  // readln skips the first line, leaving "more" as the last one, so eof reads 1.
  EXPECT_EQ(Text("file_open_read('a.txt'); file_readln(); s = file_read_string(); "
                 "return s + string(file_eof())"),
            "more1");
  // Closing twice reports nothing.
  Run("file_close(); file_close()");
  EXPECT_EQ(Error(), "");
}

TEST_F(FileTest, BadNamesAndVanishingFilesAreReportedWithoutLoss) {
  fs::create_directory("adir");
  Put(folder / "keep.txt", "kept");
  struct Case {
    std::string code;
    double result;
    const char* message;
  };
  // A 5000-character name is too long to open. Writing reports an error, while reading gives -1
  // with no message.
  const std::string long_name(5000, 'n');
  // A folder in place of a file, or a path through an existing file, fails with the message for
  // the mode used, and no slot is taken.
  const Case cases[] = {
      {"return file_text_open_read('adir')", -1, "Error opening file for reading."},
      {"return file_text_open_write('adir')", -1, "Error opening file for writing."},
      {"return file_text_open_append('adir')", -1, "Error opening file for appending."},
      {"return file_bin_open('adir', 0)", -1, "Error opening binary file."},
      {"return file_bin_open('adir', 2)", -1, "Error opening binary file."},
      {"return file_text_open_write('" + long_name + "')", -1, "Error opening file for writing."},
      {"return file_bin_open('keep.txt/x', 1)", -1, "Error opening binary file."},
      {"return file_text_open_read('" + long_name + "')", -1, ""},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(Real(t.code), t.result) << t.code.substr(0, 60);
    EXPECT_EQ(Error(), t.message) << t.code.substr(0, 60);
  }
  // A file deleted while open goes on being read and written.
  EXPECT_EQ(Text("r = file_text_open_read('keep.txt'); w = file_text_open_write('gone.txt');"
                 "file_delete('keep.txt'); file_delete('gone.txt'); file_text_write_string(w, 'x');"
                 "s = file_text_read_string(r); file_text_close(r); file_text_close(w); return s"),
            "kept");
  EXPECT_EQ(Error(), "");
  // The slots that failed stay free.
  EXPECT_EQ(Real("return file_text_open_write('ok.txt')"), 1);
}

}  // namespace
}  // namespace bk
