// The host's own object, tool and import filter classes, registered by name so that documents
// and tool settings holding them can be read back and pictures can be placed. Safe to call any
// number of times.
#pragma once

void registerHostClasses();
