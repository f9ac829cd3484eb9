/*
 * Converts between the resource lists of project.json and GameResources. Reader works in two
 * passes that must run in order. Collect loads each entry, either inline or from its own JSON
 * file, and fills every table with names or empty slots. Convert then builds the records; because
 * all names are already known, Ref resolves references by name whatever the order of the entries.
 * Writer does the reverse: each resource becomes a JSON file, plus PNG, .bks or sound files, under
 * a folder named by its kind. The list of those paths is stored in the root object.
 */
#include "resources/Project_Records.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/Platform_Image.h"

namespace bk::project {
namespace {

// Collect reads the kinds in this order. ResourceKindName gives each kind's key in the top object,
// and Writer also uses it as the kind's folder name.
constexpr ResourceKind kKinds[] = {
    ResourceKind::kSound,    ResourceKind::kSprite, ResourceKind::kBackground,
    ResourceKind::kPath,     ResourceKind::kScript, ResourceKind::kFont,
    ResourceKind::kTimeLine, ResourceKind::kObject, ResourceKind::kRoom};

// Index(3) gives "[3]", which is appended to field paths such as "images[3]" so that errors point
// at one element.
std::string Index(size_t i) {
  return "[" + std::to_string(i) + "]";
}

// ---- reading -------------------------------------------------------------------------

class Reader {
 public:
  Reader(const ProjectFiles& files, GameResources& res) : files_(files), res_(res) {}

  // A text field: a string, or {"file": path} naming a text file.
  std::string Text(const Fields& f, const char* name, const std::string& fallback = "") const {
    // If the field is absent or null, the fallback is returned. A string is the text itself.
    // Anything else must be an object whose required "file" member names a file, and that file's
    // contents are the text. For example, {"file": "scripts/a.bks"} reads a.bks.
    if (!f.Has(name)) return fallback;
    const json& v = f.At(name);
    if (v.is_string()) return v.get<std::string>();
    Fields file(v, f.Where(name));
    return ToText(files_.Read(file.Need<std::string>("file"), file.Where("file")));
  }
  // Follows the same rule as Text, but for a bare array element with no fallback. Action arguments
  // are read this way.
  std::string TextValue(const json& v, const std::string& where) const {
    if (v.is_string()) return v.get<std::string>();
    Fields file(v, where);
    return ToText(files_.Read(file.Need<std::string>("file"), file.Where("file")));
  }

  // A resource reference: an index, or the name of a resource of that kind.
  int32_t Ref(const Fields& f, const char* name, ResourceKind kind, int32_t fallback = -1) const {
    // When the field is absent or null, the fallback is used: -1 by default. An integer is taken
    // as given.
    if (!f.Has(name)) return fallback;
    const json& v = f.At(name);
    if (v.is_string()) {
      const std::vector<std::string>& names = res_.Names(kind);
      std::string wanted = v.get<std::string>();
      // Compares only against slots that exist, and the first match wins. If two resources share a
      // name, the lower index is chosen.
      for (size_t i = 0; i < names.size(); ++i)
        if (res_.Exists(kind, int32_t(i)) && names[i] == wanted) return int32_t(i);
      throw ProjectError{f.Where(name) + ": no " + ResourceKindName(kind) + " entry is named '" +
                         wanted + "'"};
    }
    return f.Need<int32_t>(name);
  }

  TBitmap32 Image(const json& v, const std::string& where) const {
    // A null entry stands for an image with no pixels, which is how Writer::Image writes one.
    if (v.is_null()) return TBitmap32();
    if (!v.is_string()) throw ProjectError{where + ": must name a PNG file"};
    std::string path = v.get<std::string>();
    std::vector<uint8_t> bytes = files_.Read(path, where);
    TBitmap32 image;
    // decode_png fills in the width, height and pixels; a false return is reported against the
    // file and the field that named it.
    if (!decode_png(bytes, image.width, image.height, image.pixels))
      throw ProjectError{path + ": not a readable image (named by " + where + ")"};
    return image;
  }

