// AVXImage: the 3D image, the document object that stands for one views package. To the host
// it is a bitmap that moves, scales and draws like any other; in fact it is a sequence of
// frames, one host bitmap per view of the package, of which the current frame is shown. The
// frames come from the package's working copy (owned through an AViewsPackageWrapper), are
// written back to it by storeImages, and always carry the image's own matrix.
//
// The image keeps its frames, state and drawing; the work on its package is done by
// collaborators, each in its own file pair: AVXImageFrames (pixels between frames and views),
// AVXImagePackage (making, loading, storing and saving the package), AVXImageInterlace (print
// settings and interlacing) and AVXImageArchive (its record in a host document). They answer
// with a gxv::Status, which this class turns into its own answer in one place.
//
// Operations return 1 for done and 0 for failed or refused; they show no messages (the
// user-level callers word them). A failure leaves its reason (what failed, on which file, and
// the library's or system's own words) in getLastErrorText(), which callers show after their
// own message. Long operations take an optional progress reporter: without
// one there is no progress and no cancel, and a cancel counts as a failure.
#pragma once

#include "base/VxClassIdentity.h"
#include "host/model/ABitmap.h"
#include "host/core/AFilePath.h"
#include "host/core/AObList.h"
#include "image/AVXImageInterlace.h"
#include "status/Status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ABitmapOp;
class AProgressReporter;
class AStringArray;
class ATransparentBitmap;
class AVXProductionParams;
class AViewsPackageWrapper;

namespace vx_doz {
class VxImage;
}  // namespace vx_doz

class AVXImage : public ABitmap {
    // Flattening hands each image's package to the library: it brings the package up to date
    // and takes the flattened package over as a new image; views rendered from a depth map
    // are taken over the same way.
    friend class AVXComposition;
    friend class ADepthViewsCreateTool;
    // The collaborators that do the image's work on its package.
    friend class AVXImageArchive;
    friend class AVXImageInterlace;
    friend class AVXImagePackage;

public:
    // Package types: none (not loaded), the library's plain package (frames may be inserted
    // and removed), a package with depth (fixed frames, near and far depth).
    enum PackageType : int {
        kPackageNone = 0,
        kPackagePlain = 1,
        kPackageWithDepth = 2
    };

    // An unloaded image; it cannot be rotated, skewed, turned into a path or retouched until
    // a package is loaded or created.
    AVXImage();
    ~AVXImage() override;

    AVXImage(const AVXImage&) = delete;
    AVXImage& operator=(const AVXImage&) = delete;

    // --- Class identity ---------------------------------------------------------------------
    VX_CLASS_IDENTITY(stgetDisplayNameID(), stgetDisplayIconID())
    static unsigned stgetDisplayNameID();
    static unsigned stgetDisplayIconID();
    int getVersion() const override;

    // --- State ------------------------------------------------------------------------------
    // Releases the frames and the package (with its working copy); the image is unloaded.
    // The file path, current frame index, depth and the flags other than loaded stay.
    void destroy();
    bool isLoaded() const { return m_loaded != 0; }
    // True while the frames differ from the working copy or the working copy from the package
    // file.
    bool isModified() const { return m_modified || m_packageUnsaved; }
    void setModified() { m_modified = 1; }
    void setApplyToAll(int on) { m_applyToAll = on ? 1 : 0; }
    bool isApplyToAll() const { return m_applyToAll != 0; }
    int getPackageType() const { return m_packageType; }
    double getDepth() const { return m_depth; }
    void setDepth(double depth) { m_depth = depth; }
    // The .vxv path of the package; empty for a package never saved under a name.
    AFilePath getFilePath() const { return m_filePath; }
    // The folder that holds the .vxv file.
    AFilePath getVXVFolder() const;
    // Names the object after the file name of path without its extension.
    void makeName(AFilePath path);
    // "View Package (<name>)".
    AString getInfoString() const;
    // The near and far depth of a package with depth, in the sign convention of composite
    // views (the library's values negated); the depth member for any other package.
    double getNearDepth() const;
    double getFarDepth() const;
    // Appends the package's .vxv name and view file names as they were when it was loaded;
    // 0 without appending when not loaded or never saved under a name.
    int getFileNames(AStringArray& names) const;
    // The bounding box grown by a quarter inch on every side.
    AFRect getFinalBoundingBox() const;
    // Pixel size of the interlaced image while a row-by-row interlace runs.
    int getInterlaceWidth() const { return m_interlaceRows ? m_interlaceRows->width : 0; }
    int getInterlaceHeight() const { return m_interlaceRows ? m_interlaceRows->height : 0; }

    // --- Frames -----------------------------------------------------------------------------
    int getNumberOfFrames() const { return m_frames.GetCount(); }
    // The index of the current frame.
    int getCurrentFrame() const { return m_currentFrameIndex; }
    // Makes frame index current; out-of-range indices are ignored. Nothing is redrawn.
    void setCurrentFrame(int index);
    // The frame at index, or null when out of range.
    const ABitmap* getFrame(int index) const;

