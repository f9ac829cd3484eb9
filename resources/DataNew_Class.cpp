/*
 * Serializes included-file records and writes them to disk when the game is prepared. Read and
 * Write follow one field order, and the file bytes appear only when data_present and data_stored
 * are both set. IncludedFileTarget applies the secure-mode rules and then TargetOf, which refuses
 * names that climb out of their folder and builds the path for the export kind. ExportIncludedFile
 * writes to that path, and RemoveIncludedFiles repeats the same checks without reporting in order
 * to delete files at the end. Each problem goes to the context's report callback, and none of them
 * stops start-up.
 */
#include "resources/DataNew_Class.h"

#include <system_error>

#include "platform/Platform_Files.h"

namespace bk {
namespace fs = std::filesystem;

bool CDataFile::Read(CStream& s) {
  *this = CDataFile();
  if (s.ReadInteger() != kDataFileVersion) return false;
  file_name = s.ReadString();
  second_name = s.ReadString();
  data_present = s.ReadBoolean();
  size = s.ReadInteger();
  data_stored = s.ReadBoolean();
  // Write uses the same two-flag test, so a record without stored bytes has no stream in either
  // direction.
  if (data_present && data_stored) data = s.ReadStream().Release();
  export_kind = s.ReadInteger();
  export_folder = s.ReadString();
  overwrite = s.ReadBoolean();
  free_after_export = s.ReadBoolean();
  remove_at_end = s.ReadBoolean();
  return true;
}

void CDataFile::Write(CStream& s) const {
  s.WriteInteger(kDataFileVersion);
  s.WriteString(file_name);
  s.WriteString(second_name);
  s.WriteBoolean(data_present);
  s.WriteInteger(size);
  s.WriteBoolean(data_stored);
  if (data_present && data_stored) s.WriteStream(CStream(data));
  s.WriteInteger(export_kind);
  s.WriteString(export_folder);
  s.WriteBoolean(overwrite);
  s.WriteBoolean(free_after_export);
  s.WriteBoolean(remove_at_end);
}

namespace {

// Either slash counts as a folder separator, because stored names may use backslashes.
bool HasFolder(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos;
}

// Backslashes become forward slashes, so a stored name of sub\a.txt becomes the relative path
// sub/a.txt on this host.
fs::path Relative(std::string_view name) {
  std::string host(name);
  for (char& c : host)
    if (c == '\\') c = '/';
  return fs::path(host);
}

void Report(const RExportContext& context, const std::string& text) {
  if (context.report) context.report(text);
}

// The target without the secure-mode checks; empty when there is none.
fs::path TargetOf(const CDataFile& file, const RExportContext& context, bool report) {
  // The containment check runs before the export kind is looked at, so it covers every kind.
  if (!platform::IsContainedName(file.file_name)) {
    if (report) Report(context, kMsgEscapingDataFile + file.file_name);
    return {};
  }
  switch (file.export_kind) {
    case kExportTemp:
      return context.temp_folder / Relative(file.file_name);
    case kExportWorking:
      // With no working folder the relative name is returned unchanged and resolves against the
      // current folder.
      return context.working_folder.empty() ? Relative(file.file_name)
                                            : context.working_folder / Relative(file.file_name);
    case kExportFolder: {
      std::optional<fs::path> folder = platform::HostPath(file.export_folder);
      if (!folder) {
        if (report) Report(context, kMsgNoExportFolder + file.export_folder);
        return {};
      }
      return *folder / Relative(file.file_name);
    }
    default:
      return {};
  }
}

}  // namespace

fs::path IncludedFileTarget(const CDataFile& file, const RExportContext& context) {
  if (file.export_kind == kExportNone) return {};
  // Secure mode allows neither a subfolder in the name nor an export to a chosen folder; the
  // checks are made in this order, so at most one message is reported.
  if (context.secure_mode && HasFolder(file.file_name)) {
    Report(context, kMsgSecureExportTo + file.file_name);
    return {};
  }
  if (context.secure_mode && file.export_kind == kExportFolder) {
    Report(context, kMsgSecureExportFolder);
    return {};
  }
  return TargetOf(file, context, true);
}

void ExportIncludedFile(CDataFile& file, const RExportContext& context) {
  if (!file.data_present || file.export_kind == kExportNone) return;
  fs::path target = IncludedFileTarget(file, context);
  if (target.empty()) return;
  std::error_code ec;
  // Only the export folder is created here, and a failure to create it is absorbed by ec.
  if (file.export_kind == kExportFolder) {
    std::optional<fs::path> folder = platform::HostPath(file.export_folder);
    if (folder) fs::create_directories(*folder, ec);
  }
  // An existing file is kept unless overwrite is set. An error from exists counts as the file
  // being absent.
  if (file.overwrite || !fs::exists(target, ec)) {
    // A failed write is not an error of the start-up.
    WriteWholeFile(target, std::string_view(reinterpret_cast<const char*>(file.data.data()),
                                            file.data.size()));
  }
  // Freeing drops the bytes and clears data_present, so a later export of this record returns at
  // once.
  if (file.free_after_export) {
    file.data_present = false;
    file.data.clear();
    file.data.shrink_to_fit();
  }
}

void RemoveIncludedFiles(const std::vector<CDataFile>& files, const RExportContext& context) {
  for (const CDataFile& file : files) {
    if (!file.remove_at_end || file.export_kind == kExportNone) continue;
    // These skips match the secure-mode refusals of IncludedFileTarget, so a file that was never
    // written is never deleted; TargetOf is called with reporting off.
    if (context.secure_mode && (HasFolder(file.file_name) || file.export_kind == kExportFolder))
      continue;
    fs::path target = TargetOf(file, context, false);
    if (target.empty()) continue;
    std::error_code ec;
    fs::remove(target, ec);
  }
}

// The comparison is exact and case-sensitive, and the first match wins.
int32_t FindIncludedFile(const std::vector<CDataFile>& files, std::string_view name) {
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i].file_name == name) return int32_t(i);
  return -1;
}

}  // namespace bk
