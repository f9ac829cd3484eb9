// Binary files, text files in slots, and the single legacy text file.
#include <cmath>

#include "system/Function_System_Args.h"
#include "system/Text_Number.h"

namespace bk::sys {
namespace {

// Shared by binary and text opening when all kFileSlots slots of that kind are taken.
constexpr char kMsgMaximum[] = "Cannot open another file (maximum exceeded).";
constexpr char kMsgSecureWrite[] = "In secure mode you cannot write file ";
constexpr char kMsgSecureAppend[] = "In secure mode you cannot append to file ";

// ---------------------------------------------------------------- binary files

platform::BinaryFile* OpenBinary(const RFunctionCall& c, const char* message) {
  // Ids run from 1 to kFileSlots, and index 0 is never used. An id out of range or naming an empty
  // slot reports message and gives null, so callers simply skip their work.
  const int32_t id = ArgI(c, 0);
  if (id < 1 || id > kFileSlots || !Family(c).binary[size_t(id)]) {
    Report(c, message);
    return nullptr;
  }
  return Family(c).binary[size_t(id)].get();
}

void F_file_bin_open(const RFunctionCall& c, RValue& r) {
  // -1 is the result for every failure; only a successful open overwrites it with the slot number.
  r.SetReal(-1);
  CSystemFamily& f = Family(c);
  int slot = 1;
  while (slot <= kFileSlots && f.binary[size_t(slot)]) ++slot;
  if (slot > kFileSlots) return Report(c, kMsgMaximum);
  const std::string name = ArgS(c, 0);
  const int32_t mode = ArgI(c, 1);
  // Any nonzero mode counts as writing for the secure-mode rule, which refuses only names that
  // HasFolder accepts.
  if (mode != 0 && f.SecureMode() && HasFolder(name)) return Report(c, kMsgSecureWrite + name);
  auto file = std::make_unique<platform::BinaryFile>();
  if (!file->Open(PathOf(name), mode)) return Report(c, "Error opening binary file.");
  // The slot is filled only after Open succeeds, so a failed open leaves it free.
  f.binary[size_t(slot)] = std::move(file);
  r.SetReal(slot);
}

void F_file_bin_rewrite(const RFunctionCall& c, RValue&) {
  if (platform::BinaryFile* file = OpenBinary(c, "Trying to rewrite unopened file."))
    if (!file->Truncate()) Report(c, "Error rewriting file.");
}

void F_file_bin_close(const RFunctionCall& c, RValue&) {
  if (platform::BinaryFile* file = OpenBinary(c, "Trying to close unopened file.")) {
    // The slot is emptied even when Close fails, so the id is free again either way and the
    // failure is only reported.
    const bool ok = file->Close();
    Family(c).binary[size_t(ArgI(c, 0))].reset();
    if (!ok) Report(c, "Error closing file.");
  }
}

void F_file_bin_size(const RFunctionCall& c, RValue& r) {
  if (platform::BinaryFile* file = OpenBinary(c, "File is not opened.")) {
    const int64_t size = file->Size();
    // A negative size marks failure; the result then keeps whatever value it had.
    if (size < 0) return Report(c, "Error retrieving file size.");
    r.SetReal(double(size));
  }
}

void F_file_bin_position(const RFunctionCall& c, RValue& r) {
  if (platform::BinaryFile* file = OpenBinary(c, "File is not opened.")) {
    const int64_t position = file->Position();
    if (position < 0) return Report(c, "Error retrieving file size.");
    r.SetReal(double(position));
  }
}

void F_file_bin_seek(const RFunctionCall& c, RValue&) {
  if (platform::BinaryFile* file = OpenBinary(c, "File is not opened.")) {
    // Positions beyond what a file can hold (or not a number) cannot be reached.
    const double position = std::nearbyint(ArgR(c, 1));
    // nearbyint uses the current rounding mode, to nearest-even by default, so 2.5 seeks to 2. The
    // 9e18 bound keeps the conversion below the int64 maximum of about 9.22e18, and NaN fails both
    // comparisons.
    if (!(position >= 0 && position < 9e18) || !file->Seek(int64_t(position)))
      Report(c, "Error seeking.");
  }
}

void F_file_bin_read_byte(const RFunctionCall& c, RValue& r) {
  if (platform::BinaryFile* file = OpenBinary(c, "File is not opened.")) {
    uint8_t byte = 0;
    if (!file->ReadByte(byte)) return Report(c, "Error reading byte.");
    r.SetReal(byte);
  }
}

void F_file_bin_write_byte(const RFunctionCall& c, RValue&) {
  if (platform::BinaryFile* file = OpenBinary(c, "File is not opened."))
    if (!file->WriteByte(uint8_t(ArgI(c, 1) & 0xFF))) Report(c, "Error writing byte.");
}

// ---------------------------------------------------------------- text files

// Opens `name` into `slot` in `state`, after the secure-mode rule for writing.
bool OpenText(const RFunctionCall& c, RTextSlot& slot, const std::string& name, int state,
              bool append) {
  CSystemFamily& f = Family(c);
  // Only writing and appending are checked; in secure mode a path with folders may still be read.
  if (state == kTextWriting && f.SecureMode() && HasFolder(name)) {
    Report(c, (append ? kMsgSecureAppend : kMsgSecureWrite) + name);
    return false;
  }
  const std::filesystem::path path = PathOf(name);
  if (state == kTextReading) {
    std::error_code ec;
    // A missing file gives no error; a folder or an unreadable file does.
    if (!path.empty() && !std::filesystem::exists(path, ec)) return false;
    if (!slot.file.Open(path, platform::TextFile::Mode::kRead)) {
      Report(c, "Error opening file for reading.");
      return false;
    }
  } else if (!slot.file.Open(path, append ? platform::TextFile::Mode::kAppend
                                          : platform::TextFile::Mode::kWrite)) {
    Report(c, append ? "Error opening file for appending." : "Error opening file for writing.");
    return false;
  }
  // The state is set only after a successful open, so a failed open leaves the slot closed and
  // free for the next search.
  slot.state = state;
  return true;
}

void OpenTextSlot(const RFunctionCall& c, RValue& r, int state, bool append) {
  r.SetReal(-1);
  CSystemFamily& f = Family(c);
  int id = 1;
  while (id <= kFileSlots && f.text[size_t(id)].state != kTextClosed) ++id;
  if (id > kFileSlots) return Report(c, kMsgMaximum);
  if (OpenText(c, f.text[size_t(id)], ArgS(c, 0), state, append)) r.SetReal(id);
}

void F_file_text_open_read(const RFunctionCall& c, RValue& r) {
  OpenTextSlot(c, r, kTextReading, false);
}
void F_file_text_open_write(const RFunctionCall& c, RValue& r) {
  OpenTextSlot(c, r, kTextWriting, false);
}
void F_file_text_open_append(const RFunctionCall& c, RValue& r) {
  OpenTextSlot(c, r, kTextWriting, true);
}

void CloseText(const RFunctionCall& c, RTextSlot& slot) {
  if (slot.state == kTextClosed) return;
  // The state drops to closed before Close runs, so a failing close still frees the slot and a
  // second close is a silent no-op.
  slot.state = kTextClosed;
  if (!slot.file.Close()) Report(c, "Error closing file.");
}

void F_file_text_close(const RFunctionCall& c, RValue&) {
  const int32_t id = ArgI(c, 0);
  // A valid id of an already closed slot is no error; CloseText returns at once.
  if (id < 1 || id > kFileSlots) return Report(c, "Trying to close unexisting text file.");
  CloseText(c, Family(c).text[size_t(id)]);
}

// The slot of argument 0 in the given state, or null after reporting `message`.
RTextSlot* TextSlot(const RFunctionCall& c, int state, const char* message) {
  const int32_t id = ArgI(c, 0);
  // The state must match exactly, so reading from a slot opened for writing also reports message.
  if (id >= 1 && id <= kFileSlots && Family(c).text[size_t(id)].state == state)
    return &Family(c).text[size_t(id)];
  Report(c, message);
  return nullptr;
}

constexpr char kMsgNotReading[] = "File is not opened for reading.";
constexpr char kMsgNotWriting[] = "File is not opened for writing.";

// The reading and writing operations, shared by the slots and the legacy file.
void ReadString(const RFunctionCall& c, RTextSlot& slot, RValue& r) {
  std::string line;
  while (!slot.file.AtLineEnd()) line += char(slot.file.Get());
  if (slot.file.ReadFailed()) return Report(c, "Error reading string.");
  r.SetString(line);
}
void ReadReal(const RFunctionCall& c, RTextSlot& slot, RValue& r) {
  const double value = ReadTextReal(slot.file);
  // A failed parse shows only through ReadFailed afterwards; r then keeps its prior value.
  if (slot.file.ReadFailed()) return Report(c, "Error reading real.");
  r.SetReal(value);
}
void ReadLine(const RFunctionCall& c, RTextSlot& slot) {
  while (!slot.file.AtLineEnd()) slot.file.Get();
  slot.file.SkipLineEnd();
  if (slot.file.ReadFailed()) Report(c, "Error reading line.");
}
void WriteText(const RFunctionCall& c, RTextSlot& slot, std::string_view text) {
  if (!slot.file.Write(text)) Report(c, "Error writing file.");
}

void F_file_text_read_string(const RFunctionCall& c, RValue& r) {
  // The empty string is set first, so a wrong slot or a read error still hands the script a
  // string.
  r.SetString("");
  if (RTextSlot* s = TextSlot(c, kTextReading, kMsgNotReading)) ReadString(c, *s, r);
}
void F_file_text_read_real(const RFunctionCall& c, RValue& r) {
  if (RTextSlot* s = TextSlot(c, kTextReading, kMsgNotReading)) ReadReal(c, *s, r);
}
void F_file_text_readln(const RFunctionCall& c, RValue&) {
  if (RTextSlot* s = TextSlot(c, kTextReading, kMsgNotReading)) ReadLine(c, *s);
}
void F_file_text_eof(const RFunctionCall& c, RValue& r) {
  if (RTextSlot* s = TextSlot(c, kTextReading, kMsgNotReading)) r.SetBool(s->file.AtEnd());
}
void F_file_text_eoln(const RFunctionCall& c, RValue& r) {
  if (RTextSlot* s = TextSlot(c, kTextReading, kMsgNotReading)) r.SetBool(s->file.AtLineEnd());
}
void F_file_text_write_string(const RFunctionCall& c, RValue&) {
  if (RTextSlot* s = TextSlot(c, kTextWriting, kMsgNotWriting))
    WriteText(c, *s, c.args[1].String());
}
void F_file_text_write_real(const RFunctionCall& c, RValue&) {
  if (RTextSlot* s = TextSlot(c, kTextWriting, kMsgNotWriting))
    WriteText(c, *s, FormatTextReal(ArgR(c, 1)));
}
void F_file_text_writeln(const RFunctionCall& c, RValue&) {
  // A line break is always written as CR LF, whatever the platform.
  if (RTextSlot* s = TextSlot(c, kTextWriting, kMsgNotWriting)) WriteText(c, *s, "\r\n");
}

// ---------------------------------------------------------------- the legacy text file

void OpenLegacy(const RFunctionCall& c, int state, bool append) {
  RTextSlot& slot = Family(c).legacy;
  // Opening the legacy file first closes whatever it held, so a second open discards the previous
  // file. An open that then fails leaves it closed.
  CloseText(c, slot);
  OpenText(c, slot, ArgS(c, 0), state, append);
}
RTextSlot* Legacy(const RFunctionCall& c, int state) {
  RTextSlot& slot = Family(c).legacy;
  // Like TextSlot, the mode must match exactly.
  if (slot.state == state) return &slot;
  Report(c,
         state == kTextReading ? "File not opened for reading." : "File not opened for writing.");
  return nullptr;
}

void F_file_open_read(const RFunctionCall& c, RValue&) {
  OpenLegacy(c, kTextReading, false);
}
void F_file_open_write(const RFunctionCall& c, RValue&) {
  OpenLegacy(c, kTextWriting, false);
}
void F_file_open_append(const RFunctionCall& c, RValue&) {
  OpenLegacy(c, kTextWriting, true);
}
void F_file_close(const RFunctionCall& c, RValue&) {
  CloseText(c, Family(c).legacy);
}
void F_file_read_string(const RFunctionCall& c, RValue& r) {
  r.SetString("");
  if (RTextSlot* s = Legacy(c, kTextReading)) ReadString(c, *s, r);
}
void F_file_read_real(const RFunctionCall& c, RValue& r) {
  if (RTextSlot* s = Legacy(c, kTextReading)) ReadReal(c, *s, r);
}
void F_file_readln(const RFunctionCall& c, RValue&) {
  if (RTextSlot* s = Legacy(c, kTextReading)) ReadLine(c, *s);
}
void F_file_eof(const RFunctionCall& c, RValue& r) {
  if (RTextSlot* s = Legacy(c, kTextReading)) r.SetBool(s->file.AtEnd());
}
void F_file_eoln(const RFunctionCall& c, RValue& r) {
  if (RTextSlot* s = Legacy(c, kTextReading)) r.SetBool(s->file.AtLineEnd());
}
void F_file_write_string(const RFunctionCall& c, RValue&) {
  // The legacy functions have no id, so their value argument is at index 0, not 1.
  if (RTextSlot* s = Legacy(c, kTextWriting)) WriteText(c, *s, c.args[0].String());
}
void F_file_write_real(const RFunctionCall& c, RValue&) {
  if (RTextSlot* s = Legacy(c, kTextWriting)) WriteText(c, *s, FormatTextReal(ArgR(c, 0)));
}
void F_file_writeln(const RFunctionCall& c, RValue&) {
  if (RTextSlot* s = Legacy(c, kTextWriting)) WriteText(c, *s, "\r\n");
}

// The second column is the arity; each legacy row takes one argument fewer than its slot version
// because it has no id.
constexpr RFunctionRow kRows[] = {
    {"file_bin_open", 2, F_file_bin_open},
    {"file_bin_rewrite", 1, F_file_bin_rewrite},
    {"file_bin_close", 1, F_file_bin_close},
    {"file_bin_position", 1, F_file_bin_position},
    {"file_bin_size", 1, F_file_bin_size},
    {"file_bin_seek", 2, F_file_bin_seek},
    {"file_bin_read_byte", 1, F_file_bin_read_byte},
    {"file_bin_write_byte", 2, F_file_bin_write_byte},
    {"file_text_open_read", 1, F_file_text_open_read},
    {"file_text_open_write", 1, F_file_text_open_write},
    {"file_text_open_append", 1, F_file_text_open_append},
    {"file_text_close", 1, F_file_text_close},
    {"file_text_read_string", 1, F_file_text_read_string},
    {"file_text_read_real", 1, F_file_text_read_real},
    {"file_text_readln", 1, F_file_text_readln},
    {"file_text_eof", 1, F_file_text_eof},
    {"file_text_eoln", 1, F_file_text_eoln},
    {"file_text_write_string", 2, F_file_text_write_string},
    {"file_text_write_real", 2, F_file_text_write_real},
    {"file_text_writeln", 1, F_file_text_writeln},
    {"file_open_read", 1, F_file_open_read},
    {"file_open_write", 1, F_file_open_write},
    {"file_open_append", 1, F_file_open_append},
    {"file_close", 0, F_file_close},
    {"file_read_string", 0, F_file_read_string},
    {"file_read_real", 0, F_file_read_real},
    {"file_readln", 0, F_file_readln},
    {"file_eof", 0, F_file_eof},
    {"file_eoln", 0, F_file_eoln},
    {"file_write_string", 1, F_file_write_string},
    {"file_write_real", 1, F_file_write_real},
    {"file_writeln", 0, F_file_writeln},
};

}  // namespace

// family is passed to RegisterFunctions as the per-call data for every row.
void RegisterFileFunctions(ScriptState& state, CSystemFamily* family) {
  RegisterFunctions(state, kRows, family);
}

}  // namespace bk::sys
