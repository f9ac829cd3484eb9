// Game file names on this system, text files with Windows line ends, and the registry's
// file shared by processes writing at once.
#include "platform/Platform_Files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Platform_Registry.h"
#include "platform/Platform_System.h"
#include "support/Test_Folder.h"

namespace bk {
namespace {
namespace fs = std::filesystem;

TEST(GameFilePathTest, DrivesCaseAndZeroBytes) {
  test::TestFolder folder;
  ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  fs::create_directories(folder / "Game" / "Data");
  std::ofstream(folder / "Game" / "Data" / "Level1.txt") << "x";
  const fs::path drives = folder / "data" / "bkrun" / "drives";
  // The folder on disk is "Game" but the names use "game", so the first two cases pass only if
  // existing parts are found whatever their case.
  const std::string base = (folder / "game").string();
  struct Case {
    std::string name;
    fs::path host;
  };
  // A missing last part keeps the case it was given, while existing folders take their case on
  // disk. Drive letters become lower-case folders, and "e:\\" is the drive folder itself. A ".."
  // at a drive's root stays inside it.
  const Case cases[] = {
      {base + "\\data\\LEVEL1.TXT", folder / "Game" / "Data" / "Level1.txt"},
      {base + "/DATA/new.txt", folder / "Game" / "Data" / "new.txt"},
      {"C:\\Games\\x.txt", drives / "c" / "Games" / "x.txt"},
      {"e:\\", drives / "e"},
      {"E:notes.txt", drives / "e" / "notes.txt"},
      {"c:\\..\\..\\etc\\passwd", drives / "c" / "etc" / "passwd"},
      {"C:/a/./b/../c", drives / "c" / "a" / "c"},
  };
  for (const Case& t : cases) {
    std::optional<fs::path> host = platform::GameFilePath(t.name);
    ASSERT_TRUE(host) << t.name;
    EXPECT_EQ(*host, t.host) << t.name;
  }
  // Mapping a bare drive root also creates that drive's folder.
  EXPECT_TRUE(fs::is_directory(drives / "e"));
  EXPECT_EQ(platform::GameFilePath("C:\\temp\\x"), platform::HostPath("C:\\temp\\x"));
  // sizeof minus one drops only the final terminator, so the name keeps its embedded zero byte;
  // such a name gets no path at all.
  const char with_zero[] = "a.txt\0/../../x";
  EXPECT_FALSE(platform::GameFilePath(std::string(with_zero, sizeof with_zero - 1)));
}

TEST(TextFileTest, LineEndsAndWrites) {
  test::TestFolder folder;
  const fs::path path = folder / "t.txt";
  {
    platform::TextFile out;
    ASSERT_TRUE(out.Open(path, platform::TextFile::Mode::kWrite));
    EXPECT_TRUE(out.Write("a"));
    EXPECT_TRUE(out.WriteLineEnd());
    // A bare \r and a bare \n each end a line on reading, as does WriteLineEnd, giving four lines
    // from three writes.
    EXPECT_TRUE(out.Write("b\rc\nd"));
  }
  platform::TextFile in;
  ASSERT_TRUE(in.Open(path, platform::TextFile::Mode::kRead));
  std::string lines;
  // The last line has no line end, yet AtLineEnd holds at the end of the file, so "d" still gets
  // its bar before AtEnd stops the loop.
  while (!in.AtEnd()) {
    while (!in.AtLineEnd()) lines += char(in.Get());
    lines += '|';
    in.SkipLineEnd();
  }
  EXPECT_EQ(lines, "a|b|c|d|");
  EXPECT_FALSE(in.ReadFailed());
  EXPECT_FALSE(in.Write("x"));  // opened for reading
  EXPECT_FALSE(in.Open(folder.path(), platform::TextFile::Mode::kRead));
  EXPECT_EQ(in.Get(), -1);
}

TEST(RegistryFileTest, TwoProcessesWritingAtOnceLoseNothing) {
  test::TestFolder folder;
  constexpr int kValues = 150;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    // Both children write into the same registry folder at once, each 150 values under its own
    // names, and the parent must then find all 300.
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      platform::CRegistry registry(folder / "reg");
      bool ok = true;
      for (int i = 0; i < kValues; ++i) {
        platform::RegistryValue v;
        v.text = std::to_string(p) + "-" + std::to_string(i);
        ok &= registry.Write(platform::RegistryRoot::kCurrentUser, "Software\\Race",
                             "p" + std::to_string(p) + "v" + std::to_string(i), v);
      }
      // _exit skips exit handlers and static destructors in the child; its status tells the parent
      // whether every write succeeded.
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  platform::CRegistry registry(folder / "reg");
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kValues; ++i) {
      // The key and value names differ in case from those written, so the lookup ignores case.
      std::optional<platform::RegistryValue> v =
          registry.Read(platform::RegistryRoot::kCurrentUser, "SOFTWARE\\race",
                        "P" + std::to_string(p) + "V" + std::to_string(i));
      ASSERT_TRUE(v) << p << " " << i;
      EXPECT_EQ(v->text, std::to_string(p) + "-" + std::to_string(i));
    }
  // Nothing temporary is left behind.
  for (const auto& e : fs::directory_iterator(folder / "reg"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(RegistryFileTest, TextsOfAnyKindRoundTrip) {
  platform::RegistryStore store;
  auto& key = store.keys["a\\b"];
  key.path = "A\\B";
  platform::RegistryValue text;
  // sizeof minus one keeps the embedded zero byte, so the text also holds CR LF, a quote and a
  // backslash.
  const char raw[] = "line\r\nquote\" back\\slash zero\0end";
  text.text = std::string(raw, sizeof raw - 1);
  platform::RegistryValue real;
  real.is_string = false;
  // 0.1 + 0.2 is not exactly 0.3, so the exact comparison below holds only if the real is stored
  // without losing bits.
  real.real = 0.1 + 0.2;
  key.values = {{"na\"me=", text}, {"r", real}};
  platform::RegistryStore back = platform::RegistryStore::Parse(store.Serialise());
  EXPECT_FALSE(back.damaged);
  ASSERT_EQ(back.keys.count("a\\b"), 1u);
  const auto& values = back.keys["a\\b"].values;
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].first, "na\"me=");
  EXPECT_EQ(values[0].second.text, text.text);
  EXPECT_EQ(values[1].second.real, 0.1 + 0.2);
  EXPECT_TRUE(platform::RegistryStore::Parse("not a registry").damaged);
}

TEST(WindowsCommandLineTest, SplitsAsAWindowsProgramWould) {
  struct Case {
    const char* line;
    std::vector<std::string> argv;
  };
  // Backslashes are literal unless a quote follows. 2n of them before a quote give n, and the
  // quote toggles quoting; 2n+1 give n and a literal quote. "" inside quotes gives one quote, a
  // bare "" gives an empty argument, and an empty line gives none.
  const Case cases[] = {
      {R"(prog a b)", {"prog", "a", "b"}},
      {R"("C:\Program Files\x.exe" "a b" c)", {R"(C:\Program Files\x.exe)", "a b", "c"}},
      {R"(p a\\b \"q\" "x \" y" z\\\"w)", {"p", R"(a\\b)", R"("q")", R"(x " y)", R"(z\"w)"}},
      {R"(p "a""b" "" end)", {"p", R"(a"b)", "", "end"}},
      {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
      {"  p\t a  ", {"p", "a"}},
      {R"(C:\dir\p.exe \\server\share)", {R"(C:\dir\p.exe)", R"(\\server\share)"}},
      {"", {}},
  };
  for (const Case& t : cases)
    EXPECT_EQ(platform::SplitWindowsCommandLine(t.line), t.argv) << t.line;
}

TEST(StartProgramTest, FailureToStartIsKnownAndWaitingPumps) {
  // A missing program is reported as a failure whether or not the call waits for it.
  EXPECT_FALSE(platform::StartProgram({"no-such-program-bk"}, false));
  EXPECT_FALSE(platform::StartProgram({"no-such-program-bk"}, true));
  int pumps = 0;
  // While waiting, the callback runs repeatedly; a child sleeping 0.3 s allows at least two calls.
  EXPECT_TRUE(platform::StartProgram({"sleep", "0.3"}, true, [&] { ++pumps; }));
  EXPECT_GE(pumps, 2);
  EXPECT_TRUE(platform::StartProgram({"true"}, false));
}

}  // namespace
}  // namespace bk