  // Without "masks", the masks are computed from the images using "tolerance". With "masks", the
  // count must be 0 when there are no images, one per image when separate_masks is set, and 1
  // otherwise. For example, 3 images need 3 masks when separate_masks is true and 1 when it is
  // false.
  CSprite Sprite(const Fields& f) const {
    CSprite s;
    s.origin_x = f.Get<int32_t>("origin_x", 0);
    s.origin_y = f.Get<int32_t>("origin_y", 0);
    s.separate_masks = f.Get<bool>("separate_masks", false);
    const json& images = f.List("images");
    for (size_t i = 0; i < images.size(); ++i)
      s.images.push_back(Image(images[i], f.Where("images" + Index(i))));
    if (!f.Has("masks")) {
      s.ComputeMasks(f.Get<int32_t>("tolerance", 0));
      return s;
    }
    const json& masks = f.List("masks");
    size_t wanted = s.images.empty() ? 0 : s.separate_masks ? s.images.size() : 1;
    if (masks.size() != wanted)
      throw ProjectError{f.Where("masks") + ": needs " + std::to_string(wanted) + " entries"};
    for (size_t i = 0; i < masks.size(); ++i) {
      Fields m(masks[i], f.Where("masks" + Index(i)));
      // Writer::Sprite paints each set mask pixel 0xFFFFFFFF, which is full alpha. The mask is
      // rebuilt here from the picture's alpha.
      TBitmap32 picture = Image(m.At("image"), m.Where("image"));
      TMask mask = MaskFromAlpha(picture, 127);
      std::vector<int32_t> box = m.Need<std::vector<int32_t>>("bbox");
      if (box.size() != 4) throw ProjectError{m.Where("bbox") + ": needs left, top, right, bottom"};
      // The box is taken from the file rather than from the pixels, so a box written by
      // Writer::Sprite comes back unchanged.
      mask.bbox = {box[0], box[1], box[2], box[3]};
      s.masks.push_back(std::move(mask));
    }
    // This runs only after every mask is in place.
    s.ComputeBoundingBox();
    return s;
  }

  CBackground Background(const Fields& f) const {
    CBackground b;
    if (f.Has("image")) b.image = Image(f.At("image"), f.Where("image"));
    return b;
  }

  CSound Sound(const Fields& f) const {
    CSound s;
    s.kind = f.Get<int32_t>("kind", kSoundNormal);
    s.file_type = f.Get<std::string>("file_type", "");
    s.file_name = f.Get<std::string>("file_name", "");
    // If file_name or file_type is empty, it is derived from the data path. For example,
    // "sounds/boom.wav" gives "boom.wav" and ".wav".
    if (f.Has("data")) {
      std::string path = f.Need<std::string>("data");
      s.data = files_.Read(path, f.Where("data"));
      if (s.file_name.empty()) s.file_name = std::filesystem::path(path).filename().string();
      if (s.file_type.empty()) s.file_type = std::filesystem::path(path).extension().string();
    }
    s.effects = f.Get<int32_t>("effects", 0);
    s.volume = f.Get<double>("volume", 1);
    s.pan = f.Get<double>("pan", 0);
    s.preload = f.Get<bool>("preload", true);
    return s;
  }

