#include "resources/Resource_Tables.h"

namespace bk {

const char* ResourceKindName(ResourceKind kind) {
  static constexpr const char* kNames[] = {"sounds",  "sprites",    "backgrounds",
                                           "paths",   "scripts",    "fonts",
                                           "timelines", "objects",  "rooms"};
  return kNames[size_t(kind)];
}

bool ReadExtensionSection(CStream& body, GameResources& res) {
  res.extensions.clear();
  if (body.ReadInteger() != kExtensionVersion) return false;
  int32_t count = body.ReadCount(4);
  res.extensions.resize(size_t(count));
  for (CExtensionPackage& package : res.extensions)
    if (!ReadExtensionPackage(body, package)) return false;
  return true;
}

void WriteExtensionSection(CStream& body, const GameResources& res) {
  body.WriteInteger(kExtensionVersion);
  body.WriteInteger(int32_t(res.extensions.size()));
  for (const CExtensionPackage& package : res.extensions) WriteExtensionPackage(body, package);
}

bool ReadTriggerSection(CStream& body, GameResources& res) {
  res.triggers.clear();
  if (body.ReadInteger() != kSectionVersion) return false;
  int32_t count = body.ReadCount(4);
  res.triggers.resize(size_t(count));
  for (std::optional<CTrigger>& slot : res.triggers) {
    CStream s = body.ReadCompressedStream();
    if (!s.ReadBoolean()) continue;
    if (s.ReadInteger() != kSectionVersion) return false;
    CTrigger& t = slot.emplace();
    t.name = s.ReadString();
    t.condition = s.ReadString();
    t.moment = s.ReadInteger();
    t.constant_name = s.ReadString();
  }
  return true;
}

void WriteTriggerSection(CStream& body, const GameResources& res) {
  body.WriteInteger(kSectionVersion);
  body.WriteInteger(int32_t(res.triggers.size()));
  for (const std::optional<CTrigger>& slot : res.triggers) {
    CStream s;
    s.WriteBoolean(slot.has_value());
    if (slot) {
      s.WriteInteger(kSectionVersion);
      s.WriteString(slot->name);
      s.WriteString(slot->condition);
      s.WriteInteger(slot->moment);
      s.WriteString(slot->constant_name);
    }
    body.WriteCompressedStream(s);
  }
}

bool ReadConstantSection(CStream& body, GameResources& res) {
  res.constant_names.clear();
  res.constant_values.clear();
  if (body.ReadInteger() != kSectionVersion) return false;
  int32_t count = body.ReadCount(8);
  for (int32_t i = 0; i < count; ++i) {
    res.constant_names.push_back(body.ReadString());
    res.constant_values.push_back(body.ReadString());
  }
  return true;
}

void WriteConstantSection(CStream& body, const GameResources& res) {
  body.WriteInteger(kSectionVersion);
  body.WriteInteger(int32_t(res.constant_names.size()));
  for (size_t i = 0; i < res.constant_names.size(); ++i) {
    body.WriteString(res.constant_names[i]);
    body.WriteString(i < res.constant_values.size() ? res.constant_values[i] : "");
  }
}

bool ReadRecordSection(CStream& body, GameResources& res, ResourceKind kind) {
  std::vector<RRecordSlot>& slots = res.Records(kind);
  slots.clear();
  if (body.ReadInteger() != kSectionVersion) return false;
  int32_t count = body.ReadCount(4);
  slots.resize(size_t(count));
  for (RRecordSlot& slot : slots) {
    CStream s = body.ReadCompressedStream();
    slot.exists = s.ReadBoolean();
    if (!slot.exists) continue;
    slot.name = s.ReadString();
    slot.record.assign(s.Data() + s.Position(), s.Data() + s.Size());
  }
  return true;
}

void WriteRecordSection(CStream& body, const GameResources& res, ResourceKind kind) {
  const std::vector<RRecordSlot>& slots = res.Records(kind);
  body.WriteInteger(kSectionVersion);
  body.WriteInteger(int32_t(slots.size()));
  for (const RRecordSlot& slot : slots) {
    CStream s;
    s.WriteBoolean(slot.exists);
    if (slot.exists) {
      s.WriteString(slot.name);
      s.WriteBytes(slot.record.data(), slot.record.size());
    }
    body.WriteCompressedStream(s);
  }
}

bool ReadIncludedFileSection(CStream& body, GameResources& res) {
  res.included_files.clear();
  if (body.ReadInteger() != kSectionVersion) return false;
  int32_t count = body.ReadCount(4);
  res.included_files.resize(size_t(count));
  for (CDataFile& f : res.included_files) {
    CStream s = body.ReadCompressedStream();
    if (s.ReadInteger() != kSectionVersion) return false;
    f.file_name = s.ReadString();
    f.second_name = s.ReadString();
    f.data_present = s.ReadBoolean();
    f.size = s.ReadInteger();
    f.data_stored = s.ReadBoolean();
    if (f.data_present && f.data_stored) f.data = s.ReadStream().Release();
    f.export_kind = s.ReadInteger();
    f.export_folder = s.ReadString();
    f.overwrite = s.ReadBoolean();
    f.free_after_export = s.ReadBoolean();
    f.remove_at_end = s.ReadBoolean();
  }
  return true;
}

void WriteIncludedFileSection(CStream& body, const GameResources& res) {
  body.WriteInteger(kSectionVersion);
  body.WriteInteger(int32_t(res.included_files.size()));
  for (const CDataFile& f : res.included_files) {
    CStream s;
    s.WriteInteger(kSectionVersion);
    s.WriteString(f.file_name);
    s.WriteString(f.second_name);
    s.WriteBoolean(f.data_present);
    s.WriteInteger(f.size);
    s.WriteBoolean(f.data_stored);
    if (f.data_present && f.data_stored) s.WriteStream(CStream(f.data));
    s.WriteInteger(f.export_kind);
    s.WriteString(f.export_folder);
    s.WriteBoolean(f.overwrite);
    s.WriteBoolean(f.free_after_export);
    s.WriteBoolean(f.remove_at_end);
    body.WriteCompressedStream(s);
  }
}

bool ReadGameInformationSection(CStream& body, GameResources& res) {
  return ReadGameInformation(body, res.game_information);
}

bool ReadLibraryInitSection(CStream& body, GameResources& res) {
  return ReadLibraryInitCode(body, res.library_init_code);
}

bool ReadRoomOrderSection(CStream& body, GameResources& res) {
  res.room_order.clear();
  if (body.ReadInteger() != kRoomOrderVersion) return false;
  int32_t count = body.ReadInteger();
  if (count <= 0 || size_t(count) > body.Remaining() / 4) return false;
  res.room_order.resize(size_t(count));
  for (int32_t& room : res.room_order) room = body.ReadInteger();
  return true;
}

void WriteRoomOrderSection(CStream& body, const GameResources& res) {
  body.WriteInteger(kRoomOrderVersion);
  body.WriteInteger(int32_t(res.room_order.size()));
  for (int32_t room : res.room_order) body.WriteInteger(room);
}

std::vector<uint8_t> EmptyRoomRecord(int32_t width, int32_t height, int32_t speed) {
  CStream s;
  s.WriteInteger(541);
  s.WriteString("");  // caption
  s.WriteInteger(width);
  s.WriteInteger(height);
  s.WriteInteger(speed);
  s.WriteBoolean(false);      // persistent
  s.WriteInteger(0xC0C0C0);   // background colour
  s.WriteBoolean(true);       // draw background colour
  s.WriteString("");          // creation code
  s.WriteInteger(8);
  for (int i = 0; i < 8; ++i) {
    s.WriteBoolean(false);  // visible
    s.WriteBoolean(false);  // foreground
    s.WriteInteger(-1);     // background
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteBoolean(true);
    s.WriteBoolean(true);
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteBoolean(false);  // stretch
  }
  s.WriteBoolean(false);  // views enabled
  s.WriteInteger(8);
  for (int i = 0; i < 8; ++i) {
    s.WriteBoolean(false);
    for (int32_t v : {0, 0, 640, 480, 0, 0, 640, 480, 32, 32, -1, -1, -1}) s.WriteInteger(v);
  }
  s.WriteInteger(0);  // instances
  s.WriteInteger(0);  // tiles
  return s.Release();
}

}  // namespace bk
