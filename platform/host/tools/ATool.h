// ATool: a tool of the host: what the user picks to work on the document. The tool engine
// starts it (onToolStart) and feeds it mouse, key and timer events; a tool changes the
// document inside a change bracket (preChangeObject ... postChangeObject), which makes one
// undo step, and ends itself with notifyEnd. Settings are kept through arcaSerialize.
#pragma once

#include "host/core/AGeometry.h"
#include "host/core/ARoot.h"
#include "host/core/AString.h"

#include <map>
#include <memory>
#include <vector>

class AArchive;
class ADatabase;
class ADocument;
class APropertyPage;
class AToolEngine;

class ATool : public ARoot {
public:
    ATool();
    ~ATool() override;

    // --- Identity ----------------------------------------------------------------------------
    // The name shown to the user; also the label of the tool's undo steps.
    const AString& getToolName() const { return m_name; }
    void setToolName(const char* name) { m_name = name; }
    // Loads the name from the string tables; 0 when id is unknown.
    int loadToolName(unsigned id) { return m_name.LoadStringA(id); }
    unsigned getCommandID() const { return m_commandId; }
    void setCommandID(unsigned id) { m_commandId = id; }
    unsigned getBitmapID() const { return m_bitmapId; }
    void setBitmapID(unsigned id) { m_bitmapId = id; }

    // --- Behaviour flags ---------------------------------------------------------------------
    // The selection must be redrawn when the tool changes it.
    void setDirtySelection(int on) { m_dirtySelection = on != 0; }
    bool isDirtySelection() const { return m_dirtySelection; }
    // The tool stays picked after one use.
    void setPersistent(int on) { m_persistent = on != 0; }
    bool isPersistent() const { return m_persistent; }
    // A regular tool is shown in the tool box.
    void setRegular(int on) { m_regular = on != 0; }
    bool isRegular() const { return m_regular; }
    // The tool shows handles around what it places or edits.
    void setHasHandles(int on) { m_hasHandles = on != 0; }
    bool hasHandles() const { return m_hasHandles; }

    // --- Life --------------------------------------------------------------------------------
    // Whether the tool can start now; the base has no conditions.
    virtual int isValid() { return 1; }
    // Called when the tool is started; 1 when it started.
    virtual int onToolStart() { return 1; }
    // Called when the tool is left normally, and when it is abandoned.
    virtual int onToolEnd() { return 1; }
    virtual int onToolAbort() { return 1; }
    virtual void onSelectionChange() {}
    // Ends the tool: the engine leaves it. One-shot tools call it on every path.
    void notifyEnd();
    bool hasEnded() const { return m_ended; }

    // --- Events (document coordinates; flags are the host's key-state bits) -------------------
    virtual int onButtonDown(const AFPoint& where, unsigned flags);
    virtual int onButtonUp(const AFPoint& where, unsigned flags);
    virtual int onMouseMove(const AFPoint& where, unsigned flags);
    virtual int onKeyDown(unsigned key, unsigned flags) { return 0; }
    virtual int onKeyUp(unsigned key, unsigned flags) { return 0; }
    // A timer of the tool fired.
    virtual int onTimer(int timerId) { return 1; }
    // Whether where hits something the tool handles.
    virtual int hitTest(const AFPoint& where) { return 0; }
    // Where the mouse was last seen by any tool, in document coordinates.
    static AFPoint m_LastMouseLoc;

    // --- Changing the document ---------------------------------------------------------------
    // Opens an undo step on the document of db (or of the active view when db is null),
    // labelled with the tool's name. 0 when there is no document.
    int preChangeObject(int flags, ADatabase* db);
    // Closes the step: everything reported since preChangeObject undoes as one. The label is
    // the host's choice of text for the step (the step keeps the tool's name).
    int postChangeObject(const char* label, int flags, int redraw);
    // Undoes what was reported since preChangeObject and drops the step.
    int abortChangeObject();
    bool isChanging() const { return m_changeDocument != nullptr; }
    // Asks the active view to redraw the selection.
    void redrawSelection(int redraw);

    // --- Property pages (owned) --------------------------------------------------------------
    int addPage(APropertyPage* page, int flags);
    APropertyPage* getPage(int index) const;
    int getPageCount() const { return int(m_pages.size()); }

    // --- Timers, driven by the tool engine's tick --------------------------------------------
    // Starts (or restarts) timer id firing every intervalMs milliseconds (at least 1).
    int setTimer(unsigned intervalMs, int id = 0);
    // Stops timer id; 0 when it was not running.
    int killTimer(int id = 0);
    bool isTimerRunning(int id = 0) const { return m_timers.count(id) != 0; }
    unsigned getTimerInterval(int id = 0) const;
    // Lets elapsedMs pass: each running timer fires once per whole interval passed (at most
    // kMaxFiresPerTick times; the rest is dropped, as a busy message loop does).
    void advanceTimers(unsigned elapsedMs);
    static constexpr int kMaxFiresPerTick = 1000;

    AToolEngine* getEngine() const { return m_engine; }
    void setEngine(AToolEngine* engine) { m_engine = engine; }
    // Clears the end mark when the tool is started again.
    void resetEnded() { m_ended = false; }

    // --- Persistence -------------------------------------------------------------------------
    // The base's settings: the persistent and handles flags.
    int arcaSerialize(AArchive& ar) override;

private:
    struct Timer {
        unsigned interval = 1;
        unsigned elapsed = 0;
    };

    AString m_name;
    unsigned m_commandId = 0;
    unsigned m_bitmapId = 0;
    bool m_dirtySelection = false;
    bool m_persistent = false;
    bool m_regular = false;
    bool m_hasHandles = false;
    bool m_ended = false;
    ADocument* m_changeDocument = nullptr;
    std::vector<std::unique_ptr<APropertyPage>> m_pages;
    std::map<int, Timer> m_timers;
    AToolEngine* m_engine = nullptr;
};
