// The host's own object and tool classes, registered by name so that documents and tool
// settings holding them can be read back. Safe to call any number of times.
#pragma once

void registerHostClasses();
