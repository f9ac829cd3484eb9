// INI files and the registry as the game's functions see them.
#include <cmath>
#include <filesystem>

#include "System_Fixture.h"
#include "system/Text_Number.h"

namespace bk {
namespace {
namespace fs = std::filesystem;

class IniTest : public SystemTest {
 protected:
  void SetUp() override { MakeSystem(); }
};

// IniNumber is checked case by case. A comma reads as a decimal point ("1,5" gives 1.5). Reading
// stops at the first character that cannot continue the number, so "1.2.3" gives 1.2, "12abc"
// gives 12 and "7 8" gives 7. A second exponent is ignored ("1e2e3" gives 100). Empty text gives
// 0, and an exponent too large gives HUGE_VAL unless the mantissa is 0.
TEST(IniNumberTest, TheNumberRule) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"2.5e-1", 0.25}, {"-3", -3},     {"1,5", 1.5}, {"1E2", 100}, {"1.2.3", 1.2},
      {"12abc", 12},    {"1e2e3", 100}, {"--5", 5},   {"", 0},      {"-2.5E-2", -0.025},
      {"7 8", 7},       {"1e-2-", 100}, {"0.1", 0.1}, {"0e999", 0}, {"1e999", HUGE_VAL},
  };
  // The streamed text names the failing case, because the loop reports every mismatch under the
  // same line.
  for (const Case& t : cases) EXPECT_DOUBLE_EQ(IniNumber(t.text), t.value) << t.text;
  // Reals written as INI values read back.
  for (double v : {0.25, 1e20, -1.5e-7, 123456.789, 0.1, -0.0})
    EXPECT_DOUBLE_EQ(IniNumber(IniRealText(v)), v) << IniRealText(v);
  // The exponent is written with a capital E and no plus sign or padding.
  EXPECT_EQ(IniRealText(1e20), "1E20");
}

TEST_F(IniTest, ReadWriteAndDelete) {
  // Put writes the bytes unchanged, so the parser meets the comment line, the quoted value with
  // its trailing blank and the LF-only endings of [Other] exactly as written.
  Put(folder / "game.ini",
      "; settings\r\n[Player]\r\nName = \"Ann Lee\" \r\nscore=2.5e-1\r\n\r\n[Other]\nx=1\n");
  // The name is in capitals while the file is game.ini; the reads below pass only if the name is
  // found regardless of case.
  Run("ini_open('GAME.INI')");
  struct Case {
    const char* code;
    const char* text;  // the result as text
  };
  // Section and key names match regardless of case. The quotes and trailing blank around "Ann Lee"
  // are dropped on reading. A missing key gives the default, but a key holding text read as a real
  // gives 0 rather than the default.
  const Case cases[] = {
      {"return ini_read_string('player', 'NAME', 'none')", "Ann Lee"},
      {"return ini_read_string('player', 'missing', 'none')", "none"},
      {"return string(ini_read_real('Player', 'score', 5))", "0.25"},
      {"return string(ini_read_real('Player', 'missing', 2.5))", "2.50"},
      {"return string(ini_read_real('Player', 'name', 2.5))", "0"},
      {"return string(ini_key_exists('PLAYER', 'score'))", "1"},
      {"return string(ini_key_exists('Other', 'score'))", "0"},
      {"return string(ini_section_exists('other'))", "1"},
      {"return string(ini_section_exists('none'))", "0"},
  };
  for (const Case& t : cases) EXPECT_EQ(Text(t.code), t.text) << t.code;
  // Changes are on disk at once; the other lines stay as they were.
  Run("ini_write_real('Player', 'score', 10); ini_write_string('player', 'level', 'two');"
      "ini_write_string('New', 'k', 'v')");
  // The existing score line is rewritten in place under its own spelling. The new key goes at the
  // end of its section, before the blank line, and the new section follows a blank line at the
  // end. Every line, including the LF-only ones, is written back with CRLF, and the Name line
  // keeps its quotes and blank.
  EXPECT_EQ(Contents(folder / "game.ini"),
            "; settings\r\n[Player]\r\nName = \"Ann Lee\" \r\nscore=10\r\nlevel=two\r\n\r\n"
            "[Other]\r\nx=1\r\n\r\n[New]\r\nk=v\r\n");
  Run("ini_key_delete('player', 'name'); ini_section_delete('OTHER')");
  // Deleting [Other] removes its header, its keys and the blank line after it, so [New] follows
  // the blank line that ended [Player].
  EXPECT_EQ(Contents(folder / "game.ini"),
            "; settings\r\n[Player]\r\nscore=10\r\nlevel=two\r\n\r\n[New]\r\nk=v\r\n");
  // Another INI file replaces this one; closing leaves none.
  Run("ini_open('other.ini'); ini_write_real('s', 'k', 0.5); ini_close()");
  // A file made from nothing starts directly with its section, and 0.5 is written as "0.5".
  EXPECT_EQ(Contents(folder / "other.ini"), "[s]\r\nk=0.5\r\n");
  EXPECT_EQ(Error(), "");
}

