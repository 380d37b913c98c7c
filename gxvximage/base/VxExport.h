// What the module shows to whoever loads it. Kept apart from every class so that any layer can
// mark an entry point without reaching up to the plug-in's export list.
#pragma once

#define GXV_EXPORT __attribute__((visibility("default")))
