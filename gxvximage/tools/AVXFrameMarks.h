// Insertion marks of 3D image frames: which frames the edit tool put in, so that "Remove All"
// takes out exactly those and never a frame of the user's. The mark lives in the frame object
// itself, so it travels with the frame through insertion, removal, undo and copies, and can
// never be mistaken for another frame's.
#pragma once

class ABitmap;

enum AVXFrameMark : int {
    kFrameUnmarked = 0,
    kFrameBlended = 1,    // a blend of its two neighbours
    kFrameSeparator = 2,  // a separator, or a repetition of a frame
};

// The mark of frame; kFrameUnmarked for frames the tool did not make (and for null).
int getFrameMark(const ABitmap* frame);
// A new, empty frame carrying mark: a transparent bitmap when transparent is set.
ABitmap* newMarkedFrame(bool transparent, int mark);
// A new frame carrying mark that is a deep copy of source (of its kind, mask included); null
// when the copy failed.
ABitmap* newMarkedCopy(const ABitmap& source, int mark);
