// AAnimatedGifWriter: an animated GIF of host bitmaps through giflib, for a person to look at
// a package's views before printing. Each frame gets its own palette (AFramePalette): a frame of
// at most 256 colours keeps them exactly, any other is brought down to 256 and dithered, so
// gradients and photographs keep their tones without bands; masks are flattened over white.
// Frames are added one at a time, so only one frame's pixels are held at once, and the file
// appears under its name only when close succeeds.
//
//     AAnimatedGifWriter gif;
//     if (!gif.open("preview.gif", {}, error)) ...
//     for (const ABitmap* view : views)
//         if (!gif.addFrame(*view, error)) ...
//     if (!gif.close(error)) ...
#pragma once

#include "host/core/AFilePath.h"

#include "status/Expected.h"

#include <memory>
#include <string>
#include <vector>

class ABitmap;
class ABitmapFileWriter;
struct GifFileType;

struct AAnimatedGifOptions {
    int delay = 10;      // time each frame shows, in hundredths of a second
    bool loop = true;    // play over and over (otherwise once)
    int maxSide = 0;     // 0 keeps the first frame's size; else its larger side is at most this
    bool dither = true;  // error diffusion for frames of many colours; off suits flat artwork
};

class AAnimatedGifWriter {
public:
    AAnimatedGifWriter();
    // An animation that was not closed is abandoned: no file is left.
    ~AAnimatedGifWriter();
    AAnimatedGifWriter(const AAnimatedGifWriter&) = delete;
    AAnimatedGifWriter& operator=(const AAnimatedGifWriter&) = delete;

    // Starts an animation to be written to path.
    gxv::Status open(const AFilePath& path, const AAnimatedGifOptions& options);
    // Appends a frame. The first frame sets the animation's size (within maxSide); later
    // frames of another size are resized to it.
    gxv::Status addFrame(const ABitmap& frame);
    // Ends the file and gives it its name; on a failure (also when no frame was added) no
    // file is left.
    gxv::Status close();
    int frameCount() const { return m_frames; }

    // The whole road at once: every bitmap a frame, in order.
    static gxv::Status write(const std::vector<const ABitmap*>& frames, const AFilePath& path,
                             const AAnimatedGifOptions& options);

private:
    gxv::Status startScreen(const ABitmap& first);
    // "<path>: <reason>", with the system's reason for a failed write after it.
    gxv::Status failure(const std::string& reason) const;
    void abandon();

    std::unique_ptr<ABitmapFileWriter> m_output;
    GifFileType* m_gif = nullptr;
    AAnimatedGifOptions m_options;
    AFilePath m_path;
    int m_width = 0;
    int m_height = 0;
    int m_frames = 0;
};