  CPath Path(const Fields& f) const {
    CPath p;
    p.kind = f.Get<int32_t>("kind", 0);
    p.closed = f.Get<bool>("closed", true);
    p.precision = f.Get<int32_t>("precision", 4);
    const json& points = f.List("points");
    // Each point must be two or three numbers, and speed defaults to 100. For example, [10, 20]
    // becomes x 10, y 20, speed 100. Writer::Path always writes all three.
    for (size_t i = 0; i < points.size(); ++i) {
      const json& v = points[i];
      if (!v.is_array() || (v.size() != 2 && v.size() != 3) ||
          !std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); }))
        throw ProjectError{f.Where("points" + Index(i)) + ": needs [x, y] or [x, y, speed]"};
      p.points.push_back(
          {v[0].get<double>(), v[1].get<double>(), v.size() == 3 ? v[2].get<double>() : 100});
    }
    return p;
  }

  CScript Script(const Fields& f) const {
    CScript s;
    s.source = Text(f, "code");
    return s;
  }

  CFont Font(const Fields& f) const {
    CFont font;
    font.font_name = f.Get<std::string>("font_name", "Arial");
    font.size = f.Get<int32_t>("size", 12);
    font.bold = f.Get<bool>("bold", false);
    font.italic = f.Get<bool>("italic", false);
    font.first = f.Get<int32_t>("first", 32);
    font.last = f.Get<int32_t>("last", 127);
    // The range check uses the defaults when a field is absent: first 32 and last 127 pass. first
    // 200 with last 100 fails, and so does last 300.
    if (font.first < 0 || font.last > 255 || font.first > font.last)
      throw ProjectError{f.Where("first") +
                         ": first and last must satisfy 0 <= first <= last <= 255"};
    const json& glyphs = f.List("glyphs");
    // The glyph list is either absent or empty, or it has one six-number entry for each of the 256
    // character codes, stored at that code's index.
    if (!glyphs.empty() && glyphs.size() != 256)
      throw ProjectError{f.Where("glyphs") + ": needs 256 entries, one per character code"};
    for (size_t c = 0; c < glyphs.size(); ++c) {
      std::vector<int32_t> g;
      try {
        // A conversion failure is swallowed. g then stays empty, so the size check below reports
        // it with the element's field path.
        g = glyphs[c].get<std::vector<int32_t>>();
      } catch (const json::exception&) {
      }
      if (g.size() != 6)
        throw ProjectError{f.Where("glyphs" + Index(c)) +
                           ": needs x, y, width, height, shift, offset"};
      font.glyphs[c] = {g[0], g[1], g[2], g[3], g[4], g[5]};
    }
    if (f.Has("sheet")) {
      TBitmap32 sheet = Image(f.At("sheet"), f.Where("sheet"));
      font.sheet_width = sheet.width;
      font.sheet_height = sheet.height;
      font.sheet.resize(sheet.pixels.size());
      for (size_t i = 0; i < sheet.pixels.size(); ++i)
        font.sheet[i] = uint8_t(sheet.pixels[i] >> 24);
    } else if (glyphs.empty()) {
      // No sheet given: render it from the system font.
      if (!font.RenderFromSystemFont())
        throw ProjectError{f.Where("font_name") + ": no system font '" + font.font_name +
                           "' can be rendered"};
    }  // glyphs without a sheet: the sheet is empty
    return font;
  }

  CAction Action(const Fields& f) const {
    CAction a;
    // With the shorthand, only applies_to is read alongside the code. Every other action field is
    // ignored, and the rest keep what CodeAction set.
    if (f.Has("execute_code")) {  // shorthand for a code action
      a = CAction::CodeAction(Text(f, "execute_code"));
      a.applies_to = f.Get<int32_t>("applies_to", -1);
      return a;
    }
    a.library_id = f.Get<int32_t>("library_id", 0);
    a.action_id = f.Get<int32_t>("action_id", 0);
    a.kind = f.Get<int32_t>("kind", 0);
    a.use_relative = f.Get<bool>("use_relative", false);
    a.is_question = f.Get<bool>("is_question", false);
    a.use_applies_to = f.Get<bool>("use_applies_to", false);
    a.execution_type = f.Get<int32_t>("execution_type", 0);
    a.function_name = f.Get<std::string>("function_name", "");
    a.code = Text(f, "code");
    const json& kinds = f.List("argument_kinds");
    const json& values = f.List("arguments");
    if (kinds.size() > 8 || values.size() > 8)
      throw ProjectError{f.Where("arguments") + ": at most 8 arguments"};
    // argument_count defaults to the length of "arguments". For example, three listed arguments
    // give 3. It may differ from the list length but must stay within 0 to 8.
    a.argument_count = f.Get<int32_t>("argument_count", int32_t(values.size()));
    if (a.argument_count < 0 || a.argument_count > 8)
      throw ProjectError{f.Where("argument_count") + ": must be 0 to 8"};
    // stored_kinds and stored_arguments are set only when the key is present, and then they equal
    // the list length. Writer::Action writes exactly that many entries back.
    if (f.Has("argument_kinds")) {
      a.stored_kinds = int32_t(kinds.size());
      for (size_t i = 0; i < kinds.size(); ++i) {
        if (!kinds[i].is_number_integer())
          throw ProjectError{f.Where("argument_kinds" + Index(i)) + ": has the wrong type"};
        a.argument_kinds[i] = kinds[i].get<int32_t>();
      }
    }
    if (f.Has("arguments")) {
      a.stored_arguments = int32_t(values.size());
      for (size_t i = 0; i < values.size(); ++i)
        a.arguments[i] = TextValue(values[i], f.Where("arguments" + Index(i)));
    }
    a.applies_to = f.Get<int32_t>("applies_to", -1);
    a.relative = f.Get<bool>("relative", false);
    a.not_flag = f.Get<bool>("not", false);
    return a;
  }

  // Reads the actions of one event in list order. Callers pass the object of a moment or an event,
  // whose other members are ignored here.
  CEvent Event(const Fields& f) const {
    CEvent e;
    const json& list = f.List("actions");
    for (size_t i = 0; i < list.size(); ++i)
      e.actions.push_back(Action(Fields(list[i], f.Where("actions" + Index(i)))));
    return e;
  }

  CTimeLine TimeLine(const Fields& f) const {
    CTimeLine t;
    const json& list = f.List("moments");
    for (size_t i = 0; i < list.size(); ++i) {
      Fields m(list[i], f.Where("moments" + Index(i)));
      // step is required; the moment's actions sit in the same object and are read by Event.
      t.moments.push_back({m.Need<int32_t>("step"), Event(m)});
    }
    return t;
  }

  CObject Object(const Fields& f) const {
    CObject o;
    o.sprite = Ref(f, "sprite", ResourceKind::kSprite);
    o.solid = f.Get<bool>("solid", false);
    o.visible = f.Get<bool>("visible", true);
    o.depth = f.Get<int32_t>("depth", 0);
    o.persistent = f.Get<bool>("persistent", false);
    o.parent = Ref(f, "parent", ResourceKind::kObject);
    o.mask = Ref(f, "mask", ResourceKind::kSprite);
    const json& list = f.List("events");
    for (size_t i = 0; i < list.size(); ++i) {
      Fields e(list[i], f.Where("events" + Index(i)));
      int32_t type = e.Need<int32_t>("type");
      // A collision event may name the other object.
      int32_t number = e.Has("number") && e.At("number").is_string()
                           ? Ref(e, "number", ResourceKind::kObject)
                           : e.Get<int32_t>("number", 0);
      // Collision and trigger events allow numbers up to a limit that EventNumberLimit derives
      // from the object count Collect filled in. Other types use kMinEventNumberLimit. A number at
      // or above the limit, or one GetEvent refuses, is an error.
      int32_t limit = type == kCollisionEventType || type == kTriggerEventType
                          ? EventNumberLimit(res_, res_.Count(ResourceKind::kObject))
                          : kMinEventNumberLimit;
      CEvent* event = number < limit ? o.GetEvent(type, number) : nullptr;
      if (!event) throw ProjectError{e.Where("type") + ": no event of this type and number"};
      *event = Event(e);
    }
    return o;
  }

  CRoom Room(const Fields& f) const {
    CRoom r;
    r.caption = f.Get<std::string>("caption", "");
    r.width = f.Get<int32_t>("width", 640);
    r.height = f.Get<int32_t>("height", 480);
    r.speed = f.Get<int32_t>("speed", 30);
    r.persistent = f.Get<bool>("persistent", false);
    r.background_color = f.Get<int32_t>("background_color", 0xC0C0C0);
    r.draw_background_color = f.Get<bool>("draw_background_color", true);
    r.creation_code = Text(f, "creation_code");
    const json& layers = f.List("backgrounds");
    // At most kRoomLayers layers are read. They fill slots from the first, and any later slots
    // keep CRoom's defaults.
    if (layers.size() > size_t(kRoomLayers))
      throw ProjectError{f.Where("backgrounds") + ": at most 8 layers"};
    for (size_t i = 0; i < layers.size(); ++i) {
      Fields l(layers[i], f.Where("backgrounds" + Index(i)));
      CBack& b = r.backgrounds[i];
      b.visible = l.Get<bool>("visible", true);
      b.foreground = l.Get<bool>("foreground", false);
      b.background = Ref(l, "background", ResourceKind::kBackground);
      b.x = l.Get<int32_t>("x", 0);
      b.y = l.Get<int32_t>("y", 0);
      b.tile_horizontally = l.Get<bool>("tile_horizontally", true);
      b.tile_vertically = l.Get<bool>("tile_vertically", true);
      b.horizontal_speed = l.Get<int32_t>("horizontal_speed", 0);
      b.vertical_speed = l.Get<int32_t>("vertical_speed", 0);
      b.stretch = l.Get<bool>("stretch", false);
    }
    r.views_enabled = f.Get<bool>("views_enabled", false);
    const json& views = f.List("views");
    if (views.size() > size_t(kRoomViews))
      throw ProjectError{f.Where("views") + ": at most 8 views"};
    for (size_t i = 0; i < views.size(); ++i) {
      Fields v(views[i], f.Where("views" + Index(i)));
      CView& w = r.views[i];
      w.visible = v.Get<bool>("visible", true);
      w.view_x = v.Get<int32_t>("view_x", 0);
      w.view_y = v.Get<int32_t>("view_y", 0);
      w.view_width = v.Get<int32_t>("view_width", 640);
      w.view_height = v.Get<int32_t>("view_height", 480);
      w.port_x = v.Get<int32_t>("port_x", 0);
      w.port_y = v.Get<int32_t>("port_y", 0);
      // The port size defaults to the view size read just above. For example, view_width 320 with
      // no port_width gives port_width 320.
      w.port_width = v.Get<int32_t>("port_width", w.view_width);
      w.port_height = v.Get<int32_t>("port_height", w.view_height);
      w.horizontal_border = v.Get<int32_t>("horizontal_border", 32);
      w.vertical_border = v.Get<int32_t>("vertical_border", 32);
      w.horizontal_speed = v.Get<int32_t>("horizontal_speed", -1);
      w.vertical_speed = v.Get<int32_t>("vertical_speed", -1);
      w.object = Ref(v, "object", ResourceKind::kObject);
    }
    const json& instances = f.List("instances");
    for (size_t i = 0; i < instances.size(); ++i) {
      Fields in(instances[i], f.Where("instances" + Index(i)));
      RRoomInstance inst;
      inst.x = in.Get<int32_t>("x", 0);
      inst.y = in.Get<int32_t>("y", 0);
      inst.object = Ref(in, "object", ResourceKind::kObject);
      inst.id = in.Get<int32_t>("id", 0);  // 0: numbered after the others
      inst.creation_code = Text(in, "creation_code");
      r.instances.push_back(std::move(inst));
    }
    const json& tiles = f.List("tiles");
    for (size_t i = 0; i < tiles.size(); ++i) {
      Fields t(tiles[i], f.Where("tiles" + Index(i)));
      RTile tile;
      tile.x = t.Get<int32_t>("x", 0);
      tile.y = t.Get<int32_t>("y", 0);
      tile.background = Ref(t, "background", ResourceKind::kBackground);
      tile.left = t.Get<int32_t>("left", 0);
      tile.top = t.Get<int32_t>("top", 0);
      // A tile must state its width and height; every other tile field has a default.
      tile.width = t.Need<int32_t>("width");
      tile.height = t.Need<int32_t>("height");
      tile.depth = t.Get<int32_t>("depth", 1000000);
      tile.id = t.Get<int32_t>("id", 0);
      r.tiles.push_back(tile);
    }
    return r;
  }

  // Loads each entry's JSON (a file or inline) and records the names first, so that
  // references by name work in any order.
  void Collect(const Fields& top) {
    for (ResourceKind kind : kKinds) {
      const char* name = ResourceKindName(kind);
      std::vector<Entry>& entries = entries_[size_t(kind)];
      const json& list = top.List(name);
      for (size_t i = 0; i < list.size(); ++i) {
        // Errors for an inline entry name its place in project.json, such as "sounds[0]". Errors
        // for an entry kept in its own file name that file's path.
        std::string where = top.Where(std::string(name) + Index(i));
        Entry e;
        if (list[i].is_string()) {
          std::string path = list[i].get<std::string>();
          std::vector<uint8_t> text = files_.Read(path, where);
          try {
            e.value = json::parse(text.begin(), text.end());
          } catch (const json::parse_error& err) {
            throw ProjectError{path + ": " + err.what()};
          }
          e.where = path;
        } else if (!list[i].is_null()) {
          e.value = list[i];
          e.where = where;
        }
        // Every non-empty entry needs a "name", since Ref finds resources by it.
        if (!e.value.is_null()) e.name = Fields(e.value, e.where).Need<std::string>("name");
        entries.push_back(std::move(e));
      }
      // Each kind's table is filled as soon as that kind is collected. Convert only starts after
      // all nine kinds are done, so every name is known before it runs.
      Names(kind, entries);
    }
  }

  void Convert() {
    ConvertKind(ResourceKind::kSound, res_.sounds, &Reader::Sound);
    ConvertKind(ResourceKind::kSprite, res_.sprites, &Reader::Sprite);
    ConvertKind(ResourceKind::kBackground, res_.backgrounds, &Reader::Background);
    ConvertKind(ResourceKind::kPath, res_.paths, &Reader::Path);
    ConvertKind(ResourceKind::kScript, res_.scripts, &Reader::Script);
    ConvertKind(ResourceKind::kFont, res_.fonts, &Reader::Font);
    ConvertKind(ResourceKind::kTimeLine, res_.timelines, &Reader::TimeLine);
    ConvertKind(ResourceKind::kObject, res_.objects, &Reader::Object);
    ConvertKind(ResourceKind::kRoom, res_.rooms, &Reader::Room);
    // Ids are numbered only after every room exists, because the search for the highest given id
    // spans all rooms.
    NumberPlacements();
    for (int32_t i = 0; i < res_.rooms.Count(); ++i) {
      CRoom* room = res_.rooms.Get(i);
      if (!room) continue;
      // ApplyStretch and BuildObjectTables read the background and object tables. Those are
      // converted above, before this loop.
      for (CBack& layer : room->backgrounds) room->ApplyStretch(layer, res_.backgrounds);
      room->BuildObjectTables(res_.objects);
    }
  }

 private:
  // where is the field path or file path used in errors for this entry.
  struct Entry {
    json value;  // null for an empty slot
    std::string where;
    std::string name;
  };

  // Placeholder slots that carry the names until the records are converted.
  template <class T>
  static void Fill(ResourceTable<T>& table, const std::vector<Entry>& entries) {
    // After Clear, there is one slot per entry in list order, so a resource's index equals its
    // position in the list. ConvertKind later replaces the record at the same index.
    table.Clear();
    for (const Entry& e : entries) {
      if (e.value.is_null())
        table.AddEmpty();
      else
        table.Add(e.name);
    }
  }
  void Names(ResourceKind kind, const std::vector<Entry>& entries) {
    switch (kind) {
      case ResourceKind::kSound:
        Fill(res_.sounds, entries);
        break;
      case ResourceKind::kSprite:
        Fill(res_.sprites, entries);
        break;
      case ResourceKind::kBackground:
        Fill(res_.backgrounds, entries);
        break;
      case ResourceKind::kPath:
        Fill(res_.paths, entries);
        break;
      case ResourceKind::kScript:
        Fill(res_.scripts, entries);
        break;
      case ResourceKind::kFont:
        Fill(res_.fonts, entries);
        break;
      case ResourceKind::kTimeLine:
        Fill(res_.timelines, entries);
        break;
      case ResourceKind::kObject:
        Fill(res_.objects, entries);
        break;
      default:
        Fill(res_.rooms, entries);
        break;
    }
  }

  // convert is a member-function pointer to one of the record readers above. Null entries are
  // skipped, so their slots stay empty.
  template <class T>
  void ConvertKind(ResourceKind kind, ResourceTable<T>& table,
                   T (Reader::*convert)(const Fields&) const) {
    const std::vector<Entry>& entries = entries_[size_t(kind)];
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].value.is_null()) continue;
      *table.items[i] = (this->*convert)(Fields(entries[i].value, entries[i].where));
    }
  }

  // Instances and tiles without an id get the ids after the highest given one.
  void NumberPlacements() {
    // Given ids 100003 and 100005, new instances get 100006, 100007 and so on. With no given id
    // above 100000, numbering starts at 100001. Tiles start above 10000000 in the same way. The
    // counters span all rooms, so no new id repeats one given in another room.
    int32_t next_instance = 100000, next_tile = 10000000;
    for (auto& item : res_.rooms.items) {
      if (!item) continue;
      for (const RRoomInstance& inst : item->instances)
        next_instance = std::max(next_instance, inst.id);
      for (const RTile& tile : item->tiles) next_tile = std::max(next_tile, tile.id);
    }
    for (auto& item : res_.rooms.items) {
      if (!item) continue;
      for (RRoomInstance& inst : item->instances)
        if (inst.id == 0) inst.id = ++next_instance;
      for (RTile& tile : item->tiles)
        if (tile.id == 0) tile.id = ++next_tile;
    }
  }

  const ProjectFiles& files_;
  GameResources& res_;
  std::array<std::vector<Entry>, size_t(ResourceKind::kCount)> entries_;
};

