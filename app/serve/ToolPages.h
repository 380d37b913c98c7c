// ToolPages: the pages the module's edit tools show beside the document (the 3D image page and
// the composite view page), described for the page's renderer and played through their own
// user* calls, so a disabled button stays unusable in the browser too.
#pragma once

#include "status/Status.h"

#include <nlohmann/json.hpp>

#include <string>

class ATool;

namespace ToolPages {

// Starts the page of a tool that has just become current.
void open(ATool& tool);
// The tool's page as the renderer draws it, or null when the tool has none.
nlohmann::json describe(ATool& tool);
// One user action on the page: {"do": "click"|"select"|"check"|"slider"|"row-select"|
// "row-check"|"row-edit"|"render", ...}. The reason when the page refuses it.
gxv::Status act(ATool& tool, const nlohmann::json& request);

}  // namespace ToolPages
