/*
 * Keeps one process-wide active-view pointer and gives each view an off-screen surface, made
 * lazily, which redraw fills white and then paints the first database onto through the screen
 * matrix.
 */
#include "host/model/ADocView.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "host/model/ADrawInfo.h"
#include "host/model/AOffscreenDevice.h"

namespace {

ADocView* g_activeView = nullptr;

}  // namespace

ADocView::ADocView(ADocument* document, int width, int height)
    : m_document(document), m_selection(this), m_width(width), m_height(height)
{}

ADocView::~ADocView()
{
    // Clearing the pointer here stops GetActiveView from returning a destroyed view.
    if (g_activeView == this)
        g_activeView = nullptr;
}

ADocView* ADocView::GetActiveView()
{
    return g_activeView;
}

void ADocView::SetActiveView(ADocView* view)
{
    g_activeView = view;
}

ADevice* ADocView::getDrawDevice()
{
    if (!m_surface)
        m_surface = std::make_unique<AOffscreenDevice>(nullptr, AFRect(0, 0, m_width, m_height), 1, 24);
    return m_surface.get();
}

void ADocView::releaseDrawDevice(ADevice* device)
{
    // The surface stays for the next drawing; nothing is held on the device's behalf.
}

int ADocView::redraw()
{
    ADatabase* db = m_document ? m_document->getDatabase(0) : nullptr;
    if (!db)
        return 0;
    ADevice* device = getDrawDevice();
    device->Fill(255, 255, 255);
    ADrawInfo info(ADrawInfo::kScreen, this, 0);
    info.setMatrix(m_screen.drawingToScreenMatrix());
    db->draw(device, &info);
    releaseDrawDevice(device);
    return 1;
}