// ---- writing -------------------------------------------------------------------------

class Writer {
 public:
  Writer(const ProjectFiles& files, const GameResources& res) : files_(files), res_(res) {}

  std::string Png(const std::string& path, const TBitmap32& image) const {
    std::vector<uint8_t> png = encode_png(image.width, image.height, image.pixels.data());
    // An empty result from encode_png counts as failure.
    if (png.empty()) throw ProjectError{path + ": cannot be encoded"};
    files_.Write(path, png);
    return path;
  }

  // Text as a .bks file when it has any, otherwise inline.
  json Code(const std::string& path, const std::string& text) const {
    // Empty text is written as an empty string, which Reader::Text returns as is. Non-empty text
    // goes to its own file and is referred to by {"file": path}.
    if (text.empty()) return "";
    files_.Write(path, text);
    return json{{"file", path}};
  }

  json Image(const std::string& path, const TBitmap32& image) const {
    // An image with no pixels becomes null, and Reader::Image turns null back into an empty
    // bitmap.
    if (image.pixels.empty()) return nullptr;
    return Png(path, image);
  }

  json Sprite(const CSprite& s, const std::string& base) const {
    json j = {
        {"origin_x", s.origin_x}, {"origin_y", s.origin_y}, {"separate_masks", s.separate_masks}};
    json images = json::array();
    for (size_t i = 0; i < s.images.size(); ++i)
      images.push_back(Image(base + "_" + std::to_string(i) + ".png", s.images[i]));
    j["images"] = images;
    // Masks are written only when they are not what the images' alpha gives.
    CSprite computed;
    computed.images = s.images;
    computed.separate_masks = s.separate_masks;
    computed.ComputeMasks();
    // The stored masks are compared with masks computed from the same images. They are written,
    // each as a picture and a bbox, only when the two differ.
    if (computed.masks != s.masks) {
      json masks = json::array();
      for (size_t i = 0; i < s.masks.size(); ++i) {
        const TMask& m = s.masks[i];
        TBitmap32 picture(m.width, m.height);
        for (int32_t y = 0; y < m.height; ++y)
          for (int32_t x = 0; x < m.width; ++x)
            if (m.At(x, y)) picture.At(x, y) = 0xFFFFFFFF;
        masks.push_back({{"image", Image(base + "_mask" + std::to_string(i) + ".png", picture)},
                         {"bbox", {m.bbox.left, m.bbox.top, m.bbox.right, m.bbox.bottom}}});
      }
      j["masks"] = masks;
    }
    return j;
  }

