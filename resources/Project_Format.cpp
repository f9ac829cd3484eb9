/*
 * Converts a game between its in-memory form and a project folder: project.json holds the plain
 * fields, and side files hold binary or long content such as the helper, settings bitmaps,
 * extension data, included files, game information text and library initialisation code.
 * ReadProject and WriteProject wrap the JSON routines and turn a ProjectError into false plus its
 * text. The settings tables of member pointers drive the JSON reader, the writer and DescribeGame
 * alike. ReadScrambleCounts pulls the padding counts out of a built game file, and DescribeGame
 * produces a text listing of a whole game.
 */
#include "resources/Project_Format.h"

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/Platform_Files.h"
#include "resources/Project_Records.h"

namespace bk {
namespace fs = std::filesystem;
using namespace project;

namespace {

// Pairs a JSON key with a member pointer so a single loop over a table can read, write or list
// each setting.
struct BoolField {
  const char* name;
  bool GameSettings::*member;
};
struct IntField {
  const char* name;
  int32_t GameSettings::*member;
};
// An entry added here appears in the JSON reader, the writer and DescribeGame without further
// code.
constexpr BoolField kBoolSettings[] = {
    {"fullscreen", &GameSettings::Fullscreen},
    {"interpolate", &GameSettings::Interpolate},
    {"no_border", &GameSettings::NoBorder},
    {"show_cursor", &GameSettings::ShowCursor},
    {"sizeable", &GameSettings::Sizeable},
    {"stay_on_top", &GameSettings::StayOnTop},
    {"change_resolution", &GameSettings::ChangeResolution},
    {"no_buttons", &GameSettings::NoButtons},
    {"vsync", &GameSettings::VSync},
    {"no_screen_saver", &GameSettings::NoScreenSaver},
    {"key_f4", &GameSettings::KeyF4},
    {"key_f1", &GameSettings::KeyF1},
    {"key_esc", &GameSettings::KeyEsc},
    {"key_f5_f6", &GameSettings::KeyF5F6},
    {"key_f9", &GameSettings::KeyF9},
    {"close_as_esc", &GameSettings::CloseAsEsc},
    {"freeze_on_focus_loss", &GameSettings::FreezeOnFocusLoss},
    {"show_progress_bar", &GameSettings::ShowProgressBar},
    {"load_transparent", &GameSettings::LoadTransparent},
    {"scale_progress_bar", &GameSettings::ScaleProgressBar},
    {"display_errors", &GameSettings::DisplayErrors},
    {"write_errors", &GameSettings::WriteErrors},
    {"abort_on_errors", &GameSettings::AbortOnErrors},
    {"uninitialized_as_zero", &GameSettings::UninitializedAsZero},
};
constexpr IntField kIntSettings[] = {
    {"scaling", &GameSettings::Scaling},        {"window_color", &GameSettings::WindowColor},
    {"color_depth", &GameSettings::ColorDepth}, {"resolution", &GameSettings::Resolution},
    {"frequency", &GameSettings::Frequency},    {"priority", &GameSettings::Priority},
    {"load_alpha", &GameSettings::LoadAlpha},
};
struct ImageField {
  const char* name;
  std::optional<TBitmap32> GameSettings::*member;
};
// Images are kept out of SettingsToJson: WriteProjectJson stores them as .bmp side files and
// SettingsFromJson reads them back by the same keys.
constexpr ImageField kImageSettings[] = {
    {"bar_back_image", &GameSettings::BarBackImage},
    {"bar_front_image", &GameSettings::BarFrontImage},
    {"load_back_image", &GameSettings::LoadBackImage},
};

// Wraps the bytes in a stream so StreamToHex can format them; used for the game guid in both the
// project and the listing.
std::string Hex(std::span<const uint8_t> bytes) {
  return StreamToHex(CStream(bytes.data(), bytes.size()));
}

json SettingsToJson(const GameSettings& s) {
  json j = json::object();
  for (const BoolField& f : kBoolSettings) j[f.name] = s.*f.member;
  for (const IntField& f : kIntSettings) j[f.name] = s.*f.member;
  return j;
}

void SettingsFromJson(const Fields& f, GameSettings& s, const ProjectFiles& files) {
  // Each Get falls back to the member's current value, so keys missing from the JSON keep the
  // GameSettings defaults.
  for (const BoolField& b : kBoolSettings) s.*b.member = f.Get<bool>(b.name, s.*b.member);
  for (const IntField& i : kIntSettings) s.*i.member = f.Get<int32_t>(i.name, s.*i.member);
  for (const ImageField& image : kImageSettings) {
    // An absent key leaves the image optional as it was, which is empty on a freshly reset
    // GameFile.
    if (!f.Has(image.name)) continue;
    std::string file = f.Need<std::string>(image.name);
    std::vector<uint8_t> bytes = files.Read(file, f.Where(image.name));
    std::optional<TBitmap32> bitmap = DecodeBitmapFile(bytes);
    // An empty result from DecodeBitmapFile is reported with the file name and the key that named
    // it.
    if (!bitmap)
      throw ProjectError{file + ": not a Windows bitmap file (named by " + f.Where(image.name) +
                         ")"};
    s.*image.member = std::move(bitmap);
  }
}

json ExtensionToJson(const CExtensionPackage& p, size_t index, const ProjectFiles& files) {
  json j = {{"name", p.name}, {"folder_name", p.folder_name}, {"data_seed", p.data_seed}};
  json file_list = json::array();
  for (size_t i = 0; i < p.files.size(); ++i) {
    const CExtensionFile& f = p.files[i];
    json jf = {{"file_name", f.file_name},
               {"kind", f.kind},
               {"init_function", f.init_function},
               {"final_function", f.final_function}};
    if (f.kind != kExtensionNoData) {
      std::string path = "extensions/" + std::to_string(index) + "/" + std::to_string(i) + ".data";
      files.Write(path, f.content);
      jf["content"] = path;
    }
    json functions = json::array();
    for (const CExtensionFunction& fn : f.functions)
      functions.push_back({{"name", fn.name},
                           {"external_name", fn.external_name},
                           {"calling_convention", fn.calling_convention},
                           {"second_integer", fn.second_integer},
                           {"argument_count", fn.argument_count},
                           {"argument_types", fn.argument_types},
                           {"result_type", fn.result_type}});
    jf["functions"] = functions;
    json constants = json::array();
    for (const CExtensionConstant& c : f.constants)
      constants.push_back({{"name", c.name}, {"value", c.value}});
    jf["constants"] = constants;
    file_list.push_back(jf);
  }
  j["files"] = file_list;
  return j;
}

CExtensionPackage ExtensionFromJson(const Fields& f, const ProjectFiles& files) {
  CExtensionPackage p;
  p.name = f.Need<std::string>("name");
  // The folder name falls back to the package name, and the data seed falls back to 12345.
  p.folder_name = f.Get<std::string>("folder_name", p.name);
  p.data_seed = f.Get<int32_t>("data_seed", 12345);
  // Unlike functions and constants, files is read without a Has check.
  const json& list = f.At("files");
  for (size_t i = 0; i < list.size(); ++i) {
    Fields ff(list[i], f.Where("files[" + std::to_string(i) + "]"));
    CExtensionFile file;
    file.file_name = ff.Need<std::string>("file_name");
    file.kind = ff.Get<int32_t>("kind", kExtensionOther);
    file.init_function = ff.Get<std::string>("init_function", "");
    file.final_function = ff.Get<std::string>("final_function", "");
    // Content is read only for kinds that carry data and only when it is named; otherwise it stays
    // empty.
    if (file.kind != kExtensionNoData && ff.Has("content"))
      file.content = files.Read(ff.Need<std::string>("content"), ff.Where("content"));
    if (ff.Has("functions")) {
      const json& fns = ff.At("functions");
      for (size_t k = 0; k < fns.size(); ++k) {
        Fields fn(fns[k], ff.Where("functions[" + std::to_string(k) + "]"));
        CExtensionFunction e;
        e.name = fn.Need<std::string>("name");
        e.external_name = fn.Get<std::string>("external_name", e.name);
        e.calling_convention = fn.Get<int32_t>("calling_convention", 0);
        e.second_integer = fn.Get<int32_t>("second_integer", 0);
        e.argument_count = fn.Get<int32_t>("argument_count", 0);
        if (fn.Has("argument_types")) {
          std::vector<int32_t> types = fn.Need<std::vector<int32_t>>("argument_types");
          // The list must have exactly 17 entries before it is copied into argument_types; any
          // other length is rejected rather than partly copied.
          if (types.size() != 17)
            throw ProjectError{fn.Where("argument_types") + ": needs 17 entries"};
          std::copy(types.begin(), types.end(), e.argument_types.begin());
        }
        e.result_type = fn.Get<int32_t>("result_type", 2);
        file.functions.push_back(std::move(e));
      }
    }
    if (ff.Has("constants")) {
      const json& cs = ff.At("constants");
      for (size_t k = 0; k < cs.size(); ++k) {
        Fields c(cs[k], ff.Where("constants[" + std::to_string(k) + "]"));
        file.constants.push_back({c.Need<std::string>("name"), c.Need<std::string>("value")});
      }
    }
    // Must follow the content read, since script code is taken from the content decoded as text; a
    // script file without content gets empty text.
    if (file.kind == kExtensionScript) AssignScriptFileCode(file, ToText(file.content));
    p.files.push_back(std::move(file));
  }
  return p;
}

void ReadProjectJson(const fs::path& dir, GameFile& game, ProjectBuild& build) {
  ProjectFiles files(dir);
  std::vector<uint8_t> text = files.Read("project.json", "the project");
  json root;
  try {
    // JSON syntax errors become ProjectError so ReadProject can report them as text.
    root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    throw ProjectError{"project.json: " + std::string(e.what())};
  }
  Fields top(root, "project.json");
  // Reset only after the parse succeeds, so a syntax error leaves the caller's game untouched;
  // every key missing below keeps the GameFile default.
  game = GameFile();
  game.debug_flag = top.Get<bool>("debug", false);
  game.game_id = top.Get<int32_t>("game_id", 0);
  if (top.Has("game_guid")) {
    std::string hex = top.Need<std::string>("game_guid");
    // Thirty-two hex digits give the 16 bytes copied into game_guid.
    if (hex.size() != 32)
      throw ProjectError{top.Where("game_guid") + ": needs 32 hexadecimal digits"};
    CStream guid;
    HexToStream(guid, hex);
    std::memcpy(game.game_guid.data(), guid.Data(), 16);
  }
  game.helper_name = top.Get<std::string>("helper_name", game.helper_name);
  if (top.Has("helper_file"))
    game.helper_file = files.Read(top.Need<std::string>("helper_file"), top.Where("helper_file"));
  game.body_padding = top.Get<std::vector<int32_t>>("body_padding", {});
  game.body_flag = top.Get<bool>("body_flag", false);
  if (top.Has("scramble")) {
    Fields sc(top.At("scramble"), top.Where("scramble"));
    // The build record is not reset, so a missing padding key keeps the caller's current count;
    // negative counts are rejected after both are read.
    build.scramble.leading_padding =
        sc.Get<int32_t>("leading_padding", build.scramble.leading_padding);
    build.scramble.trailing_padding =
        sc.Get<int32_t>("trailing_padding", build.scramble.trailing_padding);
    if (build.scramble.leading_padding < 0 || build.scramble.trailing_padding < 0)
      throw ProjectError{top.Where("scramble") + ": padding counts must not be negative"};
  }
  if (top.Has("settings"))
    SettingsFromJson(Fields(top.At("settings"), top.Where("settings")), game.settings, files);

  GameResources& res = game.resources;
  if (top.Has("extensions")) {
    const json& list = top.At("extensions");
    for (size_t i = 0; i < list.size(); ++i)
      res.extensions.push_back(ExtensionFromJson(
          Fields(list[i], top.Where("extensions[" + std::to_string(i) + "]")), files));
  }
  if (top.Has("triggers")) {
    const json& list = top.At("triggers");
    for (size_t i = 0; i < list.size(); ++i) {
      // A null entry keeps an empty slot, so the triggers after it keep their indices.
      if (list[i].is_null()) {
        res.triggers.emplace_back();
        continue;
      }
      Fields t(list[i], top.Where("triggers[" + std::to_string(i) + "]"));
      // emplace_back adds an empty optional and emplace constructs the trigger inside it,
      // returning a reference for filling in.
      CTrigger& trigger = res.triggers.emplace_back().emplace();
      trigger.name = t.Need<std::string>("name");
      trigger.condition = t.Get<std::string>("condition", "");
      trigger.moment = t.Get<int32_t>("moment", 0);
      trigger.constant_name = t.Get<std::string>("constant_name", "");
    }
  }
  if (top.Has("constants")) {
    const json& list = top.At("constants");
    for (size_t i = 0; i < list.size(); ++i) {
      Fields c(list[i], top.Where("constants[" + std::to_string(i) + "]"));
      res.constant_names.push_back(c.Need<std::string>("name"));
      // Names and values are pushed together so the two lists stay the same length, which the
      // writer and DescribeGame rely on when indexing values by name position.
      res.constant_values.push_back(c.Need<std::string>("value"));
    }
  }
  ReadResourceLists(top, files, res);
  if (top.Has("included_files")) {
    const json& list = top.At("included_files");
    for (size_t i = 0; i < list.size(); ++i) {
      Fields f(list[i], top.Where("included_files[" + std::to_string(i) + "]"));
      CDataFile d;
      d.file_name = f.Need<std::string>("file_name");
      d.second_name = f.Get<std::string>("second_name", d.file_name);
      d.export_kind = f.Get<int32_t>("export_kind", 0);
      d.export_folder = f.Get<std::string>("export_folder", "");
      d.overwrite = f.Get<bool>("overwrite", false);
      d.free_after_export = f.Get<bool>("free_after_export", false);
      d.remove_at_end = f.Get<bool>("remove_at_end", false);
      // Both flags default from the presence of a data file: an entry with only file_name and data
      // gets data_present and data_stored true, and size defaults to the number of bytes read, or
      // 0 when no data is named.
      d.data_present = f.Get<bool>("data_present", f.Has("data"));
      d.data_stored = f.Get<bool>("data_stored", d.data_present);
      if (f.Has("data")) d.data = files.Read(f.Need<std::string>("data"), f.Where("data"));
      d.size = f.Get<int32_t>("size", int32_t(d.data.size()));
      res.included_files.push_back(std::move(d));
    }
  }
  if (top.Has("game_information")) {
    Fields g(top.At("game_information"), top.Where("game_information"));
    GameInformation& info = res.game_information;
    info.background_color = g.Get<int32_t>("background_color", info.background_color);
    info.in_game_window = g.Get<bool>("in_game_window", info.in_game_window);
    info.caption = g.Get<std::string>("caption", info.caption);
    info.left = g.Get<int32_t>("left", info.left);
    info.top = g.Get<int32_t>("top", info.top);
    info.width = g.Get<int32_t>("width", info.width);
    info.height = g.Get<int32_t>("height", info.height);
    info.show_border = g.Get<bool>("show_border", info.show_border);
    info.sizeable = g.Get<bool>("sizeable", info.sizeable);
    info.stay_on_top = g.Get<bool>("stay_on_top", info.stay_on_top);
    info.pause_game = g.Get<bool>("pause_game", info.pause_game);
    if (g.Has("text")) info.text = ToText(files.Read(g.Need<std::string>("text"), g.Where("text")));
  }
  if (top.Has("library_init_code")) {
    const json& list = top.At("library_init_code");
    for (size_t i = 0; i < list.size(); ++i) {
      std::string where = top.Where("library_init_code[" + std::to_string(i) + "]");
      // Each entry must be a string naming a code file; the code is appended in list order.
      if (!list[i].is_string()) throw ProjectError{where + ": must name a code file"};
      res.library_init_code.push_back(ToText(files.Read(list[i].get<std::string>(), where)));
    }
  }
  res.room_order = top.Get<std::vector<int32_t>>("room_order", {});
  // A missing key gives an empty list, so room_order is required and must hold at least one room.
  if (res.room_order.empty())
    throw ProjectError{top.Where("room_order") + ": must name at least one room"};
}

void WriteProjectJson(const fs::path& dir, const GameFile& game, const ProjectBuild& build) {
  ProjectFiles files(dir);
  json root;
  root["debug"] = game.debug_flag;
  root["game_id"] = game.game_id;
  // Written as hex so the reader can parse it back, where it requires exactly 32 digits.
  root["game_guid"] = Hex(game.game_guid);
  root["helper_name"] = game.helper_name;
  // The helper is always written as helper.bin, even when it is empty.
  files.Write("helper.bin", game.helper_file);
  root["helper_file"] = "helper.bin";
  root["body_padding"] = game.body_padding;
  root["body_flag"] = game.body_flag;
  root["scramble"] = {{"leading_padding", build.scramble.leading_padding},
                      {"trailing_padding", build.scramble.trailing_padding}};
  json settings = SettingsToJson(game.settings);
  // Only present bitmaps are written, to settings/<key>.bmp, and the same key then holds that path
  // for SettingsFromJson to find.
  for (const ImageField& image : kImageSettings) {
    const std::optional<TBitmap32>& bitmap = game.settings.*image.member;
    if (!bitmap) continue;
    std::string path = std::string("settings/") + image.name + ".bmp";
    files.Write(path, EncodeBitmapFile(*bitmap));
    settings[image.name] = path;
  }
  root["settings"] = settings;

  const GameResources& res = game.resources;
  json extensions = json::array();
  for (size_t i = 0; i < res.extensions.size(); ++i)
    extensions.push_back(ExtensionToJson(res.extensions[i], i, files));
  root["extensions"] = extensions;
  json triggers = json::array();
  for (const std::optional<CTrigger>& t : res.triggers)
    triggers.push_back(t ? json{{"name", t->name},
                                {"condition", t->condition},
                                {"moment", t->moment},
                                {"constant_name", t->constant_name}}
                         : json());
  root["triggers"] = triggers;
  json constants = json::array();
  for (size_t i = 0; i < res.constant_names.size(); ++i)
    constants.push_back({{"name", res.constant_names[i]}, {"value", res.constant_values[i]}});
  root["constants"] = constants;
  WriteResourceLists(root, files, res);
  json included = json::array();
  for (size_t i = 0; i < res.included_files.size(); ++i) {
    const CDataFile& d = res.included_files[i];
    json jd = {{"file_name", d.file_name},
               {"second_name", d.second_name},
               {"data_present", d.data_present},
               {"size", d.size},
               {"data_stored", d.data_stored},
               {"export_kind", d.export_kind},
               {"export_folder", d.export_folder},
               {"overwrite", d.overwrite},
               {"free_after_export", d.free_after_export},
               {"remove_at_end", d.remove_at_end}};
    // Data goes to a side file only when it is both present and stored; otherwise just the flags
    // and the size are kept, and a read back leaves data empty while size keeps the stored value.
    if (d.data_present && d.data_stored) {
      std::string path = "included/" + std::to_string(i) + ".data";
      files.Write(path, d.data);
      jd["data"] = path;
    }
    included.push_back(jd);
  }
  root["included_files"] = included;
  const GameInformation& info = res.game_information;
  // The game information text is always written to the same file, even when it is empty.
  files.Write("game_information.rtf", info.text);
  root["game_information"] = {{"background_color", info.background_color},
                              {"in_game_window", info.in_game_window},
                              {"caption", info.caption},
                              {"left", info.left},
                              {"top", info.top},
                              {"width", info.width},
                              {"height", info.height},
                              {"show_border", info.show_border},
                              {"sizeable", info.sizeable},
                              {"stay_on_top", info.stay_on_top},
                              {"pause_game", info.pause_game},
                              {"text", "game_information.rtf"}};
  json init = json::array();
  for (size_t i = 0; i < res.library_init_code.size(); ++i) {
    // Files are numbered by position, and the reader appends them in array order, so the library
    // order survives a round trip.
    std::string path = "library_init/" + std::to_string(i) + ".bks";
    files.Write(path, res.library_init_code[i]);
    init.push_back(path);
  }
  root["library_init_code"] = init;
  root["room_order"] = res.room_order;
  // project.json is written after every side file it names.
  files.Write("project.json", root.dump(2) + "\n");
}

}  // namespace

// On failure, game may hold a partly read project, since ReadProjectJson fills it directly; error
// is set only on failure.
bool ReadProject(const fs::path& dir, GameFile& game, ProjectBuild& build, std::string& error) {
  try {
    ReadProjectJson(dir, game, build);
    return true;
  } catch (const ProjectError& e) {
    error = e.text;
  }
  return false;
}

bool WriteProject(const fs::path& dir, const GameFile& game, const ProjectBuild& build,
                  std::string& error) {
  try {
    WriteProjectJson(dir, game, build);
    return true;
  } catch (const ProjectError& e) {
    error = e.text;
  }
  return false;
}

bool ReadScrambleCounts(std::span<const uint8_t> file, ScrambleOptions& scramble) {
  try {
    CStream s(file.data(), file.size());
    // The stream walks the built file from the located start, passing over the first four bytes,
    // the version and a boolean, then requiring the settings version.
    std::optional<size_t> start = LocateGameFile(file);
    if (!start) return false;
    s.Seek(*start + 4);
    s.ReadInteger();  // version
    s.ReadBoolean();
    if (s.ReadInteger() != kSettingsVersion) return false;
    // The counted blocks and the string are passed over by their stored lengths; the two padding
    // counts follow them, and a short file throws StreamError, which is turned into false.
    s.Skip(size_t(s.ReadCount()));
    s.ReadString();
    s.Skip(size_t(s.ReadCount()));
    scramble.leading_padding = s.ReadInteger();
    scramble.trailing_padding = s.ReadInteger();
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

namespace {

// A few words on what one resource holds, for the listing.
std::string ResourceSummary(const GameResources& res, ResourceKind kind, int32_t i) {
  std::ostringstream out;
  out << " (";
  switch (kind) {
    case ResourceKind::kSound: {
      const CSound& s = *res.sounds.Get(i);
      out << "kind " << s.kind << ", " << s.file_name << ", "
          << (s.data ? std::to_string(s.data->size()) + " bytes" : std::string("no data"));
      break;
    }
    case ResourceKind::kSprite: {
      const CSprite& s = *res.sprites.Get(i);
      out << s.Width() << "x" << s.Height() << ", " << s.ImageCount() << " images, origin "
          << s.origin_x << "," << s.origin_y << ", "
          << (s.separate_masks ? "separate masks" : "one mask");
      break;
    }
    case ResourceKind::kBackground: {
      const CBackground& b = *res.backgrounds.Get(i);
      out << b.image.width << "x" << b.image.height;
      break;
    }
    case ResourceKind::kPath:
      out << res.paths.Get(i)->PointCount() << " points";
      break;
    case ResourceKind::kScript:
      out << res.scripts.Get(i)->source.size() << " characters";
      break;
    case ResourceKind::kFont: {
      const CFont& f = *res.fonts.Get(i);
      out << f.font_name << " " << f.size << (f.bold ? " bold" : "") << (f.italic ? " italic" : "")
          << ", " << f.first << ".." << f.last << ", sheet " << f.sheet_width << "x"
          << f.sheet_height;
      break;
    }
    case ResourceKind::kTimeLine:
      out << res.timelines.Get(i)->MomentCount() << " moments";
      break;
    case ResourceKind::kObject: {
      const CObject& o = *res.objects.Get(i);
      size_t events = 0, actions = 0;
      for (const std::vector<CEvent>& list : o.events)
        for (const CEvent& e : list)
          if (e.ActionCount() > 0) ++events, actions += size_t(e.ActionCount());
      out << "sprite " << o.sprite << ", parent " << o.parent << ", " << events << " events, "
          << actions << " actions" << (o.persistent ? ", persistent" : "");
      break;
    }
    // Every kind not listed above is treated as a room.
    default: {
      const CRoom& r = *res.rooms.Get(i);
      out << r.width << "x" << r.height << " at speed " << r.speed << ", " << r.instances.size()
          << " instances, " << r.tiles.size() << " tiles" << (r.views_enabled ? ", views" : "");
      break;
    }
  }
  out << ")";
  return out.str();
}

}  // namespace

// Lists the game header, every setting from the shared tables, and then the extensions, triggers,
// constants, resources, included files, game information and room order as readable text.
std::string DescribeGame(const GameFile& game) {
  std::ostringstream out;
  out << "game file version " << kGameVersion << "\n";
  out << "debug mode: " << (game.debug_flag ? "yes" : "no") << "\n";
  out << "game id: " << game.game_id << "\n";
  out << "game guid: " << Hex(game.game_guid) << "\n";
  out << "graphics helper: " << game.helper_name << " (" << game.helper_file.size() << " bytes)\n";
  out << "settings:\n";
  for (const BoolField& f : kBoolSettings)
    out << "  " << f.name << ": " << (game.settings.*f.member ? "true" : "false") << "\n";
  for (const IntField& f : kIntSettings)
    out << "  " << f.name << ": " << game.settings.*f.member << "\n";
  for (const ImageField& f : kImageSettings) {
    const std::optional<TBitmap32>& b = game.settings.*f.member;
    out << "  " << f.name << ": ";
    if (b)
      out << b->width << "x" << b->height << "\n";
    else
      out << "none\n";
  }
  const GameResources& res = game.resources;
  out << "extension packages: " << res.extensions.size() << "\n";
  for (const CExtensionPackage& p : res.extensions)
    out << "  " << p.name << " (" << p.files.size() << " files)\n";
  out << "triggers: " << res.triggers.size() << "\n";
  for (size_t i = 0; i < res.triggers.size(); ++i)
    if (res.triggers[i]) out << "  " << i << " " << res.triggers[i]->name << "\n";
  out << "constants: " << res.constant_names.size() << "\n";
  for (size_t i = 0; i < res.constant_names.size(); ++i)
    out << "  " << res.constant_names[i] << " = " << res.constant_values[i] << "\n";
  // The count printed for each kind is the length of its name list, which includes gaps; only
  // entries that exist are listed with a summary.
  for (size_t k = 0; k < size_t(ResourceKind::kCount); ++k) {
    ResourceKind kind = ResourceKind(k);
    const std::vector<std::string>& names = res.Names(kind);
    out << ResourceKindName(kind) << ": " << names.size() << "\n";
    for (size_t i = 0; i < names.size(); ++i)
      if (res.Exists(kind, int32_t(i)))
        out << "  " << i << " " << names[i] << ResourceSummary(res, kind, int32_t(i)) << "\n";
  }
  out << "included files: " << res.included_files.size() << "\n";
  for (const CDataFile& f : res.included_files) out << "  " << f.file_name << "\n";
  out << "game information: " << res.game_information.text.size() << " bytes of text\n";
  out << "library initialisation code: " << res.library_init_code.size() << "\n";
  out << "room order:";
  for (int32_t room : res.room_order) out << " " << room;
  out << "\n";
  return out.str();
}

}  // namespace bk
