/*
 * Helpers for the project reader and writer. ProjectFiles reads and writes whole files by names
 * relative to the project folder. Fields looks up members of one JSON object. Every failure
 * becomes a ProjectError whose text carries a dotted path such as "objects[2].events".
 */
#include "resources/Project_Json.h"

#include <system_error>

#include "platform/Platform_Files.h"

namespace bk::project {
namespace fs = std::filesystem;

std::vector<uint8_t> ProjectFiles::Read(const std::string& relative,
                                        const std::string& field) const {
  // The name is checked before the disk is touched, so a name that reaches outside the folder is
  // reported against the field that gave it.
  if (!platform::IsContainedName(relative))
    throw ProjectError{field + ": '" + relative + "' leaves the project folder"};
  std::optional<std::string> data = ReadWholeFile(dir_ / relative);
  if (!data) throw ProjectError{relative + ": cannot be read (named by " + field + ")"};
  return std::vector<uint8_t>(data->begin(), data->end());
}

void ProjectFiles::Write(const std::string& relative, std::span<const uint8_t> bytes) const {
  fs::path path = dir_ / relative;
  std::error_code ec;
  // Its error code is not checked; if the folders are still missing, the write below fails and
  // reports the file.
  fs::create_directories(path.parent_path(), ec);
  if (!WriteWholeFile(path,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    throw ProjectError{relative + ": cannot be written"};
}

void ProjectFiles::Write(const std::string& relative, const std::string& text) const {
  Write(relative,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Fields::Fields(const json& object, std::string where) : object_(object), where_(std::move(where)) {
  if (!object_.is_object()) throw ProjectError{where_ + ": must be an object"};
}

const json& Fields::At(const char* name) const {
  if (!object_.contains(name)) throw ProjectError{where_ + "." + name + ": missing"};
  return object_[name];
}

const json& Fields::List(const char* name) const {
  // A single empty array serves every absent or null list, so callers can loop without checking
  // first.
  static const json kEmpty = json::array();
  if (!Has(name)) return kEmpty;
  const json& value = object_[name];
  if (!value.is_array()) throw ProjectError{where_ + "." + name + ": must be a list"};
  return value;
}

}  // namespace bk::project
