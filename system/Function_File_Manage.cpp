// File management, the file search, file attributes, file names as strings, and the
// game's included files.
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "resources/DataNew_Class.h"
#include "system/Function_System_Args.h"

namespace bk::sys {
namespace fs = std::filesystem;
namespace {

// Attribute bits as the scripts test them; one result may combine several, e.g. a folder the user
// cannot write is 16 | 1 = 17.
constexpr int kAttrReadOnly = 1, kAttrHidden = 2, kAttrSysFile = 4, kAttrVolumeId = 8,
              kAttrDirectory = 16, kAttrArchive = 32;

// The error_code overloads make a missing or unreadable path read as false instead of throwing,
// and a name with no host path (empty PathOf) is false too.
void F_file_exists(const RFunctionCall& c, RValue& r) {
  std::error_code ec;
  const fs::path p = PathOf(ArgS(c, 0));
  r.SetBool(!p.empty() && fs::exists(p, ec) && !fs::is_directory(p, ec));
}

// Same checks as file_exists, but true only for a folder.
void F_directory_exists(const RFunctionCall& c, RValue& r) {
  std::error_code ec;
  const fs::path p = PathOf(ArgS(c, 0));
  r.SetBool(!p.empty() && fs::is_directory(p, ec));
}

void F_file_delete(const RFunctionCall& c, RValue&) {
  const std::string name = ArgS(c, 0);
  // Secure mode refuses only names that contain a folder separator, so a bare name in the current
  // folder may still be deleted.
  if (Family(c).SecureMode() && HasFolder(name))
    return Report(c, "In Secure mode you cannot delete file " + name);
  std::error_code ec;
  const fs::path p = PathOf(name);
  // Only files: a folder of that name is left alone, as deleting a file would.
  if (!p.empty() && !fs::is_directory(p, ec)) fs::remove(p, ec);
}

// The host path for a name that is to be made: its folders found without regard to case,
// the last part as the game wrote it.
fs::path NewPathOf(std::string_view name) {
  const fs::path p = PathOf(name);
  if (p.empty()) return p;
  // Example: for "Saves\Slot1.SAV" the folder part comes from PathOf, and "Slot1.SAV" is appended
  // exactly as written, so a new file keeps the game's case.
  std::string last(name);
  const size_t cut = last.find_last_of("\\/:");
  if (cut != std::string::npos) last.erase(0, cut + 1);
  // A name ending in a separator has no last part, so the resolved path is used unchanged.
  if (last.empty()) return p;
  return p.parent_path() / last;
}

void F_file_rename(const RFunctionCall& c, RValue&) {
  const std::string from = ArgS(c, 0), to = ArgS(c, 1);
  if (Family(c).SecureMode() && (HasFolder(from) || HasFolder(to)))
    return Report(c, "In Secure mode you cannot rename file " + from + " into " + to);
  std::error_code ec;
  const fs::path source = PathOf(from), target = NewPathOf(to);
  // Nothing happens, and nothing is reported, when either name has no host path or the source does
  // not exist.
  if (source.empty() || target.empty() || !fs::exists(source, ec)) return;
  // An existing file of the new name is kept, as on the system the games were made for;
  // only the same file under another case may be renamed onto itself.
  const fs::path existing = PathOf(to);
  // equivalent compares file identity, so renaming "a.txt" to "A.TXT" passes this check and only
  // changes the case.
  if (fs::exists(existing, ec) && !fs::equivalent(source, existing, ec)) return;
  // A failed rename lands in ec and is dropped.
  fs::rename(source, target, ec);
}

void F_file_copy(const RFunctionCall& c, RValue&) {
  const std::string from = ArgS(c, 0), to = ArgS(c, 1);
  if (Family(c).SecureMode() && (HasFolder(from) || HasFolder(to)))
    return Report(c, "In Secure mode you cannot copy file " + from + " to " + to);
  std::error_code ec;
  const fs::path source = PathOf(from);
  fs::path target = PathOf(to);
  if (source.empty() || target.empty()) return;
  // An existing target keeps its own case; only a new target takes the case the game wrote.
  if (!fs::exists(target, ec)) target = NewPathOf(to);
  // Copying a file onto itself, under either name, is a no-op; copy_file would report an error for
  // it.
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
}

void F_directory_create(const RFunctionCall& c, RValue&) {
  const std::string dir = ArgS(c, 0);
  if (Family(c).SecureMode() && HasFolder(dir))
    return Report(c, "In Secure mode you cannot create directory " + dir);
  const fs::path p = PathOf(dir);
  std::error_code ec;
  // create_directories also makes missing parent folders, and an existing folder is no error.
  if (!p.empty()) fs::create_directories(p, ec);
}

// ---------------------------------------------------------------- attributes and search

// The attribute bits a file has here: folders 16, names starting with "." hidden, files the
// user cannot write read-only, and every plain file marked for archiving.
int AttributesOf(const fs::path& path, std::string_view name) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // -1 marks a missing or unreadable path; callers read it as "no such file".
  if (ec || !fs::exists(status)) return -1;
  // Folder and archive exclude each other: a folder never gets 32. The system-file and volume bits
  // are never set here.
  int attr = fs::is_directory(status) ? kAttrDirectory : kAttrArchive;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= kAttrHidden;
  // access tests this process's own write permission, so a file only others may write counts as
  // read-only.
  if (::access(path.c_str(), W_OK) != 0) attr |= kAttrReadOnly;
  return attr;
}

char Lower(char c) {
  // The cast keeps bytes above 127 from reaching tolower as negative values.
  return char(std::tolower(static_cast<unsigned char>(c)));
}

// A name against a mask of "*" and "?", without regard to case.
bool Matches(std::string_view mask, std::string_view name) {
  // star is the last '*' seen and resume the name position it was tried at; on a mismatch the star
  // swallows one more character. Trace "a*c" on "abc": 'a' matches, '*' sets star=1, 'c' fails on
  // 'b', so n moves to 2 and 'c' matches; m ends at 3, the mask size, so the result is true.
  size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
      ++m, ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// A mask ending in ".*" also takes names without any extension ("*.*" takes every name).
bool MaskMatches(std::string_view mask, std::string_view name) {
  // Example: "*.*" against "readme" fails directly, but the name has no dot, so "*" is tried and
  // matches; "data.*" takes both "data" and "data.bin".
  if (Matches(mask, name)) return true;
  return mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
         name.find('.') == std::string_view::npos && Matches(mask.substr(0, mask.size() - 2), name);
}

void F_file_find_close(const RFunctionCall& c, RValue&) {
  // After this, find_next returns "" until find_first starts a new search.
  Family(c).search = RFileSearch();
}

void F_file_find_next(const RFunctionCall& c, RValue& r) {
  RFileSearch& s = Family(c).search;
  r.SetString("");
  // next advances only when a name is returned, so calls past the end keep returning "".
  if (s.active && s.next < s.names.size()) r.SetString(s.names[s.next++]);
}

void F_file_find_first(const RFunctionCall& c, RValue& r) {
  RFileSearch& s = Family(c).search;
  // Reset first, so a search of a missing folder leaves an empty list and find_next gives "".
  s = RFileSearch();
  const std::string mask_path = ArgS(c, 0);
  const int32_t wanted = ArgI(c, 1);
  const size_t cut = mask_path.find_last_of("\\/:");
  const std::string folder_name = cut == std::string::npos ? "" : mask_path.substr(0, cut + 1);
  const std::string mask = mask_path.substr(cut == std::string::npos ? 0 : cut + 1);
  fs::path folder = folder_name.empty() ? fs::path(".") : PathOf(folder_name);
  s.active = true;
  // Folders, hidden and system files are found only when asked for; other files always.
  const int excluded = ~wanted & (kAttrHidden | kAttrSysFile | kAttrVolumeId | kAttrDirectory);
  std::error_code ec;
  if (!folder.empty() && fs::is_directory(folder, ec)) {
    // directory_iterator skips "." and "..", so they are added here and go through the same mask
    // and attribute tests; their attribute is 16, so they appear only when folders are asked for.
    std::vector<std::string> names = {".", ".."};
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
      names.push_back(e.path().filename().string());
    for (const std::string& name : names) {
      if (!MaskMatches(mask, name)) continue;
      const int attr = AttributesOf(folder / name, name);
      if (attr >= 0 && (attr & excluded) == 0) s.names.push_back(name);
    }
    // The order of a directory listing is not fixed here; sorted, a game sees the same
    // order on every run.
    std::sort(s.names.begin(), s.names.end(), [](const std::string& a, const std::string& b) {
      // Case is ignored, so "B.txt" sorts after "a.txt".
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                          [](char x, char y) { return Lower(x) < Lower(y); });
    });
  }
  // The first name comes from find_next, which also moves next to 1.
  F_file_find_next(c, r);
}

void F_file_attributes(const RFunctionCall& c, RValue& r) {
  const std::string name = ArgS(c, 0);
  const fs::path p = PathOf(name);
  const size_t cut = name.find_last_of("\\/:");
  const int attr =
      p.empty() ? -1 : AttributesOf(p, cut == std::string::npos ? name : name.substr(cut + 1));
  // 1 when any asked bit is set, 0 when none, -1 when missing; e.g. a writable folder asked for 16
  // gives 1, asked for 1 gives 0.
  r.SetReal(attr < 0 ? -1 : (attr & ArgI(c, 1)) != 0 ? 1 : 0);
}

// ---------------------------------------------------------------- file names as strings

// The position of the last of the characters in `set`, or npos.
size_t LastOf(std::string_view s, std::string_view set) {
  return s.find_last_of(set);
}
// Both slash kinds and the drive colon end a folder part.
constexpr std::string_view kDelimiters = "\\/:";

bool IsDelimiter(char c) {
  return kDelimiters.find(c) != std::string_view::npos;
}

void F_filename_name(const RFunctionCall& c, RValue& r) {
  const std::string s = ArgS(c, 0);
  // Example: "C:\a\b.txt" gives "b.txt"; a name without a delimiter is returned whole.
  const size_t i = LastOf(s, kDelimiters);
  r.SetString(i == std::string::npos ? s : s.substr(i + 1));
}
void F_filename_path(const RFunctionCall& c, RValue& r) {
  const std::string s = ArgS(c, 0);
  // Unlike filename_dir, the trailing delimiter is kept: "C:\a\b.txt" gives "C:\a\".
  const size_t i = LastOf(s, kDelimiters);
  r.SetString(i == std::string::npos ? "" : s.substr(0, i + 1));
}
void F_filename_dir(const RFunctionCall& c, RValue& r) {
  const std::string s = ArgS(c, 0);
  size_t i = LastOf(s, kDelimiters);
  if (i == std::string::npos) return r.SetString("");
  // The separator goes unless it is the root's own ("C:\", "\").
  if (i > 0 && s[i] != ':' && !IsDelimiter(s[i - 1])) return r.SetString(s.substr(0, i));
  r.SetString(s.substr(0, i + 1));
}
void F_filename_drive(const RFunctionCall& c, RValue& r) {
  const std::string s = ArgS(c, 0);
  r.SetString("");
  if (s.size() >= 2 && s[1] == ':') return r.SetString(s.substr(0, 2));
  // A network name: "\\server\share".
  if (s.size() >= 2 && IsDelimiter(s[0]) && s[0] != ':' && IsDelimiter(s[1]) && s[1] != ':') {
    // Example: "\\srv\share\f.txt" finds the separator after "srv", then the one after "share",
    // and gives "\\srv\share"; with no separator after the share, substr takes the rest; with none
    // after the server, the result stays "".
    const size_t server_end = s.find_first_of("\\/", 2);
    if (server_end == std::string::npos) return;
    const size_t share_end = s.find_first_of("\\/", server_end + 1);
    r.SetString(s.substr(0, share_end));
  }
}
void F_filename_ext(const RFunctionCall& c, RValue& r) {
  const std::string s = ArgS(c, 0);
  // Delimiters are searched too, so a dot in a folder name is no extension: "a.d\file" gives "",
  // "x.tar.gz" gives ".gz".
  const size_t i = LastOf(s, ".\\/:");
  r.SetString(i != std::string::npos && s[i] == '.' ? s.substr(i) : "");
}
void F_filename_change_ext(const RFunctionCall& c, RValue& r) {
  const std::string s = ArgS(c, 0);
  size_t i = LastOf(s, ".\\/:");
  // With no extension the new one is appended: ("data", ".sav") and ("data.txt", ".sav") both give
  // "data.sav"; the new extension must bring its own dot.
  if (i == std::string::npos || s[i] != '.') i = s.size();
  r.SetString(s.substr(0, i) + ArgS(c, 1));
}

// ---------------------------------------------------------------- included files

RExportContext ExportContext(const RFunctionCall& c) {
  CSystemFamily& f = Family(c);
  RExportContext context;
  context.temp_folder = f.runtime.options.temp_directory;
  context.secure_mode = f.SecureMode();
  // The callback holds a pointer to this call's script state, so it must not run after that state
  // is gone.
  ScriptState* state = &c.state;
  context.report = [state](const std::string& text) { ReportActionError(*state, text, false); };
  return context;
}

CDataFile* IncludedFile(const RFunctionCall& c, const char* message) {
  std::vector<CDataFile>& files = Family(c).runtime.game.resources.included_files;
  // A negative index means no included file has that name; the error is reported and callers get
  // null.
  const int32_t index = FindIncludedFile(files, ArgS(c, 0));
  if (index < 0) {
    Report(c, message);
    return nullptr;
  }
  // A pointer into the vector, valid only while the vector is not resized; callers use it within
  // the call.
  return &files[size_t(index)];
}

constexpr char kMsgNoExport[] = "Trying to export non-existing file.";

void F_export_include_file(const RFunctionCall& c, RValue&) {
  if (CDataFile* file = IncludedFile(c, kMsgNoExport)) ExportIncludedFile(*file, ExportContext(c));
}

void F_export_include_file_location(const RFunctionCall& c, RValue&) {
  CDataFile* file = IncludedFile(c, kMsgNoExport);
  if (!file) return;
  // The lookup comes first, so a missing file is reported even in secure mode.
  if (Family(c).SecureMode())
    return Report(c, "In secure mode you cannot export a file to a location.");
  // A discarded file silently writes nothing.
  if (!file->data_present) return;
  // NewPathOf lets a new file keep the case the game wrote.
  const fs::path target = NewPathOf(ArgS(c, 1));
  if (target.empty()) return;
  WriteWholeFile(target, std::string_view(reinterpret_cast<const char*>(file->data.data()),
                                          file->data.size()));
}

void F_discard_include_file(const RFunctionCall& c, RValue&) {
  if (CDataFile* file = IncludedFile(c, "Trying to discard non-existing file.")) {
    // Cleared, later exports to a location write nothing for this file.
    file->data_present = false;
    file->data.clear();
    // shrink_to_fit asks the vector to give its memory back; clear alone keeps the capacity.
    file->data.shrink_to_fit();
  }
}

// Each row is the script name, its argument count and its handler.
constexpr RFunctionRow kRows[] = {
    {"file_exists", 1, F_file_exists},
    {"file_delete", 1, F_file_delete},
    {"file_rename", 2, F_file_rename},
    {"file_copy", 2, F_file_copy},
    {"directory_exists", 1, F_directory_exists},
    {"directory_create", 1, F_directory_create},
    {"file_find_first", 2, F_file_find_first},
    {"file_find_next", 0, F_file_find_next},
    {"file_find_close", 0, F_file_find_close},
    {"file_attributes", 2, F_file_attributes},
    {"filename_name", 1, F_filename_name},
    {"filename_path", 1, F_filename_path},
    {"filename_dir", 1, F_filename_dir},
    {"filename_drive", 1, F_filename_drive},
    {"filename_ext", 1, F_filename_ext},
    {"filename_change_ext", 2, F_filename_change_ext},
    {"export_include_file", 1, F_export_include_file},
    {"export_include_file_location", 2, F_export_include_file_location},
    {"discard_include_file", 1, F_discard_include_file},
};

}  // namespace

void RegisterFileManageFunctions(ScriptState& state, CSystemFamily* family) {
  RegisterFunctions(state, kRows, family);
}

}  // namespace bk::sys