  json Background(const CBackground& b, const std::string& base) const {
    return {{"image", Image(base + ".png", b.image)}};
  }

  json Sound(const CSound& s, const std::string& base) const {
    json j = {{"kind", s.kind},       {"file_type", s.file_type}, {"file_name", s.file_name},
              {"effects", s.effects}, {"volume", s.volume},       {"pan", s.pan},
              {"preload", s.preload}};
    if (s.data) {
      // For example, file_type ".wav" with base "sounds/boom" gives "sounds/boom.wav". file_name
      // and file_type are also written out, so Reader::Sound does not derive them from a ".bin"
      // path.
      std::string path = base + SafeExtension(s.file_type);
      files_.Write(path, *s.data);
      j["data"] = path;
    }
    return j;
  }

  json Path(const CPath& p, const std::string&) const {
    json points = json::array();
    for (const RPathPoint& pt : p.points) points.push_back({pt.x, pt.y, pt.speed});
    return {{"kind", p.kind}, {"closed", p.closed}, {"precision", p.precision}, {"points", points}};
  }

  json Script(const CScript& s, const std::string& base) const {
    return {{"code", Code(base + ".bks", s.source)}};
  }

  json Font(const CFont& f, const std::string& base) const {
    json glyphs = json::array();
    for (const RGlyph& g : f.glyphs)
      glyphs.push_back({g.x, g.y, g.width, g.height, g.shift, g.offset});
    json j = {{"font_name", f.font_name}, {"size", f.size}, {"bold", f.bold},  {"italic", f.italic},
              {"first", f.first},         {"last", f.last}, {"glyphs", glyphs}};
    // An empty sheet has no pixels, and Image writes it as null. The loop stops at the shorter of
    // the two buffers.
    TBitmap32 sheet(f.sheet_width, f.sheet_height);
    for (size_t i = 0; i < sheet.pixels.size() && i < f.sheet.size(); ++i)
      sheet.pixels[i] = uint32_t(f.sheet[i]) << 24 | 0xFFFFFF;
    j["sheet"] = Image(base + "_sheet.png", sheet);
    return j;
  }

