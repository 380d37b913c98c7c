// The check every settings dialog's caller makes before it takes print settings: settings a
// package could not be interlaced or loaded with are refused with the reason, in a stop box,
// so that the caller can show its dialog again.
#pragma once

class AVXProductionParams;

// True when params can be used; otherwise "These settings cannot be used: <reason>." is shown.
bool acceptUsableSettings(const AVXProductionParams& params);
