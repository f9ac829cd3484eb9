// File management, searching, attributes, file names, Windows paths, included files and the
// secure-mode refusals.
#include <filesystem>

#include "System_Fixture.h"

namespace bk {
namespace {
namespace fs = std::filesystem;

// Each test starts from a fresh system whose working folder is the test folder, so bare names land
// there.
class ManageTest : public SystemTest {
 protected:
  void SetUp() override { MakeSystem(); }
};

TEST_F(ManageTest, ExistsDeleteRenameCopyAndCreate) {
  Put(folder / "a.txt", "A");
  Put(folder / "b.txt", "B");
  fs::create_directory("dir");
  // file_exists is 0 for a folder and directory_exists is 0 for a file, so each sum is 10.
  EXPECT_EQ(Real("return file_exists('a.txt') * 10 + file_exists('dir')"), 10);
  EXPECT_EQ(Real("return directory_exists('dir') * 10 + directory_exists('a.txt')"), 10);
  // A rename never replaces another file; a copy does.
  Run("file_rename('a.txt', 'b.txt')");
  EXPECT_EQ(Contents("a.txt"), "A");
  EXPECT_EQ(Contents("b.txt"), "B");
  // A rename that changes only the case still happens, even though it targets what a case-blind
  // lookup could take for the same file.
  Run("file_rename('a.txt', 'A.TXT')");  // the same file under another case
  EXPECT_TRUE(fs::exists("A.TXT"));
  // The copy replaces the existing b.txt, unlike the rename above.
  Run("file_copy('A.TXT', 'b.txt'); file_copy('b.txt', 'c.txt')");
  EXPECT_EQ(Contents("b.txt"), "A");
  EXPECT_EQ(Contents("c.txt"), "A");
  // file_delete leaves a folder in place.
  Run("file_delete('c.txt'); file_delete('dir')");
  EXPECT_FALSE(fs::exists("c.txt"));
  EXPECT_TRUE(fs::is_directory("dir"));
  // Backslashes become folders, and every missing level is made.
  Run(R"(directory_create('new\deep\er'))");
  EXPECT_TRUE(fs::is_directory("new/deep/er"));
  EXPECT_EQ(Error(), "");
}

TEST_F(ManageTest, WindowsPathsFindFilesWhateverTheirCase) {
  Put(folder / "data" / "level1.txt", "level one\r\n");
  // Each part of the path is matched whatever its case, so "Data\Level1.TXT" finds
  // data/level1.txt.
  EXPECT_EQ(Text(R"(f = file_text_open_read('Data\Level1.TXT'); return file_text_read_string(f))"),
            "level one");
  EXPECT_EQ(Real(R"(return file_exists('DATA\LEVEL1.txt'))"), 1);
  // A new file in an existing folder goes into that folder under its own name.
  Run(R"(f = file_text_open_write('DATA\New.txt'); file_text_close(f))");
  EXPECT_TRUE(fs::exists(folder / "data" / "New.txt"));
  // A drive lands in its folder under the user's data folder, and ".." stops at its root.
  Run(R"(directory_create('C:\Games\Mine'); f = file_text_open_write('c:\games\mine\..\..\..\x.txt');
         file_text_write_string(f, 'x'); file_text_close(f))");
  const fs::path drive = folder / "data" / "bkrun" / "drives" / "c";
  EXPECT_TRUE(fs::is_directory(drive / "Games" / "Mine"));
  EXPECT_EQ(Contents(drive / "x.txt"), "x");
  // Drive letter and file name are both matched whatever their case.
  EXPECT_EQ(Real(R"(return file_exists('C:\X.TXT'))"), 1);
}

TEST_F(ManageTest, SearchingWithMasksAndAttributes) {
  for (const char* name : {"b.txt", "A.TXT", "c.dat", "noext", ".hidden.txt"})
    Put(folder / "s" / name, "x");
  fs::create_directory(folder / "s" / "sub.txt");
  // all gathers every name found, each followed by a comma, stopping at the empty string, and then
  // closes the search.
  auto all = [this](const std::string& first) {
    std::string code = "s = " + first +
                       "; r = ''; while (s != '') { r += s + ','; s = file_find_next(); }"
                       "file_find_close(); return r";
    return Text(code);
  };
  struct Case {
    const char* call;
    const char* names;
  };
  // Names starting with a dot need fa_hidden, and folders need fa_directory, which also brings "."
  // and "..". "*.*" matches a name with no dot, "?" matches exactly one character, and the folder
  // part is matched whatever its case.
  const Case cases[] = {
      {R"(file_find_first('s\*.txt', 0))", "A.TXT,b.txt,"},
      {R"(file_find_first('s/*.*', 0))", "A.TXT,b.txt,c.dat,noext,"},
      {R"(file_find_first('S\?.*', fa_hidden))", "A.TXT,b.txt,c.dat,"},
      {R"(file_find_first('s\*.txt', fa_hidden))", ".hidden.txt,A.TXT,b.txt,"},
      {R"(file_find_first('s\*.txt', fa_directory))", "A.TXT,b.txt,sub.txt,"},
      {R"(file_find_first('s\*', fa_directory))", ".,..,A.TXT,b.txt,c.dat,noext,sub.txt,"},
      {R"(file_find_first('s\*.none', fa_directory))", ""},
      {R"(file_find_first('nowhere\*.*', 0))", ""},
  };
  for (const Case& t : cases) EXPECT_EQ(all(t.call), t.names) << t.call;
  // With the search closed, file_find_next gives the empty string.
  EXPECT_EQ(Text("return file_find_next()"), "");  // no search active
  struct Attr {
    const char* call;
    double result;
  };
  // Any requested attribute that is present gives 1; a missing file gives -1.
  const Attr attrs[] = {
      {R"(file_attributes('s\b.txt', fa_archive))", 1},
      {R"(file_attributes('s\b.txt', fa_directory | fa_readonly))", 0},
      {R"(file_attributes('s\sub.txt', fa_directory))", 1},
      {R"(file_attributes('s\.hidden.txt', fa_hidden))", 1},
      {R"(file_attributes('s\missing', fa_archive))", -1},
  };
  for (const Attr& t : attrs) EXPECT_EQ(Real(std::string("return ") + t.call), t.result) << t.call;
}

TEST_F(ManageTest, FileNamesAsStrings) {
  struct Case {
    const char* function;
    const char* name;
    const char* result;
  };
  // Both backslash and a drive colon end the folder part. filename_dir keeps the separator only
  // for a root, and filename_ext uses the last dot after the last separator.
  const Case cases[] = {
      {"filename_name", R"(C:\games\x.txt)", "x.txt"},
      {"filename_name", "c:x.txt", "x.txt"},
      {"filename_name", "plain", "plain"},
      {"filename_path", R"(C:\games\x.txt)", R"(C:\games\)"},
      {"filename_path", "plain", ""},
      {"filename_dir", R"(C:\games\x.txt)", R"(C:\games)"},
      {"filename_dir", R"(C:\x.txt)", R"(C:\)"},
      {"filename_dir", "C:x.txt", "C:"},
      {"filename_dir", R"(\x.txt)", R"(\)"},
      {"filename_dir", "x.txt", ""},
      {"filename_drive", R"(d:\games\x.txt)", "d:"},
      {"filename_drive", R"(\\server\share\x.txt)", R"(\\server\share)"},
      {"filename_drive", R"(games\x.txt)", ""},
      {"filename_ext", R"(C:\games\x.tar.gz)", ".gz"},
      {"filename_ext", R"(C:\g.d\noext)", ""},
      {"filename_ext", "dot.", "."},
  };
  for (const Case& t : cases)
    EXPECT_EQ(Text(std::string("return ") + t.function + "('" + t.name + "')"), t.result)
        << t.function << " " << t.name;
  EXPECT_EQ(Text(R"(return filename_change_ext('C:\g.d\save.sav', '.bak'))"), R"(C:\g.d\save.bak)");
  EXPECT_EQ(Text(R"(return filename_change_ext('C:\g.d\save', '.bak'))"), R"(C:\g.d\save.bak)");
  // An empty new extension removes the old one.
  EXPECT_EQ(Text(R"(return filename_change_ext('x.txt', ''))"), "x");
}

// The data is stored as present, and its size matches its two bytes, so an export writes "hi".
CDataFile Included(const std::string& name, int32_t kind) {
  CDataFile f;
  f.file_name = name;
  f.data_present = f.data_stored = true;
  f.data = {'h', 'i'};
  f.size = 2;
  f.export_kind = kind;
  return f;
}

TEST_F(ManageTest, IncludedFilesExportAndDiscard) {
  // The included files are set in the resources before MakeSystem runs again, so the new system
  // sees them.
  Res().included_files = {Included("inc.txt", kExportWorking), Included("tmp.txt", kExportTemp)};
  MakeSystem();
  Run("export_include_file('inc.txt'); export_include_file('tmp.txt')");
  EXPECT_EQ(Contents("inc.txt"), "hi");
  EXPECT_EQ(Contents(folder / "temp" / "tmp.txt"), "hi");
  // The target folder is matched whatever its case, as "OUT" shows.
  Run(R"(directory_create('out'); export_include_file_location('inc.txt', 'OUT\copy.txt'))");
  EXPECT_EQ(Contents(folder / "out" / "copy.txt"), "hi");
  struct Case {
    const char* code;
    const char* message;
  };
  // Included names are matched by exact case, so "Inc.txt" is not found.
  const Case cases[] = {
      {"export_include_file('Inc.txt')", "Trying to export non-existing file."},
      {"export_include_file_location('none', 'x')", "Trying to export non-existing file."},
      {"discard_include_file('none')", "Trying to discard non-existing file."},
  };
  for (const Case& t : cases) {
    Run(t.code);
    EXPECT_EQ(Error(), t.message) << t.code;
  }
  // After a discard the file's data is empty, and exporting again writes nothing and reports
  // nothing.
  Run("discard_include_file('inc.txt'); file_delete('inc.txt'); export_include_file('inc.txt')");
  EXPECT_EQ(Error(), "");
  EXPECT_FALSE(fs::exists("inc.txt"));  // nothing left to write
  EXPECT_TRUE(Res().included_files[0].data.empty());
}

// Every function that changes files refuses names with a folder in secure mode, and lets
// plain names through.
TEST_F(ManageTest, SecureModeRefusesFolderNames) {
  Res().included_files = {Included("inc.txt", kExportWorking)};
  // Secure mode is on for everything below.
  MakeSystem(true);
  fs::create_directory("sub");
  Put(folder / "plain.txt", "p");
  Put(folder / "sub" / "f.txt", "f");
  struct Case {
    std::string plain;   // allowed
    std::string folder;  // refused
    std::string message;
  };
  const std::string drive = R"(C:\sub\f.txt)";
  // Each plain call runs before its refused partner and must succeed, so copy.txt made here is
  // renamed to moved.txt and then deleted. Drive paths count as folder names. The messages differ
  // in the case of "secure".
  const Case cases[] = {
      {"file_bin_open('b.bin', 1)", "file_bin_open('" + drive + "', 2)",
       "In secure mode you cannot write file " + drive},
      {"file_text_open_write('a.txt')", "file_text_open_write('" + drive + "')",
       "In secure mode you cannot write file " + drive},
      {"file_text_open_append('a.txt')", "file_text_open_append('sub/f.txt')",
       "In secure mode you cannot append to file sub/f.txt"},
      {"file_open_write('a.txt')", "file_open_write('sub/f.txt')",
       "In secure mode you cannot write file sub/f.txt"},
      {"file_open_append('a.txt')", R"(file_open_append('sub\f.txt'))",
       R"(In secure mode you cannot append to file sub\f.txt)"},
      {"file_copy('plain.txt', 'copy.txt')", R"(file_copy('plain.txt', 'sub\c.txt'))",
       R"(In Secure mode you cannot copy file plain.txt to sub\c.txt)"},
      {"file_rename('copy.txt', 'moved.txt')", "file_rename('sub/f.txt', 'g.txt')",
       "In Secure mode you cannot rename file sub/f.txt into g.txt"},
      {"file_delete('moved.txt')", "file_delete('sub/f.txt')",
       "In Secure mode you cannot delete file sub/f.txt"},
      {"directory_create('newdir')", "directory_create('sub/newdir')",
       "In Secure mode you cannot create directory sub/newdir"},
  };
  for (const Case& t : cases) {
    Run(t.plain);
    EXPECT_EQ(Error(), "") << t.plain;
    Run(t.folder);
    EXPECT_EQ(Error(), t.message) << t.folder;
  }
  EXPECT_TRUE(fs::exists("a.txt"));
  EXPECT_TRUE(fs::is_directory("newdir"));
  EXPECT_FALSE(fs::exists("moved.txt"));
  EXPECT_EQ(Contents(folder / "sub" / "f.txt"), "f");
  EXPECT_FALSE(fs::exists(folder / "sub" / "c.txt"));
  EXPECT_FALSE(fs::exists(folder / "sub" / "newdir"));
  // Reading is allowed anywhere; a folder name with mode 0 opens for reading.
  EXPECT_EQ(Real("return file_bin_open('sub/f.txt', 0)"), 2);
  EXPECT_EQ(Error(), "");
  // Refused whatever the name.
  const Case always[] = {
      {"", "export_include_file_location('inc.txt', 'x.txt')",
       "In secure mode you cannot export a file to a location."},
      {"", "registry_write_string_ext('Software\\x', 'n', 'v')",
       "In Secure mode you cannot write registry entries in Software\\x"},
      {"", "execute_program('true', '', 0)", "In Secure mode you cannot execute program true"},
      {"", "execute_shell('x.txt', '')", "In Secure mode you cannot execute program x.txt"},
  };
  for (const Case& t : always) {
    Run(t.folder);
    EXPECT_EQ(Error(), t.message) << t.folder;
  }
  // The refused shell call made nothing.
  EXPECT_FALSE(fs::exists("x.txt"));
  EXPECT_EQ(Real("return secure_mode"), 1);
}

}  // namespace
}  // namespace bk
