// StudioRoutes: the requests of the studio, the page on which a designer sees and arranges the
// document: the page picture, drawn on the module's worker. What the hand does there (pick,
// move) travels as ordinary actions.
#pragma once

#include <functional>

namespace httplib {
class Server;
}
class ModuleWorker;
class ServeActions;
namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace StudioRoutes {

void add(httplib::Server& server, ModuleWorker& worker, ServeActions& actions);

// The lens preview's loupe (`/api/lens?object=N&loupe=x,y,w,h`, print pixels): that part of the
// print pixel for pixel, and where it looked (slid inside the print) in the X-Loupe header.
// stop, asked between rows, drops it when the user's own work comes first.
void loupe(const httplib::Request& request, httplib::Response& response, ModuleWorker& worker,
           ServeActions& actions, std::function<bool()> stop);

}  // namespace StudioRoutes
