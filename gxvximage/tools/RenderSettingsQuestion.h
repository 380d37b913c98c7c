// "Render Settings" asked of the user before a composite view is flattened: by the composite
// view's page and by the export of a composite view.
#pragma once

class AVXRenderSettings;

// Shows "Render Settings" with the values of settings. On OK takes what the user entered and
// returns true; settings the library could not print with are explained and asked again. On
// Cancel nothing changes and the result is false.
bool askRenderSettings(AVXRenderSettings& settings);