    // --- Frame editing, depth and visibility (AVXImageFrameEdit.cpp) ------------------------
    // Low level, no change report: puts frame (taken over) before index, or after the last
    // frame when index is the count, and gives it the image's matrix. Only a plain package's
    // frames change, and only for a frame of the other frames' size and kind; 0 when refused
    // (the caller keeps frame).
    int insertFrame(ABitmap* frame, int index);
    // The user's insertion and removal: drawing area reported before and after, an undo step
    // when the image records undo, the parent told. A removed frame goes to the undo step (or
    // is deleted when there is none); the last frame is never removed. 0 when refused.
    int onInsertFrame(ABitmap* frame, int index);
    int onDeleteFrame(int index);
    // Sets the depth and whether the image is shown, as one undoable change; 0 when neither
    // changes (depths within 0.00001 count as equal).
    int onSetAttributes(double depth, int shown);

    // --- Raster operations on every frame (AVXImageBitmapOps.cpp) ---------------------------
    // Takes the host's result for the current frame, then runs op again on the current
    // frame's mask and, with apply to all, on every other frame and mask: one undo operation
    // per bitmap. Owns and deletes op unless it refuses at once (not loaded, no current
    // frame, locked), when it returns 0 and op stays the caller's.
    int onAddBitmapOp(ABitmapOp* op) override;
    // Draws vectors (not owned) into the pixels of the current frame, and of every frame with
    // apply to all, where they lie over the image. 0 when locked or without a current frame.
    int onAddVectors(const AObList& vectors);

    // --- Making and saving the package (done by AVXImagePackage) ---------------------------
    // Makes a new package from bitmaps, which must all be of one non-zero pixel size; a
    // transparent first bitmap makes a package with masks. The image takes the bitmaps in
    // every case: on success they are its frames, on failure they are deleted (the list's
    // entries are then dangling), and the image is left unloaded, or as it was when the list
    // is refused at once.
    int create(const AObList& bitmaps, AProgressReporter* progress);
    // Loads the package whose .vxv file is at path, filling base to base + span of the
    // reporter. On failure an image that was loaded keeps its package and frames.
    int load(AFilePath path, AProgressReporter* progress, int base, int span);
    // Saves the package at its own path when anything changed.
    int save(AProgressReporter* progress);
    // Saves the package at path, which becomes the image's path and name.
    int saveAs(AFilePath path, AProgressReporter* progress);
    // Writes a copy of the package at path; the image keeps its own path and unsaved state.
    int saveCopyAs(AFilePath path, AProgressReporter* progress);
    // Brings the package on disk up to date and writes its job compound file to target.
    int saveAsVXP(AFilePath& target, AProgressReporter* progress);
    // Makes this image a copy of source (an AVXImage), with a working copy of its own.
    int deepCopy(const ARoot& source) override;

    // --- Record in host documents (done by AVXImageArchive) ---------------------------------
    // Writes or reads the image's record: package path and depth, then the figure part.
    // Writing first offers to save a changed package; reading finds the package (stored path,
    // beside the document, or picked by the user) and loads it. 1 done; 0 when the package
    // was not saved, found or loaded. A record is always complete, except that an image with
    // no package to refer to writes none (the archive then stores a null object).
    int arcaSerialize(AArchive& ar) override;

    // --- Drawing and transforms -------------------------------------------------------------
    // Draws the current frame; 1 when hidden, 0 when there is nothing to draw.
    int draw(ADevice* device, ADrawInfo* info) override;
    void getShapeImage(unsigned short& large, unsigned short& small) const override;
    // What the image gives output: a duplicate of its first frame (of itself when it has no
    // frames) clipped to its outline, the outline stroked and filled with the image's pen and
    // brush or, lacking them, with black ones from the document's colours. Owned by the
    // caller; the previous result is dropped.
    AResult* getNewResult() override;
    // Each moves the image and keeps every frame (and mask) on the image's matrix; 1.
    int move(double dx, double dy) override;
    int scale(const AFPoint& origin, double sx, double sy) override;
    int applyMatrix(const AQuickMatrix& matrix) override;
    // The current frame's raster, which is what the host reads, writes and filters; null
    // when there is none.
    HTOBitmap* getFinalHTOBmp() const override;
    // The bitmaps a raster operation acts on: the current frame, or with apply to all the
    // current frame first and then the other frames in order. An unloaded image leaves list
    // untouched.
    void getBmpList(AObList& list) override;

