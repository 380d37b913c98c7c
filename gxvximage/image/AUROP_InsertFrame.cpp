#include "image/AUROP_InsertFrame.h"

#include "image/AVXImage.h"

#include "host/model/AParent.h"

AUROP_InsertFrame::AUROP_InsertFrame(AVXImage* image, ABitmap* frame, int index, int insertion)
    : m_image(image), m_frame(frame), m_index(index), m_insertion(insertion ? 1 : 0)
{}

AUROP_InsertFrame::~AUROP_InsertFrame()
{
    if (holdsFrame())
        delete m_frame;
}

bool AUROP_InsertFrame::holdsFrame() const
{
    // Undo pending: an insertion has its frame in the image, a removal holds it.
    return isUndoEnabled() ? !m_insertion : m_insertion != 0;
}

int AUROP_InsertFrame::doAction()
{
    if (!m_image)
        return 0;
    m_image->invalidateResult();
    const bool takeOut = isUndoEnabled() ? m_insertion != 0 : m_insertion == 0;
    const int done = takeOut ? m_image->deleteFrame(m_index) : m_image->insertFrame(m_frame, m_index);
    // The history no longer matches the image: tell the undo list rather than pretend.
    if (!done)
        return 0;
    if (AParent* parent = m_image->getParent())
        parent->onNotifyChildChangeAttribute(m_image);
    toggleUndoEnabledFlag();
    return 1;
}
