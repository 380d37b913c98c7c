// AToolEngine: the host's set of tools and the one the user works with. It makes tools by
// class name, starts and ends them, drives their timers from the host loop (tick), and keeps
// their settings across sessions (saveToolSettings / loadToolSettings).
#pragma once

#include <memory>
#include <vector>

class AArchive;
class ATool;

class AToolEngine {
public:
    AToolEngine();
    // Ends the current tool and deletes every tool.
    ~AToolEngine();

    AToolEngine(const AToolEngine&) = delete;
    AToolEngine& operator=(const AToolEngine&) = delete;

    // The host application's engine.
    static AToolEngine& getAppEngine();

    // Takes tool over; 0 when it is null or a tool of its class is already held.
    int addTool(ATool* tool);
    // The tool of className: the one held, else a new one made through the class registry.
    // Null when no class of that name is a tool.
    ATool* getToolByName(const char* className);
    int getToolCount() const { return int(m_tools.size()); }

    // Starts tool (held by the engine): ends the current tool, then, when the tool is valid,
    // calls its onToolStart. The tool stays current unless it ended itself. 1 when started.
    int startTool(ATool* tool);
    int startTool(const char* className);
    ATool* getCurrentTool() const { return m_current; }
    // Leaves the current tool (onToolEnd); with abort, onToolAbort instead.
    void endCurrentTool(bool abort = false);
    // Called by a tool's notifyEnd.
    void toolEnded(ATool* tool);

    // Lets elapsedMs pass for every tool's timers, in the order the tools were added.
    void tick(unsigned elapsedMs);

    // Writes every tool's settings as an object record; 1 while the archive is good.
    int saveToolSettings(AArchive& ar) const;
    // Reads settings written by saveToolSettings: each stored tool replaces the held tool of
    // its class (unless that one is current) or is added. Tools of classes no longer
    // registered are skipped. 1 while the archive is good.
    int loadToolSettings(AArchive& ar);

private:
    std::vector<std::unique_ptr<ATool>> m_tools;
    ATool* m_current = nullptr;
};
