// Included files: data files packaged with the game, written out when the game is prepared
// (into the temp folder, the working folder or an export folder) and optionally removed when
// it ends. A stored name never leads out of the folder it is written to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kDataFileVersion = 800;

enum DataExportKind : int32_t {
  kExportNone = 0,
  kExportTemp = 1,
  kExportWorking = 2,
  kExportFolder = 3
};

struct CDataFile {
  std::string file_name;    // possibly with a relative folder
  std::string second_name;  // stored and not used
  bool data_present = false;
  int32_t size = 0;
  bool data_stored = false;
  std::vector<uint8_t> data;
  int32_t export_kind = kExportNone;
  std::string export_folder;  // for kExportFolder
  bool overwrite = false;
  bool free_after_export = false;
  bool remove_at_end = false;

  // The record as its compressed stream holds it (no exists flag, no separate name).
  bool Read(CStream& s);
  void Write(CStream& s) const;
};

struct RExportContext {
  std::filesystem::path temp_folder;
  std::filesystem::path working_folder;  // empty: the current folder
  bool secure_mode = false;
  std::function<void(const std::string&)> report;  // non-fatal errors
};

// Messages of the export.
inline constexpr char kMsgSecureExportTo[] = "In secure mode you cannot export a data file to ";
inline constexpr char kMsgSecureExportFolder[] =
    "In secure mode you cannot export a data file to an indicated directory.";
// A stored name that would climb out of its folder, followed by the name.
inline constexpr char kMsgEscapingDataFile[] =
    "Cannot export a data file outside the folder it belongs in: ";

// An export folder that has no place on this system (another drive), followed by it.
inline constexpr char kMsgNoExportFolder[] = "Cannot export a data file to the folder ";

// Where the file goes, or empty when it is not written (the reason is reported).
std::filesystem::path IncludedFileTarget(const CDataFile& file, const RExportContext& context);
// Writes the file according to its export kind; never fails the start-up.
void ExportIncludedFile(CDataFile& file, const RExportContext& context);
// Deletes the written files marked for removal at the end.
void RemoveIncludedFiles(const std::vector<CDataFile>& files, const RExportContext& context);
// The index of the file with exactly this name, or -1.
int32_t FindIncludedFile(const std::vector<CDataFile>& files, std::string_view name);

}  // namespace bk
