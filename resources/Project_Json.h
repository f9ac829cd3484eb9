// Helpers shared by the project reader and writer: errors that name the file and the field,
// file access confined to the project folder, and typed access to JSON objects.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

namespace bk::project {

using nlohmann::json;

// A failure while reading or writing a project, naming the file and the field.
struct ProjectError {
  std::string text;
};

inline std::string ToText(const std::vector<uint8_t>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Project files are read and written below the project folder only.
class ProjectFiles {
 public:
  explicit ProjectFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::vector<uint8_t> Read(const std::string& relative, const std::string& field) const;
  void Write(const std::string& relative, std::span<const uint8_t> bytes) const;
  void Write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path dir_;
};

// Typed access to a JSON object that names the field in every error.
class Fields {
 public:
  Fields(const json& object, std::string where);
  bool Has(const char* name) const { return object_.contains(name) && !object_[name].is_null(); }
  const json& At(const char* name) const;
  template <class T>
  T Get(const char* name, T fallback) const {
    if (!Has(name)) return fallback;
    return Typed<T>(object_[name], name);
  }
  template <class T>
  T Need(const char* name) const {
    return Typed<T>(At(name), name);
  }
  std::string Where(const std::string& name) const { return where_ + "." + name; }
  const std::string& Where() const { return where_; }
  // An array field (empty when absent); anything else is an error.
  const json& List(const char* name) const;

 private:
  template <class T>
  T Typed(const json& value, const char* name) const {
    try {
      if constexpr (std::is_same_v<T, int32_t>) {
        if (!value.is_number_integer()) throw json::type_error::create(302, "", nullptr);
        int64_t v = value.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) throw json::type_error::create(302, "", nullptr);
        return int32_t(v);
      } else if constexpr (std::is_same_v<T, double>) {
        if (!value.is_number()) throw json::type_error::create(302, "", nullptr);
        return value.get<double>();
      } else {
        return value.get<T>();
      }
    } catch (const json::exception&) {
      throw ProjectError{where_ + "." + name + ": has the wrong type"};
    }
  }
  const json& object_;
  std::string where_;
};

}  // namespace bk::project
