// The module's dialog layouts, registered with the dialog framework while the module is loaded
// (as Windows finds dialog resources in the module). Each layout is registered under its dialog
// class's IDD, so that the ID is written in one place.
#pragma once

namespace vxdlg {

// Registers every layout; safe to call more than once (later calls change nothing).
void registerDialogTemplates();

}  // namespace vxdlg
