// The resource tables of a loaded game and the section framing of the body: per kind an
// array of records (null for an empty slot) and an array of names, plus the triggers,
// constants, included files, extension packages, game information, library
// initialisation code and room order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "resources/Background_Class.h"
#include "resources/DataNew_Class.h"
#include "resources/Extension_Class.h"
#include "resources/Font_Class.h"
#include "resources/Game_Settings.h"
#include "resources/Object_Class.h"
#include "resources/Path_Class.h"
#include "resources/Resource_Slot.h"
#include "resources/Room_Class.h"
#include "resources/Script_Class.h"
#include "resources/Sound_Class.h"
#include "resources/Sprite_Class.h"
#include "resources/TimeLine_Class.h"
#include "resources/Trigger_Class.h"
#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kSectionVersion = 800;
constexpr int32_t kRoomOrderVersion = 700;

enum class ResourceKind {
  kSound,
  kSprite,
  kBackground,
  kPath,
  kScript,
  kFont,
  kTimeLine,
  kObject,
  kRoom,
  kCount
};
const char* ResourceKindName(ResourceKind kind);  // "sounds", "sprites" ...

struct GameResources {
  std::vector<CExtensionPackage> extensions;
  std::vector<std::optional<CTrigger>> triggers;  // empty for an empty slot
  std::vector<std::string> constant_names;
  std::vector<std::string> constant_values;
  ResourceTable<CSound> sounds;
  ResourceTable<CSprite> sprites;
  ResourceTable<CBackground> backgrounds;
  ResourceTable<CPath> paths;
  ResourceTable<CScript> scripts;
  ResourceTable<CFont> fonts;
  ResourceTable<CTimeLine> timelines;
  ResourceTable<CObject> objects;
  ResourceTable<CRoom> rooms;
  std::vector<CDataFile> included_files;
  GameInformation game_information;
  std::vector<std::string> library_init_code;
  std::vector<int32_t> room_order;

  // The names of a kind's slots (empty for an empty slot).
  const std::vector<std::string>& Names(ResourceKind kind) const;
  // Whether a kind's slot holds a resource.
  bool Exists(ResourceKind kind, int32_t index) const;
  int32_t Count(ResourceKind kind) const { return int32_t(Names(kind).size()); }
};

// Section readers: each frees what its kind held, checks the section version and the
// records' versions and returns false on a wrong one. Data that is cut short or damaged
// throws StreamError.
bool ReadExtensionSection(CStream& body, GameResources& res);
bool ReadTriggerSection(CStream& body, GameResources& res);
bool ReadConstantSection(CStream& body, GameResources& res);
bool ReadSoundSection(CStream& body, GameResources& res);
bool ReadSpriteSection(CStream& body, GameResources& res);
bool ReadBackgroundSection(CStream& body, GameResources& res);
bool ReadPathSection(CStream& body, GameResources& res);
bool ReadScriptSection(CStream& body, GameResources& res);
bool ReadFontSection(CStream& body, GameResources& res);
bool ReadTimeLineSection(CStream& body, GameResources& res);
bool ReadObjectSection(CStream& body, GameResources& res);
bool ReadRoomSection(CStream& body, GameResources& res);
bool ReadIncludedFileSection(CStream& body, GameResources& res);
bool ReadGameInformationSection(CStream& body, GameResources& res);
bool ReadLibraryInitSection(CStream& body, GameResources& res);
bool ReadRoomOrderSection(CStream& body, GameResources& res);

// Writes every section in file order.
void WriteResourceSections(CStream& body, const GameResources& res);
void WriteExtensionSection(CStream& body, const GameResources& res);
void WriteTriggerSection(CStream& body, const GameResources& res);
void WriteConstantSection(CStream& body, const GameResources& res);
void WriteRecordSection(CStream& body, const GameResources& res, ResourceKind kind);
void WriteIncludedFileSection(CStream& body, const GameResources& res);
void WriteRoomOrderSection(CStream& body, const GameResources& res);

// The limit below which an object's event numbers must lie: key codes, and object and
// trigger indices of this game.
int32_t EventNumberLimit(const GameResources& res, int32_t object_count);

}  // namespace bk
