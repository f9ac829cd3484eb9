// The file layer: game paths written for Windows become host paths here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/Support_File.h"

namespace bk::platform {

// Turns "\" into "/", maps the default temp base "C:\temp" (any case, with or without a
// trailing separator) to the system temp folder, and resolves each component without regard
// to case when the exact name does not exist. Other drive-letter paths have no host form.
std::optional<std::filesystem::path> HostPath(std::string_view game_path);

// True when a stored file name stays inside the folder it is written to: relative, no
// drive letter, no ".." component.
bool IsContainedName(std::string_view name);

}  // namespace bk::platform
