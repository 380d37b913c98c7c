// AUROP_InsertFrame: undo and redo of one frame put into a 3D image or taken out of it. Undoing
// an insertion takes the frame out at its index, redoing puts the same frame object back there;
// a removal runs the other way round.
//
// While the frame is out of the image the operation holds it, and deletes it when the history
// drops the operation: nothing can bring the frame back then.
#pragma once

#include "host/model/AUndoRedoOp.h"

class ABitmap;
class AVXImage;

class AUROP_InsertFrame : public AUndoRedoOp {
public:
    // frame has just been put in at index (insertion 1) or taken out from there (insertion 0).
    AUROP_InsertFrame(AVXImage* image, ABitmap* frame, int index, int insertion);
    ~AUROP_InsertFrame() override;

    int doAction() override;

    ABitmap* getFrame() const { return m_frame; }
    int getIndex() const { return m_index; }
    int isInsertion() const { return m_insertion; }

private:
    // True while the frame is out of the image's list, in the operation's keeping.
    bool holdsFrame() const;

    AVXImage* m_image;
    ABitmap* m_frame;
    int m_index;
    int m_insertion;
};
