// DepthActions: views from one picture and its depth map, for the page: the settings a request
// carries, and the action that makes the package in the workspace, by the same code as
// `gxhost depth-views` (the module's "Create Views from Depth Map..." rendering, the print as
// its settings dialog proposes it), then places the new 3D image in the document, selected.
#pragma once

#include "status/Expected.h"
#include "tools/ADepthViewsCreateTool.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class HostSession;
class Workspace;

namespace DepthActions {

using json = nlohmann::json;

// The settings of a request: near, far (inches, in front of the print positive), views, black
// (black is near), smooth (pixels). Defaults for those not given; the reason for one that is
// not a usable value.
gxv::Expected<ADepthViewsCreateTool::Settings> settingsOf(const json& request);

// Runs the request when its action is "depth-views" ({picture, map, folder, name} and the
// settings); nothing when it is another action.
std::optional<gxv::Status> run(HostSession& session, const Workspace& workspace, const std::string& action,
                               const json& request, json& result);

}  // namespace DepthActions
