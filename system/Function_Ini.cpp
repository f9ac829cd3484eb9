// INI files: one open at a time, in the current folder.
#include "system/Function_System_Args.h"
#include "system/Text_Number.h"

namespace bk::sys {
namespace {

constexpr char kMsgRead[] = "Trying to read from undefined INI file";
constexpr char kMsgWrite[] = "Trying to write to undefined INI file";
constexpr char kMsgChange[] = "Trying to change undefined INI file";

// Returns the open file, or reports the message and returns null; callers skip all work on null.
CIniFile* Ini(const RFunctionCall& c, const char* message) {
  CIniFile* ini = Family(c).ini.get();
  if (!ini) Report(c, message);
  return ini;
}

void F_ini_open(const RFunctionCall& c, RValue&) {
  const std::string name = ArgS(c, 0);
  // Only bare names are accepted, so the file always sits in the current folder.
  if (HasFolder(name))
    return Report(c, "INI files must be located in the same directory as the program");
  // Replacing the pointer destroys any previously open file, and the new one loads its content at
  // construction.
  Family(c).ini = std::make_unique<CIniFile>(PathOf(name));
}
void F_ini_close(const RFunctionCall& c, RValue&) {
  Family(c).ini.reset();
}

void F_ini_read_string(const RFunctionCall& c, RValue& r) {
  // Set first, so a call with no open file still returns "".
  r.SetString("");
  if (CIniFile* ini = Ini(c, kMsgRead)) {
    std::optional<std::string> value = ini->Read(c.args[0].String(), c.args[1].String());
    if (value)
      r.SetString(*value);
    else
      r.SetString(c.args[2].String());
  }
}
void F_ini_read_real(const RFunctionCall& c, RValue& r) {
  if (CIniFile* ini = Ini(c, kMsgRead)) {
    std::optional<std::string> value = ini->Read(c.args[0].String(), c.args[1].String());
    // The default is made into text and goes through IniNumber just as a stored value would.
    r.SetReal(IniNumber(value ? *value : IniRealText(ArgR(c, 2))));
  }
}
void F_ini_key_exists(const RFunctionCall& c, RValue& r) {
  if (CIniFile* ini = Ini(c, kMsgRead))
    r.SetBool(ini->KeyExists(c.args[0].String(), c.args[1].String()));
}
void F_ini_section_exists(const RFunctionCall& c, RValue& r) {
  if (CIniFile* ini = Ini(c, kMsgRead)) r.SetBool(ini->SectionExists(c.args[0].String()));
}

// Reports only a failed save; deleting a missing key or section counts as success.
void Written(const RFunctionCall& c, CIniFile& ini, bool ok) {
  if (!ok) Report(c, "Cannot write the INI file " + ini.Path().string());
}

void F_ini_write_string(const RFunctionCall& c, RValue&) {
  // The value is written as given; Write saves the whole file at once.
  if (CIniFile* ini = Ini(c, kMsgWrite))
    Written(c, *ini, ini->Write(c.args[0].String(), c.args[1].String(), c.args[2].String()));
}
void F_ini_write_real(const RFunctionCall& c, RValue&) {
  if (CIniFile* ini = Ini(c, kMsgWrite))
    Written(c, *ini, ini->Write(c.args[0].String(), c.args[1].String(), IniRealText(ArgR(c, 2))));
}
void F_ini_key_delete(const RFunctionCall& c, RValue&) {
  if (CIniFile* ini = Ini(c, kMsgChange))
    Written(c, *ini, ini->DeleteKey(c.args[0].String(), c.args[1].String()));
}
void F_ini_section_delete(const RFunctionCall& c, RValue&) {
  if (CIniFile* ini = Ini(c, kMsgChange)) Written(c, *ini, ini->DeleteSection(c.args[0].String()));
}

// Each row is the script name, its argument count and its handler.
constexpr RFunctionRow kRows[] = {
    {"ini_open", 1, F_ini_open},
    {"ini_close", 0, F_ini_close},
    {"ini_read_string", 3, F_ini_read_string},
    {"ini_read_real", 3, F_ini_read_real},
    {"ini_write_string", 3, F_ini_write_string},
    {"ini_write_real", 3, F_ini_write_real},
    {"ini_key_exists", 2, F_ini_key_exists},
    {"ini_section_exists", 1, F_ini_section_exists},
    {"ini_key_delete", 2, F_ini_key_delete},
    {"ini_section_delete", 1, F_ini_section_delete},
};

}  // namespace

void RegisterIniFunctions(ScriptState& state, CSystemFamily* family) {
  RegisterFunctions(state, kRows, family);
}

}  // namespace bk::sys