  json Action(const CAction& a, const std::string& base) const {
    json kinds = json::array();
    for (int32_t i = 0; i < a.stored_kinds; ++i) kinds.push_back(a.argument_kinds[size_t(i)]);
    json values = json::array();
    for (int32_t i = 0; i < a.stored_arguments; ++i) {
      const std::string& v = a.arguments[size_t(i)];
      // The code of a code action reads best as a file of its own.
      if (a.kind == kActionCode && i == 0 && !v.empty())
        values.push_back(Code(base + ".bks", v));
      else
        values.push_back(v);
    }
    return {{"library_id", a.library_id},
            {"action_id", a.action_id},
            {"kind", a.kind},
            {"use_relative", a.use_relative},
            {"is_question", a.is_question},
            {"use_applies_to", a.use_applies_to},
            {"execution_type", a.execution_type},
            {"function_name", a.function_name},
            {"code", Code(base + "_code.bks", a.code)},
            {"argument_count", a.argument_count},
            {"argument_kinds", kinds},
            {"applies_to", a.applies_to},
            {"relative", a.relative},
            {"arguments", values},
            {"not", a.not_flag}};
  }

  json Actions(const CEvent& e, const std::string& base) const {
    json list = json::array();
    for (size_t i = 0; i < e.actions.size(); ++i)
      list.push_back(Action(e.actions[i], base + "_" + std::to_string(i)));
    return list;
  }

