#include "resources/Resource_Tables.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "support/Support_Inflate.h"

namespace bk {

const char* ResourceKindName(ResourceKind kind) {
  static constexpr const char* kNames[] = {"sounds", "sprites",   "backgrounds", "paths", "scripts",
                                           "fonts",  "timelines", "objects",     "rooms"};
  return kNames[size_t(kind)];
}

const std::vector<std::string>& GameResources::Names(ResourceKind kind) const {
  switch (kind) {
    case ResourceKind::kSound:
      return sounds.names;
    case ResourceKind::kSprite:
      return sprites.names;
    case ResourceKind::kBackground:
      return backgrounds.names;
    case ResourceKind::kPath:
      return paths.names;
    case ResourceKind::kScript:
      return scripts.names;
    case ResourceKind::kFont:
      return fonts.names;
    case ResourceKind::kTimeLine:
      return timelines.names;
    case ResourceKind::kObject:
      return objects.names;
    default:
      return rooms.names;
  }
}

bool GameResources::Exists(ResourceKind kind, int32_t index) const {
  switch (kind) {
    case ResourceKind::kSound:
      return sounds.Exists(index);
    case ResourceKind::kSprite:
      return sprites.Exists(index);
    case ResourceKind::kBackground:
      return backgrounds.Exists(index);
    case ResourceKind::kPath:
      return paths.Exists(index);
    case ResourceKind::kScript:
      return scripts.Exists(index);
    case ResourceKind::kFont:
      return fonts.Exists(index);
    case ResourceKind::kTimeLine:
      return timelines.Exists(index);
    case ResourceKind::kObject:
      return objects.Exists(index);
    default:
      return rooms.Exists(index);
  }
}

namespace {

// Inflates the next compressed stream of body into s, reusing the memory s holds.
void ReadCompressedStreamInto(CStream& body, CStream& s) {
  int32_t length = body.ReadInteger();
  if (length < 0 || size_t(length) > body.Remaining()) throw StreamError("Stream read error");
  std::span<const uint8_t> packed(body.Data() + body.Position(), size_t(length));
  body.Skip(size_t(length));
  InflateZlibInto(packed, s.Bytes());
  s.Seek(0);
}

// The common section form: version, count, then per slot one compressed stream holding
// the exists flag and, when set, the name and the record.
//
// A section of bulk data (sounds, sprites, backgrounds) with at least kSpreadBytes of
// compressed records may be read by several threads at once, each record into its own slot;
// its reader must then touch nothing but its own stream and record. The outcome is the same
// as reading in order: slots are filled in file order up to the first record that fails, and
// that record's failure (false or the exception it threw) is the section's.
constexpr size_t kSpreadBytes = size_t(1) << 20;
// Past the first records, a section whose records average less than this is read in order:
// small records gain nothing from threads, and the bookkeeping per slot would outgrow them.
constexpr size_t kSpreadAverage = 1024;
constexpr size_t kSpreadFirstRecords = 64;

// Returns nothing, with body where it was, for a section too small to be worth spreading.
template <class T, class ReadRecord>
std::optional<bool> ReadSlotsSpread(CStream& body, ResourceTable<T>& table, ReadRecord read,
                                    int32_t count, unsigned threads) {
  // Find every slot's compressed bytes first; a slot that cannot be found ends the list,
  // and its error is raised once every slot before it has been read.
  const size_t start = body.Position();
  std::vector<std::span<const uint8_t>> packed;
  size_t total = 0;
  bool small = false;
  std::exception_ptr cut_short;
  try {
    for (int32_t i = 0; i < count && !small; ++i) {
      int32_t length = body.ReadInteger();
      if (length < 0 || size_t(length) > body.Remaining()) throw StreamError("Stream read error");
      packed.emplace_back(body.Data() + body.Position(), size_t(length));
      total += size_t(length);
      body.Skip(size_t(length));
      small = packed.size() > kSpreadFirstRecords && total < packed.size() * kSpreadAverage;
    }
  } catch (...) {
    cut_short = std::current_exception();
  }
  if (small || total < kSpreadBytes || packed.size() < 2) {
    body.Seek(start);
    return std::nullopt;
  }

  struct Slot {
    bool exists = false;
    bool read = false;
    std::string name;
    std::unique_ptr<T> record;
    std::exception_ptr error;
  };
  std::vector<Slot> slots(packed.size());
  std::atomic<size_t> next{0};
  std::atomic<size_t> first_failed{packed.size()};  // slots after it need not be read
  auto work = [&] {
    CStream s;  // one inflate buffer per thread, reused for its slots
    for (size_t i = next++; i < packed.size(); i = next++) {
      if (i > first_failed.load()) break;
      Slot& slot = slots[i];
      try {
        InflateZlibInto(packed[i], s.Bytes());
        s.Seek(0);
        slot.exists = s.ReadBoolean();
        if (!slot.exists) continue;
        slot.name = s.ReadString();
        slot.record = std::make_unique<T>();
        slot.read = read(s, *slot.record);
      } catch (...) {
        slot.error = std::current_exception();
      }
      if (slot.error || !slot.read) {
        size_t seen = first_failed.load();
        while (i < seen && !first_failed.compare_exchange_weak(seen, i)) {
        }
      }
    }
  };
  std::vector<std::jthread> helpers;
  try {
    for (unsigned t = 1; t < threads && t < packed.size(); ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {  // no more threads to be had: fewer helpers
  }
  work();
  helpers.clear();  // joins

  for (size_t i = 0; i < slots.size(); ++i) {
    Slot& slot = slots[i];
    if (slot.error) std::rethrow_exception(slot.error);
    if (!slot.exists) continue;
    if (!slot.read) return false;
    table.items[i].reset(std::move(slot.record));
    table.names[i] = std::move(slot.name);
  }
  if (cut_short) std::rethrow_exception(cut_short);
  return true;
}

template <class T, class ReadRecord>
bool ReadSlotSection(CStream& body, ResourceTable<T>& table, ReadRecord read, bool spread = false) {
  table.Clear();
  if (body.ReadInteger() != kSectionVersion) return false;
  int32_t count = body.ReadCount(4);
  table.Resize(size_t(count));
  if (spread) {
    unsigned threads = std::min(std::thread::hardware_concurrency(), 8u);
    if (threads > 1)
      if (std::optional<bool> done = ReadSlotsSpread(body, table, read, count, threads))
        return *done;
  }
  // Every slot inflates into the same buffer: records copy out what they keep, and a
  // buffer that stays in cache saves a fresh allocation and its page faults per slot.
  CStream s;
  for (int32_t i = 0; i < count; ++i) {
    ReadCompressedStreamInto(body, s);
    if (!s.ReadBoolean()) continue;
    std::string name = s.ReadString();
    auto record = std::make_unique<T>();
    if (!read(s, *record)) return false;
    table.items[size_t(i)].reset(std::move(record));
    table.names[size_t(i)] = std::move(name);
  }
  return true;
}

template <class T, class WriteRecord>
void WriteSlotSection(CStream& body, const ResourceTable<T>& table, WriteRecord write) {
  body.WriteInteger(kSectionVersion);
  body.WriteInteger(table.Count());
  for (int32_t i = 0; i < table.Count(); ++i) {
    CStream s;
    const T* record = table.Get(i);
    s.WriteBoolean(record != nullptr);
    if (record) {
      s.WriteString(table.names[size_t(i)]);
      write(s, *record);
    }
    body.WriteCompressedStream(s);
  }
}

template <class T>
bool ReadPlain(CStream& body, ResourceTable<T>& table, bool spread = false) {
  return ReadSlotSection(
      body, table, [](CStream& s, T& r) { return r.Read(s); }, spread);
}

template <class T>
void WritePlain(CStream& body, const ResourceTable<T>& table) {
  WriteSlotSection(body, table, [](CStream& s, const T& r) { r.Write(s); });
}

}  // namespace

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
    if (!slot.emplace().Read(s)) return false;
  }
  return true;
}

void WriteTriggerSection(CStream& body, const GameResources& res) {
  body.WriteInteger(kSectionVersion);
  body.WriteInteger(int32_t(res.triggers.size()));
  for (const std::optional<CTrigger>& slot : res.triggers) {
    CStream s;
    s.WriteBoolean(slot.has_value());
    if (slot) slot->Write(s);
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

bool ReadSoundSection(CStream& body, GameResources& res) {
  return ReadPlain(body, res.sounds, true);
}
bool ReadSpriteSection(CStream& body, GameResources& res) {
  return ReadPlain(body, res.sprites, true);
}
bool ReadBackgroundSection(CStream& body, GameResources& res) {
  return ReadPlain(body, res.backgrounds, true);
}
bool ReadPathSection(CStream& body, GameResources& res) {
  return ReadPlain(body, res.paths);
}
bool ReadScriptSection(CStream& body, GameResources& res) {
  return ReadPlain(body, res.scripts);
}
bool ReadFontSection(CStream& body, GameResources& res) {
  return ReadPlain(body, res.fonts);
}
bool ReadTimeLineSection(CStream& body, GameResources& res) {
  return ReadPlain(body, res.timelines);
}

int32_t EventNumberLimit(const GameResources& res, int32_t object_count) {
  return std::max({kMinEventNumberLimit, object_count, int32_t(res.triggers.size())});
}

bool ReadObjectSection(CStream& body, GameResources& res) {
  // The count is read ahead to bound the event numbers (collision events name objects).
  size_t start = body.Position();
  int32_t limit = kMinEventNumberLimit;
  if (body.ReadInteger() == kSectionVersion) limit = EventNumberLimit(res, body.ReadCount(4));
  body.Seek(start);
  return ReadSlotSection(body, res.objects,
                         [limit](CStream& s, CObject& o) { return o.Read(s, limit); });
}

bool ReadRoomSection(CStream& body, GameResources& res) {
  return ReadSlotSection(body, res.rooms, [&res](CStream& s, CRoom& r) {
    return r.Read(s, res.backgrounds, res.objects);
  });
}

void WriteRecordSection(CStream& body, const GameResources& res, ResourceKind kind) {
  switch (kind) {
    case ResourceKind::kSound:
      WritePlain(body, res.sounds);
      break;
    case ResourceKind::kSprite:
      WritePlain(body, res.sprites);
      break;
    case ResourceKind::kBackground:
      WritePlain(body, res.backgrounds);
      break;
    case ResourceKind::kPath:
      WritePlain(body, res.paths);
      break;
    case ResourceKind::kScript:
      WritePlain(body, res.scripts);
      break;
    case ResourceKind::kFont:
      WritePlain(body, res.fonts);
      break;
    case ResourceKind::kTimeLine:
      WritePlain(body, res.timelines);
      break;
    case ResourceKind::kObject:
      WritePlain(body, res.objects);
      break;
    default:
      WritePlain(body, res.rooms);
      break;
  }
}

bool ReadIncludedFileSection(CStream& body, GameResources& res) {
  res.included_files.clear();
  if (body.ReadInteger() != kSectionVersion) return false;
  int32_t count = body.ReadCount(4);
  res.included_files.resize(size_t(count));
  for (CDataFile& f : res.included_files) {
    CStream s = body.ReadCompressedStream();
    if (!f.Read(s)) return false;
  }
  return true;
}

void WriteIncludedFileSection(CStream& body, const GameResources& res) {
  body.WriteInteger(kSectionVersion);
  body.WriteInteger(int32_t(res.included_files.size()));
  for (const CDataFile& f : res.included_files) {
    CStream s;
    f.Write(s);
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

void WriteResourceSections(CStream& body, const GameResources& res) {
  WriteExtensionSection(body, res);
  WriteTriggerSection(body, res);
  WriteConstantSection(body, res);
  for (ResourceKind kind : {ResourceKind::kSound, ResourceKind::kSprite, ResourceKind::kBackground,
                            ResourceKind::kPath, ResourceKind::kScript, ResourceKind::kFont,
                            ResourceKind::kTimeLine, ResourceKind::kObject, ResourceKind::kRoom})
    WriteRecordSection(body, res, kind);
  WriteIncludedFileSection(body, res);
  WriteGameInformation(body, res.game_information);
  WriteLibraryInitCode(body, res.library_init_code);
  WriteRoomOrderSection(body, res);
}

}  // namespace bk
