// StudioRoutes: the requests of the studio, the page on which a designer sees and arranges the
// document: the page picture, drawn on the module's worker. What the hand does there (pick,
// move) travels as ordinary actions.
#pragma once

namespace httplib {
class Server;
}
class ModuleWorker;
class ServeActions;

namespace StudioRoutes {

void add(httplib::Server& server, ModuleWorker& worker, ServeActions& actions);

}  // namespace StudioRoutes
