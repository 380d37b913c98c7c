// ADepthViewsCreateTool: "Create Views from Depth Map...": the two bitmaps selected in the
// active document, a picture first and its depth map second, become a new 3D image whose views
// are rendered from them (see vx_doz::DepthViewsRenderer), placed beside them and selected as
// one undo step. The picture and the map stay as they were. A one-shot tool: everything happens
// when it is started, and it ends itself on every path.
//
// The map is any grey bitmap of the picture's shape; it is brought to the picture's size and
// read a row at a time, as the picture is, so rendering holds rows, never whole views.
#pragma once

#include "base/VxClassIdentity.h"
#include "host/tools/ATool.h"

#include "doz/compose/DepthViewsRenderer.h"
#include "status/Expected.h"

#include <memory>
#include <string>

class ABitmap;
class AProgressReporter;
class AVXImage;

class ADepthViewsCreateTool : public ATool {
public:
    // What the tool offers each time, seeded into its settings dialog.
    struct Settings {
        double lensLpi = 15.0;
        double printerDpi = 600.0;
        int lensOrientation = 0;  // 0 vertical lenses, 1 horizontal
        int views = 12;
        // Inches of the print, as a composite view's members' depths: positive in front.
        double nearDepth = 0.5;
        double farDepth = -0.5;
        bool blackIsNear = false;
        int smoothPixels = 0;
    };

    static constexpr int kClassVersion = 60;
    static constexpr unsigned kCommandId = 52161;

    ADepthViewsCreateTool();
    ~ADepthViewsCreateTool() override;

    VX_CLASS_IDENTITY(0, 0)
    int getVersion() const override { return kClassVersion; }
    // True when the active view's selection holds exactly two bitmaps.
    int isValid() override;
    // Makes the 3D image. 1 when it was placed or the user cancelled the settings dialog, 0
    // when it failed (the user has been told, unless he cancelled a progress).
    int onToolStart() override;

    // Why map cannot be picture's depth map (not grey, a single pixel, another shape), or empty.
    // A map whose pixels are still in its file is checked for grey row by row as it is rendered.
    static std::string whyNotDepthMap(const ABitmap& picture, const ABitmap& map);
    struct PictureAndMap {
        std::unique_ptr<ABitmap> picture;
        std::unique_ptr<ABitmap> map;
    };
    // A picture and its depth map as bitmaps whose pixels stay in their files until used: the
    // views are then rendered from rows streamed from the files.
    static gxv::Expected<PictureAndMap> readPictureAndMap(const std::string& picturePath,
                                                          const std::string& mapPath);
    // What the renderer is given for views width pixels wide on a print widthInches wide.
    static vx_doz::DepthViewsRenderer::Settings rendererSettings(const Settings& settings, int width,
                                                                 double widthInches);
    // The views rendered from picture and map with the settings, for a print widthInches wide,
    // as a new 3D image named name; cancelled when the user cancelled progress.
    static gxv::Expected<std::unique_ptr<AVXImage>> makeImage(const ABitmap& picture, const ABitmap& map,
                                                              const Settings& settings, double widthInches,
                                                              const std::string& name,
                                                              AProgressReporter* progress);

    const Settings& settings() const { return m_settings; }
    void setSettings(const Settings& settings) { m_settings = settings; }

private:
    // "Depth Views Settings": name, print and depths. False when cancelled.
    bool askSettings(const ABitmap& picture, double& widthInches, std::string& name);
    // Puts image in the document beside the bitmaps and selects it, as one undo step.
    bool placeImage(AVXImage* image);

    Settings m_settings;
    int m_packageCounter = 1;
};
