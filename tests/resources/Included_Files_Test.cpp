// Writing included files and extension files out at preparation: targets by export kind,
// overwrite and free-after-export, secure mode, and names that would leave their folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Platform_Files.h"
#include "resources/DataNew_Class.h"
#include "resources/Extension_Class.h"
#include "support/Test_Folder.h"

namespace bk {
namespace {
namespace fs = std::filesystem;

// Checks how included data files and extension files are written to disk before a run, and removed
// afterwards. Every test uses one scratch root holding a temp folder and a work folder with a sub
// folder, and an export context whose report callback collects each message in reports. The File
// helper builds a two-byte record "ab" whose data is present and stored. Each test then calls
// ExportIncludedFile, RemoveIncludedFiles or WriteExtensionFiles and checks which paths exist,
// what they hold, and which messages were reported.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = scratch.path();
    fs::create_directories(root / "temp");
    fs::create_directories(root / "work" / "sub");
    context.temp_folder = root / "temp";
    context.working_folder = root / "work";
    // Collecting reports lets tests count refusals exactly; an empty list means nothing was
    // refused.
    context.report = [this](const std::string& text) { reports.push_back(text); };
  }
  test::TestFolder scratch;

  static CDataFile File(std::string name, int32_t kind) {
    CDataFile f;
    f.file_name = std::move(name);
    f.export_kind = kind;
    // Both flags are set so the export sees bytes it may write; free_after_export checks
    // data_present after writing.
    f.data_present = f.data_stored = true;
    f.data = {'a', 'b'};
    f.size = 2;
    return f;
  }
  static std::string Contents(const fs::path& p) { return ReadWholeFile(p).value_or("<missing>"); }

  fs::path root;
  RExportContext context;
  std::vector<std::string> reports;
};

TEST_F(ExportTest, EachExportKindWritesToItsFolder) {
  CDataFile temp = File("t.txt", kExportTemp);
  // The name uses a backslash, yet the file lands in work/sub/w.txt, so either separator splits
  // folders.
  CDataFile work = File("sub\\w.txt", kExportWorking);
  CDataFile folder = File("f.txt", kExportFolder);
  // The out/deep folders do not exist beforehand; the export creates them.
  folder.export_folder = (root / "out" / "deep").string();
  CDataFile none = File("n.txt", kExportNone);
  for (CDataFile* f : {&temp, &work, &folder, &none}) ExportIncludedFile(*f, context);
  EXPECT_EQ(Contents(root / "temp" / "t.txt"), "ab");
  EXPECT_EQ(Contents(root / "work" / "sub" / "w.txt"), "ab");
  EXPECT_EQ(Contents(root / "out" / "deep" / "f.txt"), "ab");
  // kExportNone writes nothing, and no refusal is reported for it.
  EXPECT_FALSE(fs::exists(root / "work" / "n.txt"));
  EXPECT_TRUE(reports.empty());

  // Only records marked remove_at_end are deleted; folder keeps its file because it is not marked.
  temp.remove_at_end = work.remove_at_end = true;
  RemoveIncludedFiles({temp, work, folder}, context);
  EXPECT_FALSE(fs::exists(root / "temp" / "t.txt"));
  EXPECT_FALSE(fs::exists(root / "work" / "sub" / "w.txt"));
  EXPECT_TRUE(fs::exists(root / "out" / "deep" / "f.txt"));  // not marked for removal
}

// A file that already exists is left as it is unless overwrite is set, but free_after_export still
// drops the record's bytes.
TEST_F(ExportTest, ExistingFileWithoutOverwriteStaysAndBytesAreStillFreed) {
  WriteWholeFile(root / "temp" / "keep.txt", "old");
  CDataFile f = File("keep.txt", kExportTemp);
  f.free_after_export = true;
  ExportIncludedFile(f, context);
  EXPECT_EQ(Contents(root / "temp" / "keep.txt"), "old");
  EXPECT_FALSE(f.data_present);
  EXPECT_TRUE(f.data.empty());

  CDataFile g = File("keep.txt", kExportTemp);
  g.overwrite = true;
  ExportIncludedFile(g, context);
  EXPECT_EQ(Contents(root / "temp" / "keep.txt"), "ab");
  // Without free_after_export the bytes stay in memory after a successful write.
  EXPECT_TRUE(g.data_present);
}