  json TimeLine(const CTimeLine& t, const std::string& base) const {
    json moments = json::array();
    for (size_t i = 0; i < t.moments.size(); ++i)
      moments.push_back(
          {{"step", t.moments[i].step},
           {"actions", Actions(t.moments[i].event, base + "_m" + std::to_string(i))}});
    return {{"moments", moments}};
  }

  json Object(const CObject& o, const std::string& base) const {
    json events = json::array();
    // Every type is walked. Each event's position n in its list is written as its number, and
    // Reader::Object passes that number back to GetEvent. Resource references are written as
    // indices.
    for (int32_t type = 0; type < kEventTypes; ++type) {
      const std::vector<CEvent>& list = o.events[size_t(type)];
      for (size_t n = 0; n < list.size(); ++n)
        events.push_back({{"type", type},
                          {"number", n},
                          {"actions", Actions(list[n], base + "_e" + std::to_string(type) + "_" +
                                                           std::to_string(n))}});
    }
    return {{"sprite", o.sprite},
            {"solid", o.solid},
            {"visible", o.visible},
            {"depth", o.depth},
            {"persistent", o.persistent},
            {"parent", o.parent},
            {"mask", o.mask},
            {"events", events}};
  }

  json Room(const CRoom& r, const std::string& base) const {
    json layers = json::array();
    // All layers and views are written, empty ones included, and Reader::Room accepts up to
    // kRoomLayers and kRoomViews of them.
    for (const CBack& b : r.backgrounds)
      layers.push_back({{"visible", b.visible},
                        {"foreground", b.foreground},
                        {"background", b.background},
                        {"x", StoredInt(b.x)},
                        {"y", StoredInt(b.y)},
                        {"tile_horizontally", b.tile_horizontally},
                        {"tile_vertically", b.tile_vertically},
                        {"horizontal_speed", StoredInt(b.horizontal_speed)},
                        {"vertical_speed", StoredInt(b.vertical_speed)},
                        {"stretch", b.stretch}});
    json views = json::array();
    for (const CView& v : r.views)
      views.push_back({{"visible", v.visible},
                       {"view_x", v.view_x},
                       {"view_y", v.view_y},
                       {"view_width", v.view_width},
                       {"view_height", v.view_height},
                       {"port_x", v.port_x},
                       {"port_y", v.port_y},
                       {"port_width", v.port_width},
                       {"port_height", v.port_height},
                       {"horizontal_border", v.horizontal_border},
                       {"vertical_border", v.vertical_border},
                       {"horizontal_speed", v.horizontal_speed},
                       {"vertical_speed", v.vertical_speed},
                       {"object", v.object}});
    json instances = json::array();
    for (size_t i = 0; i < r.instances.size(); ++i) {
      const RRoomInstance& in = r.instances[i];
      instances.push_back(
          {{"x", StoredInt(in.x)},
           {"y", StoredInt(in.y)},
           {"object", in.object},
           {"id", in.id},
           {"creation_code", Code(base + "_inst" + std::to_string(i) + ".bks", in.creation_code)}});
    }
    json tiles = json::array();
    for (const RTile& t : r.tiles)
      tiles.push_back({{"x", StoredInt(t.x)},
                       {"y", StoredInt(t.y)},
                       {"background", t.background},
                       {"left", t.left},
                       {"top", t.top},
                       {"width", t.width},
                       {"height", t.height},
                       {"depth", StoredInt(t.depth)},
                       {"id", t.id}});
    return {{"caption", r.caption},
            {"width", r.width},
            {"height", r.height},
            {"speed", r.speed},
            {"persistent", r.persistent},
            {"background_color", r.background_color},
            {"draw_background_color", r.draw_background_color},
            {"creation_code", Code(base + "_create.bks", r.creation_code)},
            {"backgrounds", layers},
            {"views_enabled", r.views_enabled},
            {"views", views},
            {"instances", instances},
            {"tiles", tiles}};
  }

