// AVXComposition: the composite view, a group of 3D images that together make one lenticular
// scene, each at a depth of its own. To the host it is a group like any other (stored, copied
// and drawn as one); what it adds is flattening: the library renders every visible image, at
// its place on the canvas of the main package and with the parallax of its depth, into one
// new package with depth, which comes back as a new 3D image.
//
// Only 3D image children take part; other children are ignored. Flattening never changes
// what the user sees in the document beyond bringing each image's package up to date with
// its frames; failures are returned as null, with the reason in lastError().
#pragma once

#include "base/VxClassIdentity.h"
#include "host/core/AFilePath.h"
#include "host/model/AGroup.h"

#include <memory>
#include <string>
#include <vector>

class AProgressReporter;
class AVXImage;
class AVXRenderSettings;
class AVxCompositionWrapper;

class AVXComposition : public AGroup {
public:
    static constexpr int kClassVersion = 70;

    AVXComposition();
    ~AVXComposition() override;

    AVXComposition(const AVXComposition&) = delete;
    AVXComposition& operator=(const AVXComposition&) = delete;

    // --- Class identity ---------------------------------------------------------------------
    // stcreateInstance: a new, empty composite view, or null when it cannot be allocated.
    VX_CLASS_IDENTITY(stgetDisplayNameID(), stgetDisplayIconID())
    // "Composite View" and its icon.
    static unsigned stgetDisplayNameID();
    static unsigned stgetDisplayIconID();
    int getVersion() const override { return kClassVersion; }
    // "Composite View".
    AString getInfoString() const;
    // The large and small shape images of the object kind.
    void getShapeImage(unsigned short& large, unsigned short& small) const;

    // --- Flattening -------------------------------------------------------------------------
    // The image whose package sets the canvas: the one package with depth when there is one,
    // else the largest image (width + height of its box; the first of equals). Hidden images
    // count. Null without 3D images, and when two of them are packages with depth.
    AVXImage* getMainViewsPackage() const;

    // Renders the visible images into a new package of `frames` views, on the main package's
    // canvas. Returns a new, unplaced image owned by the caller, or null (also after a cancel
    // through progress). Nothing is shown: the caller words the failure, and tells a library
    // exception at once (libraryThrew).
    AVXImage* createFlattenedViewsPackage(int frames, AProgressReporter* progress);

    // The same with the views and print the user confirmed: the new image gets those print
    // settings. Asking for them is the caller's part.
    AVXImage* createFlattenedViewsPackage(const AVXRenderSettings& settings, AProgressReporter* progress);

    // The form other modules call: the views and print of the main package, offered in "Render
    // Settings" unless quiet (with the file name of path, without extension, as the package
    // name) and rendered as the user left them; Cancel renders with the main package's own.
    // path itself is not written.
    AVXImage* createFlattenedViewsPackage(AFilePath& path, int quiet, AProgressReporter* progress);

    // Why the last flattening failed; empty after a success.
    const std::string& lastError() const { return m_flattenError; }
    // Whether the last flattening failed because the library threw while an image was added;
    // the user is then told kLibraryException at once, before the failure itself.
    bool libraryThrew() const { return m_libraryThrew; }
    static constexpr const char* kLibraryException = "Exception in DOZ.dll";

private:
    AVXImage* failFlatten(std::string reason);
    // Hands one shown member (the index-th child) to the library, on the main package's
    // canvas, resized by a copy kept in temporaries when its resolution differs. False, with
    // the reason kept, when it cannot be.
    bool addMember(AVxCompositionWrapper& composition, AVXImage& image, const AVXImage& main, int index,
                   std::vector<std::unique_ptr<AVXImage>>& temporaries, AProgressReporter* progress);
    // text with member's working copy named as the user knows shown (its own file).
    static std::string inUserTerms(std::string text, const AVXImage& member, const AVXImage& shown);

    std::string m_flattenError;
    bool m_libraryThrew = false;
};
