// The registry: the game's own key for the simple functions, any key under the chosen root
// for the _ext functions.
#include "system/Function_System_Args.h"

namespace bk::sys {
namespace {

using platform::RegistryRoot;
using platform::RegistryValue;

// The simple functions share one key per game, built from the game id, under the current user.
std::string GameKey(const RFunctionCall& c) {
  return "\\Software\\Brovik\\" + std::to_string(Family(c).runtime.game.game_id);
}

// name_arg is 0 for the simple functions and 1 for the _ext ones, whose argument 0 is the key; any
// notice from the registry is passed on as an error.
void Write(const RFunctionCall& c, RegistryRoot root, const std::string& key, int name_arg,
           const RegistryValue& value) {
  std::string notice;
  Family(c).registry->Write(root, key, c.args[name_arg].String(), value, &notice);
  if (!notice.empty()) Report(c, notice);
}

RegistryValue StringValue(const RFunctionCall& c, int i) {
  RegistryValue v;
  // Only the text is set here; the kind is left as RegistryValue sets it by default.
  v.text = ArgS(c, i);
  return v;
}
RegistryValue RealValue(const RFunctionCall& c, int i) {
  RegistryValue v;
  // Marked as a number so ReadReal accepts it and ReadString treats it as missing.
  v.is_string = false;
  v.real = ArgR(c, i);
  return v;
}

// A value of the wrong kind reads like a missing one.
void ReadString(const RFunctionCall& c, RegistryRoot root, const std::string& key, int name_arg,
                RValue& r) {
  std::optional<RegistryValue> v = Family(c).registry->Read(root, key, c.args[name_arg].String());
  r.SetString(v && v->is_string ? v->text : "");
}
void ReadReal(const RFunctionCall& c, RegistryRoot root, const std::string& key, int name_arg,
              RValue& r) {
  std::optional<RegistryValue> v = Family(c).registry->Read(root, key, c.args[name_arg].String());
  // A missing value or a string reads as 0.
  r.SetReal(v && !v->is_string ? v->real : 0);
}

void F_registry_write_string(const RFunctionCall& c, RValue&) {
  // The simple functions always use the current user root, whatever registry_set_root chose.
  Write(c, RegistryRoot::kCurrentUser, GameKey(c), 0, StringValue(c, 1));
}
void F_registry_write_real(const RFunctionCall& c, RValue&) {
  Write(c, RegistryRoot::kCurrentUser, GameKey(c), 0, RealValue(c, 1));
}
void F_registry_read_string(const RFunctionCall& c, RValue& r) {
  ReadString(c, RegistryRoot::kCurrentUser, GameKey(c), 0, r);
}
void F_registry_read_real(const RFunctionCall& c, RValue& r) {
  ReadReal(c, RegistryRoot::kCurrentUser, GameKey(c), 0, r);
}
void F_registry_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(
      Family(c).registry->ValueExists(RegistryRoot::kCurrentUser, GameKey(c), c.args[0].String()));
}

// Only the _ext writes are refused in secure mode; reads and the game's own key stay allowed.
bool SecureRefusal(const RFunctionCall& c) {
  if (!Family(c).SecureMode()) return false;
  // Argument 0 of the _ext functions is the key, so it is named in the message.
  Report(c, "In Secure mode you cannot write registry entries in " + ArgS(c, 0));
  return true;
}
void F_registry_write_string_ext(const RFunctionCall& c, RValue&) {
  if (!SecureRefusal(c)) Write(c, Family(c).registry_root, ArgS(c, 0), 1, StringValue(c, 2));
}
void F_registry_write_real_ext(const RFunctionCall& c, RValue&) {
  if (!SecureRefusal(c)) Write(c, Family(c).registry_root, ArgS(c, 0), 1, RealValue(c, 2));
}
void F_registry_read_string_ext(const RFunctionCall& c, RValue& r) {
  ReadString(c, Family(c).registry_root, ArgS(c, 0), 1, r);
}
void F_registry_read_real_ext(const RFunctionCall& c, RValue& r) {
  ReadReal(c, Family(c).registry_root, ArgS(c, 0), 1, r);
}
void F_registry_exists_ext(const RFunctionCall& c, RValue& r) {
  r.SetBool(
      Family(c).registry->ValueExists(Family(c).registry_root, ArgS(c, 0), c.args[1].String()));
}
void F_registry_set_root(const RFunctionCall& c, RValue&) {
  const int32_t root = ArgI(c, 0);
  // Values outside 0 to 3 fall back to the current user; e.g. 7 selects the current user root.
  Family(c).registry_root =
      root >= 0 && root <= 3 ? RegistryRoot(root) : RegistryRoot::kCurrentUser;
}

// Each row is the script name, its argument count and its handler.
constexpr RFunctionRow kRows[] = {
    {"registry_write_string", 2, F_registry_write_string},
    {"registry_write_real", 2, F_registry_write_real},
    {"registry_read_string", 1, F_registry_read_string},
    {"registry_read_real", 1, F_registry_read_real},
    {"registry_exists", 1, F_registry_exists},
    {"registry_write_string_ext", 3, F_registry_write_string_ext},
    {"registry_write_real_ext", 3, F_registry_write_real_ext},
    {"registry_read_string_ext", 2, F_registry_read_string_ext},
    {"registry_read_real_ext", 2, F_registry_read_real_ext},
    {"registry_exists_ext", 2, F_registry_exists_ext},
    {"registry_set_root", 1, F_registry_set_root},
};

}  // namespace

void RegisterRegistryFunctions(ScriptState& state, CSystemFamily* family) {
  RegisterFunctions(state, kRows, family);
}

}  // namespace bk::sys

// Secure mode is on only when "Warning" holds true, and then stays on only if "BrovikRunning" is
// either absent or also true; with no "Warning" the result is false.
bool bk::ReadSecureModePreference(platform::CRegistry& registry) {
  using platform::RegistryRoot;
  constexpr char kKey[] = "\\Software\\Brovik\\Version 8\\Preferences";
  // A flag may have been stored as a number or as text.
  auto truth = [](const platform::RegistryValue& v) {
    if (!v.is_string) return v.real != 0;
    // Other text, such as "yes" or "2", reads as false.
    return v.text == "1" || v.text == "true" || v.text == "True" || v.text == "TRUE";
  };
  bool secure = false;
  if (std::optional<platform::RegistryValue> w =
          registry.Read(RegistryRoot::kCurrentUser, kKey, "Warning"))
    secure = truth(*w);
  if (std::optional<platform::RegistryValue> r =
          registry.Read(RegistryRoot::kCurrentUser, kKey, "BrovikRunning"))
    secure = secure && truth(*r);
  return secure;
}
