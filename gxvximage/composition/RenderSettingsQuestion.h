// "Render Settings" asked of the user before a composite view is flattened: by the composite
// view's page, by the export of a composite view and by the flatten that other modules call
// with a package path.
#pragma once

class AVXRenderSettings;

// Shows "Render Settings" with the values of settings. On OK takes what the user entered and
// returns true; settings the library could not print with are explained and asked again. On
// Cancel nothing changes and the result is false.
bool askRenderSettings(AVXRenderSettings& settings);