// In secure mode a working-folder name with a subfolder and any kExportFolder target are refused
// with their own messages, while a plain name in the working folder is still written.
TEST_F(ExportTest, SecureModeRefusesFoldersWithItsMessages) {
  context.secure_mode = true;
  CDataFile sub = File("sub/w.txt", kExportWorking);
  CDataFile folder = File("f.txt", kExportFolder);
  folder.export_folder = (root / "out").string();
  CDataFile plain = File("p.txt", kExportWorking);
  for (CDataFile* f : {&sub, &folder, &plain}) ExportIncludedFile(*f, context);
  // Reports come in export order: sub first, then folder, and plain adds none.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "In secure mode you cannot export a data file to sub/w.txt");
  EXPECT_EQ(reports[1], "In secure mode you cannot export a data file to an indicated directory.");
  EXPECT_FALSE(fs::exists(root / "work" / "sub" / "w.txt"));
  EXPECT_FALSE(fs::exists(root / "out"));
  EXPECT_EQ(Contents(root / "work" / "p.txt"), "ab");
}

TEST_F(ExportTest, NamesThatLeaveTheirFolderAreRefusedAndReported) {
  // Parent steps with either separator, a parent step after a real folder, a rooted path, a drive
  // path and a drive-relative name all count as leaving the folder.
  const char* names[] = {"../escape.txt", "..\\escape.txt", "sub/../../escape.txt",
                         "/tmp/abs.txt",  "C:\\abs.txt",    "c:rel.txt"};
  for (int32_t kind : {kExportTemp, kExportWorking, kExportFolder}) {
    for (const char* name : names) {
      // Clearing per name makes the count check exactly one report for this name and kind.
      reports.clear();
      CDataFile f = File(name, kind);
      f.export_folder = (root / "out").string();
      f.remove_at_end = true;
      ExportIncludedFile(f, context);
      ASSERT_EQ(reports.size(), 1u) << name;
      EXPECT_EQ(reports[0], std::string(kMsgEscapingDataFile) + name);
      RemoveIncludedFiles({f}, context);  // never deletes outside either
    }
  }
  EXPECT_FALSE(fs::exists(root / "escape.txt"));
  EXPECT_FALSE(fs::exists(root / "temp" / ".." / "escape.txt"));
  EXPECT_FALSE(fs::exists("/tmp/abs.txt"));
}

// FindIncludedFile returns the index of an exact, case-sensitive match, or -1 when no name
// matches.
TEST_F(ExportTest, FindIncludedFileIsExactAndCaseSensitive) {
  std::vector<CDataFile> files = {File("a.txt", 1), File("B.txt", 1)};
  EXPECT_EQ(FindIncludedFile(files, "B.txt"), 1);
  EXPECT_EQ(FindIncludedFile(files, "b.txt"), -1);
}

// Only library files are written, under the package's folder inside the given base; script files
// stay in memory, and a name leaving that folder is reported and skipped, yet the call still
// returns true.
TEST_F(ExportTest, ExtensionFilesGoIntoThePackageFolder) {
  CExtensionPackage p;
  p.folder_name = "pkg";
  CExtensionFile lib;
  lib.file_name = "lib.so";
  lib.kind = kExtensionLibrary;
  lib.content = {'L'};
  CExtensionFile script;
  script.file_name = "code.bks";
  script.kind = kExtensionScript;
  CExtensionFile escaping = lib;
  escaping.file_name = "../../evil.so";
  p.files = {lib, script, escaping};
  EXPECT_TRUE(WriteExtensionFiles(p, root / "temp", context.report));
  EXPECT_EQ(Contents(root / "temp" / "pkg" / "lib.so"), "L");
  EXPECT_FALSE(fs::exists(root / "temp" / "pkg" / "code.bks"));  // script text stays in memory
  EXPECT_FALSE(fs::exists(root / "evil.so"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::string(kMsgEscapingExtensionFile) + "../../evil.so");

  reports.clear();
  // A package folder of ".." is refused too: one report, and nothing lands beside the temp folder.
  p.folder_name = "..";
  EXPECT_TRUE(WriteExtensionFiles(p, root / "temp", context.report));
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_FALSE(fs::exists(root / "lib.so"));
}

}  // namespace
}  // namespace bk
