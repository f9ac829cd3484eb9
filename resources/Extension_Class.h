// Extension packages: bundles of library, script and other files with their functions and
// constants, stored directly in the body. The package data (the files' contents) is one
// block obscured with the seeded substitution.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kExtensionVersion = 700;

struct CExtensionFunction {
  std::string name;
  std::string external_name;
  int32_t calling_convention = 0;
  int32_t second_integer = 0;
  int32_t argument_count = 0;
  std::array<int32_t, 17> argument_types{};
  int32_t result_type = 2;  // 1 string, 2 real
  std::string code;         // script files only
};

struct CExtensionConstant {
  std::string name;
  std::string value;
};

enum ExtensionFileKind : int32_t {
  kExtensionLibrary = 1,
  kExtensionScript = 2,
  kExtensionNoData = 3,
  kExtensionOther = 4,
};

struct CExtensionFile {
  std::string file_name;
  int32_t kind = kExtensionOther;
  std::string init_function;
  std::string final_function;
  std::vector<CExtensionFunction> functions;
  std::vector<CExtensionConstant> constants;
  std::vector<uint8_t> content;  // the file's bytes from the package data (none for kind 3)
};

struct CExtensionPackage {
  std::string name;
  std::string folder_name;
  std::vector<CExtensionFile> files;
  int32_t data_seed = 0;  // the seed the package data was stored with
};

// Reads one package record with its data block; false for a wrong version. A cut-short
// record or a damaged file stream throws StreamError.
bool ReadExtensionPackage(CStream& body, CExtensionPackage& package);
void WriteExtensionPackage(CStream& body, const CExtensionPackage& package);

// A package folder or file name that would climb out of the temp folder, followed by it.
inline constexpr char kMsgEscapingExtensionFile[] =
    "Cannot write an extension file outside its package folder: ";

// Writes the library and other files of a package into temp_folder/folder name, creating
// the folder. A folder or file name that leaves its folder is reported and not written;
// returns false when a file could not be written.
bool WriteExtensionFiles(const CExtensionPackage& package, const std::filesystem::path& temp_folder,
                         const std::function<void(const std::string&)>& report);

// Splits a script file's text at its "#define" lines into the code of its functions.
void AssignScriptFileCode(CExtensionFile& file, std::string_view text);

}  // namespace bk