  template <class T>
  void WriteKind(json& root, ResourceKind kind, const ResourceTable<T>& table,
                 json (Writer::*convert)(const T&, const std::string&) const) const {
    const char* folder = ResourceKindName(kind);
    std::set<std::string> used;
    json list = json::array();
    // An empty slot is written as null, so the positions, and with them every index reference,
    // survive the round trip.
    for (int32_t i = 0; i < table.Count(); ++i) {
      const T* record = table.Get(i);
      if (!record) {
        list.push_back(nullptr);
        continue;
      }
      std::string base = std::string(folder) + "/" + FileStem(table.names[size_t(i)], i, used);
      json j = (this->*convert)(*record, base);
      j["name"] = table.names[size_t(i)];
      // The name is added last, alongside the record's fields. The file is indented by 2 and ends
      // with a newline.
      files_.Write(base + ".json", j.dump(2) + "\n");
      list.push_back(base + ".json");
    }
    root[folder] = list;
  }

 private:
  // A file name from the resource name: letters, digits, '_' and '-' only, unique
  // without regard to case.
  static std::string FileStem(const std::string& name, int32_t index, std::set<std::string>& used) {
    // Any other character becomes '_'. The name "my sprite?" at index 4 gives "my_sprite_". If
    // that stem, compared without case, is already taken, it becomes "my_sprite__4". An empty name
    // at index 2 gives "_2". A stem over 64 characters is cut to 64 before the index is added.
    std::string stem;
    for (char c : name)
      stem += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
    auto key = [](std::string s) {
      for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    // Case is ignored so that two names differing only in case do not land on the same file on a
    // file system that ignores case.
    if (stem.empty() || stem.size() > 64 || used.count(key(stem)))
      stem = stem.substr(0, 64) + "_" + std::to_string(index);
    used.insert(key(stem));
    return stem;
  }
  static std::string SafeExtension(const std::string& type) {
    // Only "." followed by 1 to 8 letters or digits is kept. ".ogg" passes, while "" or "../x"
    // gives ".bin", so the type can add no separators to the path.
    if (type.size() < 2 || type.size() > 9 || type[0] != '.') return ".bin";
    for (size_t i = 1; i < type.size(); ++i)
      if (!std::isalnum(static_cast<unsigned char>(type[i]))) return ".bin";
    return type;
  }

  const ProjectFiles& files_;
  const GameResources& res_;
};

}  // namespace

void ReadResourceLists(const Fields& top, const ProjectFiles& files, GameResources& res) {
  // Collect must come before Convert, because Convert reads the entries and names that Collect
  // stored.
  Reader reader(files, res);
  reader.Collect(top);
  reader.Convert();
}

void WriteResourceLists(json& root, const ProjectFiles& files, const GameResources& res) {
  // The kinds are written in the same order Reader::Collect reads them; each WriteKind call sets
  // one key of root.
  Writer w(files, res);
  w.WriteKind(root, ResourceKind::kSound, res.sounds, &Writer::Sound);
  w.WriteKind(root, ResourceKind::kSprite, res.sprites, &Writer::Sprite);
  w.WriteKind(root, ResourceKind::kBackground, res.backgrounds, &Writer::Background);
  w.WriteKind(root, ResourceKind::kPath, res.paths, &Writer::Path);
  w.WriteKind(root, ResourceKind::kScript, res.scripts, &Writer::Script);
  w.WriteKind(root, ResourceKind::kFont, res.fonts, &Writer::Font);
  w.WriteKind(root, ResourceKind::kTimeLine, res.timelines, &Writer::TimeLine);
  w.WriteKind(root, ResourceKind::kObject, res.objects, &Writer::Object);
  w.WriteKind(root, ResourceKind::kRoom, res.rooms, &Writer::Room);
}

}  // namespace bk::project
