// The resource kinds of a project: each kind a list in project.json whose entries are null
// (an empty slot, keeping later indices), the path of the resource's JSON file, or the
// resource inline. Images are PNG files, code is text in .bks files or inline, sounds are
// their original files. A field that names a resource takes its index or its name.
#pragma once

#include "resources/Project_Json.h"
#include "resources/Resource_Tables.h"

namespace bk::project {

void ReadResourceLists(const Fields& top, const ProjectFiles& files, GameResources& res);
void WriteResourceLists(json& root, const ProjectFiles& files, const GameResources& res);

}  // namespace bk::project