    // --- Print settings and interlacing (done by AVXImageInterlace) --------------------------
    // The package's print settings; out is left as it is without a package.
    void getProductionParams(AVXProductionParams& out) const;
    // Gives the package these settings (it then counts as unsaved) and the image the
    // resolution that makes it print at their width. No undo. 1 done; 0 for settings the
    // library could not interlace with, with the reason in getLastErrorText(), or when the
    // settings could not be written into the working copy (they are taken all the same).
    int setProductionParams(const AVXProductionParams& params);
    // The user's change of the print settings, undoable; 0 when nothing changed (or the
    // change was refused), 1 when applied.
    int onSetProductionParams(const AVXProductionParams& params);
    // 1 when the views run the other way under the lenses (the package's flip setting).
    int isRotated() const;
    // Writes the interlaced image of the whole package to path as a TIFF, at dpi when it is
    // not 0, else at the package's resolution. 1 done; 0 failed or cancelled, with nothing
    // left at path and the package's settings as they were.
    int interlaceToTIFF(AFilePath path, double dpi, AProgressReporter* progress);
    // Row access to the interlaced image for the host's output: prepare once, read rows,
    // done once. prepare brings the package up to date first; 0 when it cannot interlace.
    int prepareGetInterlaceImage();
    // Copies byteCount bytes of interlaced row rect.top, from pixel rect.left on (3 bytes a
    // pixel), into buffer. Only what lies inside the row is copied; rows outside the image
    // and reads without a prepared job leave buffer untouched.
    void readInterlaceData(const ARect& rect, void* buffer, int byteCount);
    void doneGetInterlaceImage();
    // Why the last failed operation failed (load, create, store, save, interlace, settings).
    const std::string& getLastErrorText() const { return m_lastError; }

protected:
    // Takes over wrapper (owned from here on, also on failure) and makes the frames from its
    // views.
    int load(AViewsPackageWrapper* wrapper, AProgressReporter* progress, int base, int span);
    // Writes every frame into wrapper's working copy, row by row; 1 at once when nothing
    // changed. The reporter, when given, runs over its whole 0 to 100.
    int storeImages(AViewsPackageWrapper* wrapper, AProgressReporter* progress);
    // The conversions of AVXImageFrames, for subclasses; null or 0 on failure, with the reason
    // in getLastErrorText().
    // A new frame read from view, rows streamed straight into it; null on failure or cancel.
    ABitmap* createFrameFromView(vx_doz::VxImage* view, double dpi, AProgressReporter* progress, int base,
                                 int span);
    // The frame of view i of wrapper, of the package's size.
    ABitmap* frameOfView(AViewsPackageWrapper& wrapper, int i, double dpi, AProgressReporter* progress,
                         int base, int span);
    // Writes frame into view row by row; 1 on success.
    int writeFrameToView(const ABitmap* frame, vx_doz::VxImage* view);
    // A frame reading its pixels from the view file at path when first needed.
    ABitmap* createFrameOnDemand(const std::string& path, const std::string& name, bool masked, int width,
                                 int height, double dpi, bool& exhausted);
    void bindFrameToView(ABitmap* frame, const std::string& path, bool masked);
    static bool frameIsView(const ABitmap* frame, const std::string& path, bool masked);
    // Frees the pixels of frames beyond the frames' memory budget, sparing the current frame;
    // only where no caller holds a frame's raster.
    void trimFramePixels();
    // Gives every frame and mask the image's matrix.
    void updateFramesMatrices();
    // Every frame (and its mask) takes the image's resolution, so it prints and draws at the
    // image's size: after the frames were made and whenever the print width changes it.
    void updateFramesResolution();
    // Output draws the image's own raster, which is the current frame's: its mask must go with
    // it, or a masked package would print opaque.
    const HTOBitmap* getDrawMask() const override;

    AViewsPackageWrapper* getWrapper() const { return m_wrapper; }
    AObList& frames() { return m_frames; }

private:
    // Undo and redo of frame edits go through the low-level removal.
    friend class AUROP_InsertFrame;
    // Low level, no change report: takes the frame at index out of the list without deleting
    // it (the caller holds it); the current frame moves to a frame still there. 0 when index
    // is out of range.
    int deleteFrame(int index);

    // The module's answer to status: 1, or 0 with its reason kept as the last error.
    int answer(const gxv::Status& status);
    // The same, where success also clears an earlier failure's reason.
    int answerClearing(const gxv::Status& status);

    // Gives the image its own raster: the package's size at dpi, 24 bits a pixel.
    int createOwnRaster(int width, int height, double dpi);
    // Deletes the frames and empties the list.
    void deleteFrames();

    AViewsPackageWrapper* m_wrapper = nullptr;
    int m_packageType = kPackageNone;
    int m_packageUnsaved = 1;
    AFilePath m_filePath;
    int m_loaded = 0;
    AObList m_frames{0, 10};
    ABitmap* m_currentFrame = nullptr;
    int m_currentFrameIndex = 0;
    int m_modified = 1;
    int m_applyToAll = 0;
    double m_depth = 0.0;

    // The row-by-row interlace under way, if any; it goes with the image.
    std::unique_ptr<AVXImageInterlace::Rows> m_interlaceRows;
    std::string m_lastError;
};
