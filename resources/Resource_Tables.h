// The resource tables of a loaded game and the section framing of the body.
// Kinds whose record formats are not read yet keep each record's bytes as they were stored,
// after the exists flag and the name, so the whole body is consumed, checked and can be
// written back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/Extension_Class.h"
#include "runner/Game_Settings.h"
#include "runner/Support_Stream.h"

namespace bk {

constexpr int32_t kSectionVersion = 800;
constexpr int32_t kRoomOrderVersion = 700;

// One slot of a section whose items are each a compressed stream with an exists flag.
struct RRecordSlot {
  bool exists = false;
  std::string name;
  std::vector<uint8_t> record;  // the stored bytes after the name
};

struct CTrigger {
  std::string name;
  std::string condition;
  int32_t moment = 0;  // 0 step, 1 begin step, 2 end step
  std::string constant_name;
};

struct CDataFile {
  std::string file_name;
  std::string second_name;
  bool data_present = false;
  int32_t size = 0;
  bool data_stored = false;
  std::vector<uint8_t> data;
  int32_t export_kind = 0;  // 0 none, 1 temp folder, 2 working folder, 3 export folder
  std::string export_folder;
  bool overwrite = false;
  bool free_after_export = false;
  bool remove_at_end = false;
};

enum class ResourceKind {
  kSound, kSprite, kBackground, kPath, kScript, kFont, kTimeLine, kObject, kRoom, kCount
};
const char* ResourceKindName(ResourceKind kind);  // "sounds", "sprites" ...

struct GameResources {
  std::vector<CExtensionPackage> extensions;
  std::vector<std::optional<CTrigger>> triggers;  // null for an empty slot
  std::vector<std::string> constant_names;
  std::vector<std::string> constant_values;
  std::array<std::vector<RRecordSlot>, size_t(ResourceKind::kCount)> records;
  std::vector<CDataFile> included_files;
  GameInformation game_information;
  std::vector<std::string> library_init_code;
  std::vector<int32_t> room_order;

  std::vector<RRecordSlot>& Records(ResourceKind kind) { return records[size_t(kind)]; }
  const std::vector<RRecordSlot>& Records(ResourceKind kind) const { return records[size_t(kind)]; }
};

// Section readers: each checks the section version and returns false on a wrong one.
// Data that is cut short or damaged throws StreamError.
bool ReadExtensionSection(CStream& body, GameResources& res);
bool ReadTriggerSection(CStream& body, GameResources& res);
bool ReadConstantSection(CStream& body, GameResources& res);
bool ReadRecordSection(CStream& body, GameResources& res, ResourceKind kind);
bool ReadIncludedFileSection(CStream& body, GameResources& res);
bool ReadGameInformationSection(CStream& body, GameResources& res);
bool ReadLibraryInitSection(CStream& body, GameResources& res);
bool ReadRoomOrderSection(CStream& body, GameResources& res);

void WriteExtensionSection(CStream& body, const GameResources& res);
void WriteTriggerSection(CStream& body, const GameResources& res);
void WriteConstantSection(CStream& body, const GameResources& res);
void WriteRecordSection(CStream& body, const GameResources& res, ResourceKind kind);
void WriteIncludedFileSection(CStream& body, const GameResources& res);
void WriteRoomOrderSection(CStream& body, const GameResources& res);

// A room record with no instances, no tiles, default layers and views.
std::vector<uint8_t> EmptyRoomRecord(int32_t width = 640, int32_t height = 480, int32_t speed = 30);

}  // namespace bk