TEST_F(IniTest, MessagesWithoutAnOpenFileOrWithAFolder) {
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"ini_read_string('s', 'k', '')", "Trying to read from undefined INI file"},
      {"ini_read_real('s', 'k', 0)", "Trying to read from undefined INI file"},
      {"ini_key_exists('s', 'k')", "Trying to read from undefined INI file"},
      {"ini_section_exists('s')", "Trying to read from undefined INI file"},
      {"ini_write_string('s', 'k', '')", "Trying to write to undefined INI file"},
      {"ini_write_real('s', 'k', 0)", "Trying to write to undefined INI file"},
      {"ini_key_delete('s', 'k')", "Trying to change undefined INI file"},
      {"ini_section_delete('s')", "Trying to change undefined INI file"},
      {R"(ini_open('sub\a.ini'))",
       "INI files must be located in the same directory as the program"},
      {"ini_open('sub/a.ini')", "INI files must be located in the same directory as the program"},
  };
  // No ini_open has run in this fixture, so each call meets no open file. Run clears the error
  // first, so each message belongs to its own case.
  for (const Case& t : cases) {
    Run(t.code);
    EXPECT_EQ(Error(), t.message) << t.code;
  }
  // An INI file whose folder cannot be written to says so and keeps what it read.
  fs::create_directory("dir.ini");
  // A folder named dir.ini opens as an INI file, but writing it fails.
  Run("ini_open('dir.ini'); ini_write_string('s', 'k', 'v')");
  // rfind at position 0 checks that the message starts with this text; the path follows it.
  EXPECT_EQ(Error().rfind("Cannot write the INI file ", 0), 0u) << Error();
  // The failed write still changed the values held in memory, so the value reads back.
  EXPECT_EQ(Text("return ini_read_string('s', 'k', 'none')"), "v");
}

class RegistryTest : public SystemTest {
 protected:
  // The game id must be set before MakeSystem, since the plain registry functions below reach the
  // key ending in 4242.
  void SetUp() override {
    game.game_id = 4242;
    MakeSystem();
  }
};

