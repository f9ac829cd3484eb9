// The file layer: game paths written for Windows become host paths here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bk::platform {

// Turns "\" into "/", maps the default temp base "C:\temp" (any case, with or without a
// trailing separator) to the system temp folder, and resolves each component without regard
// to case when the exact name does not exist. Other drive-letter paths have no host form.
std::optional<std::filesystem::path> HostPath(std::string_view game_path);

// The system temp folder: TMPDIR when set, otherwise /tmp.
std::filesystem::path SystemTempFolder();

// True when a stored file name stays inside the folder it is written to: relative, no
// drive letter, no ".." component.
bool IsContainedName(std::string_view name);

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);
// The same as bytes, read straight into one buffer of the file's size.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path);
bool WriteWholeFile(const std::filesystem::path& path, std::string_view data);

// The first value among the named environment variables that is set and not empty.
std::optional<std::string> FirstEnvironmentValue(std::initializer_list<const char*> names);

}  // namespace bk::platform
