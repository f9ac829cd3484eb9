// The resource kinds of a project: each kind a list in project.json whose entries are null
// (an empty slot, keeping later indices), the path of the resource's JSON file, or the
// resource inline. Images are PNG files, code is text in .bks files or inline, sounds are
// their original files. A field that names a resource takes its index or its name. Paths
// are relative to the project folder; a text field is a string or {"file": path}.
//
// Fields of each kind (every one but "name" may be left out):
//   sounds       kind, file_type, file_name, data (the sound file), effects, volume, pan, preload
//   sprites      origin_x, origin_y, images [PNG or null], separate_masks, tolerance,
//                masks [{image: PNG, bbox: [left, top, right, bottom]}] (default: from alpha)
//   backgrounds  image
//   paths        kind, closed, precision, points [[x, y] or [x, y, speed]]
//   scripts      code
//   fonts        font_name, size, bold, italic, first, last, and either glyphs (256 entries
//                [x, y, width, height, shift, offset]) with sheet (PNG, opacity in alpha) or
//                neither, when the sheet is rendered from the system font
//   timelines    moments [{step, actions}]
//   objects      sprite, solid, visible, depth, persistent, parent, mask,
//                events [{type, number, actions}] (a collision number may be an object name)
//   rooms        caption, width, height, speed, persistent, background_color,
//                draw_background_color, creation_code, views_enabled,
//                backgrounds [up to 8 {visible, foreground, background, x, y,
//                tile_horizontally, tile_vertically, horizontal_speed, vertical_speed, stretch}],
//                views [up to 8 {visible, view_x, view_y, view_width, view_height, port_x,
//                port_y, port_width, port_height, horizontal_border, vertical_border,
//                horizontal_speed, vertical_speed, object}],
//                instances [{x, y, object, id, creation_code}], tiles [{x, y, background, left,
//                top, width, height, depth, id}] (ids left out are numbered after the others)
//   actions      library_id, action_id, kind, use_relative, is_question, use_applies_to,
//                execution_type, function_name, code, argument_count, argument_kinds,
//                applies_to, relative, arguments, not; or {execute_code: text} for a code action
#pragma once

#include "resources/Project_Json.h"
#include "resources/Resource_Tables.h"

namespace bk::project {

void ReadResourceLists(const Fields& top, const ProjectFiles& files, GameResources& res);
void WriteResourceLists(json& root, const ProjectFiles& files, const GameResources& res);

}  // namespace bk::project