TEST_F(RegistryTest, GameKeyExtKeysAndRoots) {
  Run("registry_write_string('name', 'Ann'); registry_write_real('best', 12.5)");
  struct Case {
    const char* code;
    const char* text;
  };
  // Value names match regardless of case. A missing string reads as "" and a string read as a real
  // gives 0. The ext key path is accepted with or without a leading backslash, with a trailing
  // backslash and in lower case. exists is scaled by 10 so that one result shows both answers.
  const Case cases[] = {
      {"return registry_read_string('NAME')", "Ann"},
      {"return string(registry_read_real('best'))", "12.50"},
      {"return string(registry_exists('best') * 10 + registry_exists('none'))", "10"},
      {"return registry_read_string('none')", ""},
      {"return string(registry_read_real('name'))", "0"},  // a string is no real
      {R"(return registry_read_string_ext('\Software\Brovik\4242', 'name'))", "Ann"},
      {R"(return registry_read_string_ext('software\brovik\4242\', 'name'))", "Ann"},
      {R"(return string(registry_exists_ext('Software\Brovik\4242', 'best')))", "1"},
      {R"(return string(registry_exists_ext('Software\Brovik\1', 'best')))", "0"},
  };
  for (const Case& t : cases) EXPECT_EQ(Text(t.code), t.text) << t.code;
  // Root 7 is the current user; the others are stores of their own.
  Run(R"(registry_set_root(7); registry_write_string_ext('\Software\Brovik\4242', 'seven', 'cu');
         registry_set_root(1); registry_write_real_ext('Software\Brovik\4242', 'seven', 1))");
  // After registry_set_root(1), the plain read still finds the value written under root 7, while
  // the ext read below sees root 1's real.
  EXPECT_EQ(Text("return registry_read_string('seven')"), "cu");
  EXPECT_EQ(Text(R"(return string(registry_read_real_ext('Software\Brovik\4242', 'seven')))"), "1");
  Run("registry_set_root(0)");
  EXPECT_EQ(Text(R"(return registry_read_string_ext('Software\Brovik\4242', 'seven'))"), "cu");
  // Each root is kept in its own file, named after its hive, inside the fixture's registry folder.
  EXPECT_TRUE(fs::exists(folder / "registry" / "HKEY_CURRENT_USER.reg"));
  EXPECT_TRUE(fs::exists(folder / "registry" / "HKEY_LOCAL_MACHINE.reg"));
  EXPECT_EQ(Error(), "");
}

TEST_F(RegistryTest, ADamagedFileIsKeptAsideOnTheNextWrite) {
  const fs::path file = folder / "registry" / "HKEY_CURRENT_USER.reg";
  // Inside the file the key's backslashes are doubled. The line "bad"=q cannot be read, so reading
  // stops there: "good" reads back, and "later", after it, reads as "".
  Put(file,
      "bkrun registry 1\n[\"Software\\\\Brovik\\\\4242\"]\n\"good\"=s\"yes\"\n\"bad\"=q\n"
      "\"later\"=s\"lost?\"\n");
  EXPECT_EQ(Text("return registry_read_string('good')"), "yes");
  EXPECT_EQ(Text("return registry_read_string('later')"), "");
  // The first write after a damaged read sets the old file aside as .damaged-1 and reports both
  // facts. The copy set aside still holds the lines that were lost.
  Run("registry_write_string('new', 'value')");
  EXPECT_NE(Error().find("damaged"), std::string::npos) << Error();
  EXPECT_NE(Error().find("HKEY_CURRENT_USER.reg.damaged-1"), std::string::npos) << Error();
  EXPECT_NE(Contents(fs::path(file).concat(".damaged-1")).find("lost?"), std::string::npos);
  EXPECT_EQ(Text("return registry_read_string('good') + registry_read_string('new')"), "yesvalue");
  // The file written after the damage is whole, so a second write reports nothing.
  Run("registry_write_string('again', 'x')");
  EXPECT_EQ(Error(), "");
}

TEST(SecurePreferenceTest, WarningAndBrovikRunning) {
  test::TestFolder folder;
  struct Case {
    int warning;  // -1: no value
    int running;
    bool secure;
  };
  // Secure mode holds only when Warning is 1 and BrovikRunning is absent or 1; any 0 or an absent
  // Warning turns it off.
  const Case cases[] = {{-1, -1, false}, {1, -1, true}, {0, -1, false}, {1, 1, true},
                        {1, 0, false},   {0, 1, false}, {-1, 1, false}};
  int n = 0;
  for (const Case& t : cases) {
    // Each case gets its own registry folder, named by the counter, so values from earlier cases
    // cannot leak in.
    platform::CRegistry registry(folder / std::to_string(n++));
    const char* key = "\\Software\\Brovik\\Version 8\\Preferences";
    auto set = [&](const char* name, int v) {
      // A negative number means the value is never written, which is how the cases express an
      // absent value.
      if (v < 0) return;
      platform::RegistryValue value;
      value.is_string = false;
      value.real = v;
      registry.Write(platform::RegistryRoot::kCurrentUser, key, name, value);
    };
    set("Warning", t.warning);
    set("BrovikRunning", t.running);
    EXPECT_EQ(ReadSecureModePreference(registry), t.secure) << t.warning << " " << t.running;
  }
}

}  // namespace
}  // namespace bk
