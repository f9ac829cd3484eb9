// The file layer: game paths written for Windows become host paths here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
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

// The runner's folders in the user's data and configuration folders: XDG_DATA_HOME and
// XDG_CONFIG_HOME when they hold an absolute path, else ~/.local/share and ~/.config, each
// followed by "bkrun".
std::filesystem::path UserDataFolder();
std::filesystem::path UserConfigFolder();
// The folder that stands for a Windows drive (a letter A to Z, any case) on this system:
// "drives/<letter>" in the user's data folder. It is made when it does not exist yet.
std::filesystem::path DriveFolder(char letter);

// The host path of a file name a game's script gives: as HostPath, and a path with a drive
// letter ("C:\games\x.txt", "d:notes.txt") lands in the folder of its drive, so a game
// that writes to a drive works and stays out of the real root. "C:\temp" keeps meaning the
// system temp folder. Nothing for a name holding a zero byte (it has no host form: the
// system would cut the name short).
std::optional<std::filesystem::path> GameFilePath(std::string_view game_path);

// Writes `data` to `path` so that the file is either left as it was or holds all of the new
// bytes: they go to a fresh file beside it, are flushed to disk and only then renamed over
// it. False (and nothing changed at `path`) when any step fails.
bool ReplaceFileContents(const std::filesystem::path& path, std::span<const uint8_t> data);
// True when files can be made in `folder`.
bool FolderWritable(const std::filesystem::path& folder);

// A text file as the game's text-file functions use it: bytes read one at a time with CR LF,
// LF and CR all ending a line; written with CR LF line ends and flushed at every write, so
// what a game wrote is on disk at once. Every call is safe on a closed file (it fails).
class TextFile {
 public:
  enum class Mode { kRead, kWrite, kAppend };
  TextFile() = default;
  ~TextFile() { Close(); }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens a regular file (a folder is refused); writing creates or empties it, appending
  // creates it or goes to its end. False when it cannot be opened.
  bool Open(const std::filesystem::path& path, Mode mode);
  // False when writing out what was buffered failed.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

  // The next byte without taking it, or -1 at the end (or after a read error).
  int Peek();
  // Takes the next byte; -1 at the end.
  int Get();
  bool AtEnd() { return Peek() < 0; }
  // At a line end or at the end of the file.
  bool AtLineEnd();
  // Takes the line end the file is at (CR LF, LF or CR); nothing elsewhere.
  void SkipLineEnd();
  // A read error has happened since the file was opened.
  bool ReadFailed() const { return read_failed_; }

  bool Write(std::string_view text);
  bool WriteLineEnd() { return Write("\r\n"); }

 private:
  std::FILE* file_ = nullptr;
  bool read_failed_ = false;
};

// A file of single bytes with a read/write position. Mode 0 reads only, 1 writes only,
// anything else reads and writes; the file is made empty when it does not exist (also
// for reading), and opened at its start.
class BinaryFile {
 public:
  BinaryFile() = default;
  ~BinaryFile() { Close(); }
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  bool Open(const std::filesystem::path& path, int mode);
  bool Close();
  bool IsOpen() const { return fd_ >= 0; }
  // -1 on failure.
  int64_t Size() const;
  int64_t Position() const;
  bool Seek(int64_t position);
  // False at the end of the file or on a read error.
  bool ReadByte(uint8_t& byte);
  bool WriteByte(uint8_t byte);
  bool Truncate();

 private:
  int fd_ = -1;
};

}  // namespace bk::platform
