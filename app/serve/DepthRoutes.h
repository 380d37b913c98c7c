// DepthRoutes: the views a picture and its depth map would give, at a preview's size, for the
// page's depth panel to wiggle before the package is made. The picture and the map are read
// once on the module's worker and brought down to the preview's size; the views are rendered
// from those few pixels while the designer tries depths. A picture or map that cannot be used,
// or depths that cannot be placed, are answered with the reason.
#pragma once

namespace httplib {
class Server;
}
class ModuleWorker;
class Workspace;

namespace DepthRoutes {

void add(httplib::Server& server, ModuleWorker& worker, const Workspace& workspace);

}  // namespace DepthRoutes
