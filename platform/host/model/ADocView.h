// ADocView: a view of a document: what is selected in it, how it is zoomed and scrolled, and a
// drawing surface. One view is active at a time (the one the user works in); tools and
// commands find their document through it. Without windows, the surface is an off-screen
// buffer of the view's size.
#pragma once

#include "host/model/ASelection.h"
#include "host/model/AScreenInfo.h"

#include <memory>

class ADevice;
class ADocument;
class AOffscreenDevice;

class ADocView {
public:
    // A view of document (not owned), width x height pixels.
    explicit ADocView(ADocument* document, int width = 800, int height = 600);
    // A view that is active stops being so.
    ~ADocView();

    ADocView(const ADocView&) = delete;
    ADocView& operator=(const ADocView&) = delete;

    // The active view, or null; the host sets it when the user switches views.
    static ADocView* GetActiveView();
    static void SetActiveView(ADocView* view);

    ADocument* GetDocument() const { return m_document; }
    ASelection* getSelection() { return &m_selection; }
    AScreenInfo& getScreenInfo() { return m_screen; }

    // The view's drawing surface, until releaseDrawDevice; the same surface each time.
    ADevice* getDrawDevice();
    void releaseDrawDevice(ADevice* device);
    // Draws every visible object of the document's first database on the surface, white
    // behind; 1 when drawn.
    int redraw();

    // Asks for a redraw; the count tells tests and the host loop that one is due.
    void invalidate() { ++m_invalidations; }
    int getInvalidationCount() const { return m_invalidations; }

private:
    ADocument* m_document;
    ASelection m_selection;
    AScreenInfo m_screen;
    std::unique_ptr<AOffscreenDevice> m_surface;
    int m_width;
    int m_height;
    int m_invalidations = 0;
};
