/*
 * Reads and writes extension packages: a header describing each file with its functions and
 * constants, followed by an obscured data stream that holds the files' contents. Every package,
 * file, function and constant record begins with the extension version, and a mismatch stops the
 * read. After parsing, ReadExtensionPackage tidies the function names and decodes the data stream.
 * For script files it also hands the text to AssignScriptFileCode, which attaches code to the
 * functions by name. WriteExtensionFiles later places the library and other files in a folder
 * under the temp folder, refusing names that would lead out of it.
 */
#include "resources/Extension_Class.h"

#include <system_error>

#include "platform/Platform_Files.h"
#include "support/Support_Text.h"

namespace bk {
namespace {

bool ReadFunction(CStream& s, CExtensionFunction& f) {
  if (s.ReadInteger() != kExtensionVersion) return false;
  f.name = s.ReadString();
  f.external_name = s.ReadString();
  f.calling_convention = s.ReadInteger();
  f.second_integer = s.ReadInteger();
  f.argument_count = s.ReadInteger();
  for (int32_t& type : f.argument_types) type = s.ReadInteger();
  f.result_type = s.ReadInteger();
  // Any result type other than 1 reads as 2; a stored 0 or 5, for example, becomes 2, and Write
  // then stores 2.
  if (f.result_type != 1) f.result_type = 2;
  return true;
}

void WriteFunction(CStream& s, const CExtensionFunction& f) {
  s.WriteInteger(kExtensionVersion);
  s.WriteString(f.name);
  s.WriteString(f.external_name);
  s.WriteInteger(f.calling_convention);
  s.WriteInteger(f.second_integer);
  s.WriteInteger(f.argument_count);
  for (int32_t type : f.argument_types) s.WriteInteger(type);
  s.WriteInteger(f.result_type);
}

bool ReadFile(CStream& s, CExtensionFile& file) {
  if (s.ReadInteger() != kExtensionVersion) return false;
  file.file_name = s.ReadString();
  file.kind = s.ReadInteger();
  file.init_function = s.ReadString();
  file.final_function = s.ReadString();
  int32_t functions = s.ReadCount(4);
  file.functions.resize(size_t(functions));
  for (CExtensionFunction& f : file.functions)
    if (!ReadFunction(s, f)) return false;
  int32_t constants = s.ReadCount(4);
  file.constants.resize(size_t(constants));
  for (CExtensionConstant& c : file.constants) {
    if (s.ReadInteger() != kExtensionVersion) return false;
    c.name = s.ReadString();
    c.value = s.ReadString();
  }
  return true;
}

void WriteFile(CStream& s, const CExtensionFile& file) {
  s.WriteInteger(kExtensionVersion);
  s.WriteString(file.file_name);
  s.WriteInteger(file.kind);
  s.WriteString(file.init_function);
  s.WriteString(file.final_function);
  s.WriteInteger(int32_t(file.functions.size()));
  for (const CExtensionFunction& f : file.functions) WriteFunction(s, f);
  s.WriteInteger(int32_t(file.constants.size()));
  for (const CExtensionConstant& c : file.constants) {
    s.WriteInteger(kExtensionVersion);
    s.WriteString(c.name);
    s.WriteString(c.value);
  }
}

}  // namespace

bool ReadExtensionPackage(CStream& body, CExtensionPackage& package) {
  package = CExtensionPackage();
  if (body.ReadInteger() != kExtensionVersion) return false;
  package.name = body.ReadString();
  package.folder_name = body.ReadString();
  int32_t files = body.ReadCount(4);
  package.files.resize(size_t(files));
  for (CExtensionFile& file : package.files)
    if (!ReadFile(body, file)) return false;
  for (CExtensionFile& file : package.files) {
    for (CExtensionFunction& f : file.functions) {
      // Names are trimmed, and an empty external name falls back to the function's own name.
      f.name = Trim(f.name);
      f.external_name = Trim(f.external_name);
      if (f.external_name.empty()) f.external_name = f.name;
      // When a function has more than 4 arguments, every one of its argument types is set to 2,
      // whatever was stored.
      if (f.argument_count > 4) f.argument_types.fill(2);
    }
  }
  // The package data: a seed, then the files' streams obscured from one byte past the seed.
  CStream data = body.ReadStream();
  package.data_seed = data.ReadInteger();
  // Decoding starts one byte past the position just after the seed, the same offset that
  // WriteExtensionPackage computes as obscured_from.
  SeededDecode(data, package.data_seed, int64_t(data.Position()) + 1, 0);
  for (CExtensionFile& file : package.files) {
    // No-data files have no stream. The remaining streams come in file order, the order in which
    // Write emits them.
    if (file.kind == kExtensionNoData) continue;
    CStream content = data.ReadCompressedStream();
    // A script file keeps its raw text in content as well as the per-function code.
    if (file.kind == kExtensionScript) {
      AssignScriptFileCode(
          file, std::string_view(reinterpret_cast<const char*>(content.Data()), content.Size()));
    }
    file.content = content.Release();
  }
  return true;
}

void WriteExtensionPackage(CStream& body, const CExtensionPackage& package) {
  body.WriteInteger(kExtensionVersion);
  body.WriteString(package.name);
  body.WriteString(package.folder_name);
  body.WriteInteger(int32_t(package.files.size()));
  for (const CExtensionFile& file : package.files) WriteFile(body, file);
  CStream data;
  data.WriteInteger(package.data_seed);
  size_t obscured_from = data.Position() + 1;
  for (const CExtensionFile& file : package.files) {
    if (file.kind == kExtensionNoData) continue;
    data.WriteCompressedStream(CStream(file.content));
  }
  // Encoding runs only when some bytes lie past the start offset.
  if (data.Size() > obscured_from) SeededEncode(data, package.data_seed, int64_t(obscured_from), 0);
  body.WriteStream(data);
}

bool WriteExtensionFiles(const CExtensionPackage& package, const std::filesystem::path& temp_folder,
                         const std::function<void(const std::string&)>& report) {
  auto refuse = [&](const std::string& name) {
    if (report) report(kMsgEscapingExtensionFile + name);
  };
  // A refused folder is reported but returns true, so the package is skipped without counting as a
  // failed write.
  if (!platform::IsContainedName(package.folder_name)) {
    refuse(package.folder_name);
    return true;
  }
  std::string folder_name = package.folder_name;
  for (char& c : folder_name)
    if (c == '\\') c = '/';
  std::filesystem::path folder = temp_folder / folder_name;
  std::error_code ec;
  // A folder that cannot be created is absorbed by ec here; the failure then shows up through the
  // writes into it.
  std::filesystem::create_directories(folder, ec);
  bool ok = true;
  for (const CExtensionFile& file : package.files) {
    // Only library and other files are written out; script text has already been attached to the
    // functions, and no-data files have nothing to write.
    if (file.kind != kExtensionLibrary && file.kind != kExtensionOther) continue;
    if (!platform::IsContainedName(file.file_name)) {
      refuse(file.file_name);
      continue;
    }
    std::string name = file.file_name;
    for (char& c : name)
      if (c == '\\') c = '/';
    std::filesystem::path target = folder / name;
    std::filesystem::create_directories(target.parent_path(), ec);
    // A failed write clears ok, but the loop goes on with the remaining files.
    ok &= WriteWholeFile(
        target,
        std::string_view(reinterpret_cast<const char*>(file.content.data()), file.content.size()));
  }
  return ok;
}

// Every line containing #define starts a piece named by the trimmed text after it, and lines
// before the first #define are ignored. The text "#define foo", "a", "b" gives every function
// named foo the code "a\r\nb". A piece whose name matches no function is dropped.
void AssignScriptFileCode(CExtensionFile& file, std::string_view text) {
  std::string piece;
  std::string code;
  bool in_piece = false;
  size_t piece_lines = 0;
  auto flush = [&] {
    if (!in_piece) return;
    for (CExtensionFunction& f : file.functions)
      if (f.name == piece) f.code = code;
  };
  for (const std::string& line : SplitLines(text)) {
    size_t at = line.find("#define");
    if (at != std::string::npos) {
      flush();
      piece = Trim(line.substr(at + 7));
      code.clear();
      piece_lines = 0;
      in_piece = true;
      continue;
    }
    if (!in_piece) continue;
    // The separator goes only between lines, so a single-line piece gets no CRLF.
    if (piece_lines++ > 0) code += "\r\n";
    code += line;
  }
  // The last piece has no following #define to trigger its flush, so it is flushed here.
  flush();
}

}  // namespace bk
