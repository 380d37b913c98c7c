/*
 * Keeps the tools the engine owns in m_tools, in the order they were added and with at most one
 * per class name, plus m_current, a non-owning pointer to the tool in use. Tools come in through
 * addTool, through getToolByName (which makes unknown ones through the class registry) or through
 * loadToolSettings. startTool ends whatever is current before making another tool current, and a
 * tool that ends itself comes back through toolEnded. tick and the settings calls walk m_tools in
 * order.
 */
#include "host/tools/AToolEngine.h"

#include "host/core/AArchive.h"
#include "host/core/AClassRegistry.h"
#include "host/tools/AHostClasses.h"
#include "host/tools/AMergeTool.h"
#include "host/tools/ATool.h"

#include <algorithm>

AToolEngine::AToolEngine()
{
    registerHostClasses();
}

AToolEngine::~AToolEngine()
{
    // The current tool gets onToolEnd while every tool is still alive; after the loop clears each
    // engine link, m_tools deletes the tools as the members are destroyed.
    endCurrentTool();
    for (auto& tool : m_tools)
        tool->setEngine(nullptr);
}

AToolEngine& AToolEngine::getAppEngine()
{
    // Made on first call and destroyed at program exit; initialisation of a function-local static
    // is thread-safe.
    static AToolEngine engine;
    return engine;
}

int AToolEngine::addTool(ATool* tool)
{
    if (!tool)
        return 0;
    // On a duplicate class the result is 0 and the caller keeps ownership of tool, which is
    // neither linked nor stored.
    for (const auto& held : m_tools)
        if (held->getClassName() == tool->getClassName())
            return 0;
    // From here on the engine owns tool through its unique_ptr.
    tool->setEngine(this);
    m_tools.emplace_back(tool);
    return 1;
}

ATool* AToolEngine::getToolByName(const char* className)
{
    if (!className)
        return nullptr;
    for (const auto& held : m_tools)
        if (held->getClassName() == className)
            return held.get();
    // The unique_ptr deletes the registry's object when it is not a tool or addTool refuses it; it
    // is released only once addTool has taken the object over.
    std::unique_ptr<ARoot> made(AClassRegistry::create(className));
    auto* tool = dynamic_cast<ATool*>(made.get());
    if (!tool || !addTool(tool))
        return nullptr;
    made.release();
    return tool;
}

int AToolEngine::startTool(ATool* tool)
{
    // Only a tool this engine holds can start; otherwise 0 is returned before the current tool is
    // touched.
    if (!tool || tool->getEngine() != this)
        return 0;
    // The previous tool ends even when the new one then proves invalid, which leaves no tool
    // current.
    endCurrentTool();
    if (!tool->isValid())
        return 0;
    tool->resetEnded();
    // m_current is set before onToolStart so the tool counts as current while it starts; if it
    // ends itself there, toolEnded clears m_current, and the checks below see that.
    m_current = tool;
    if (!tool->onToolStart()) {
        // Clears m_current only if, during onToolStart, the tool neither ended itself nor started
        // another tool.
        if (m_current == tool)
            m_current = nullptr;
        return 0;
    }
    // This host has no pointer, so no click will come: a tool waiting to place its work gets
    // the click at once, where the pointer last was (which the tool sets before it waits).
    auto* placing = dynamic_cast<AMergeTool*>(tool);
    // m_current is checked again because onToolStart may have ended the tool.
    if (m_current == tool && placing && placing->awaitsPlacement())
        placing->onButtonDown(ATool::m_LastMouseLoc, 0);
    return 1;
}

int AToolEngine::startTool(const char* className)
{
    return startTool(getToolByName(className));
}

void AToolEngine::endCurrentTool(bool abort)
{
    ATool* tool = m_current;
    if (!tool)
        return;
    // Cleared before the callback, so a tool that calls notifyEnd from onToolEnd or onToolAbort
    // finds no current tool and is not ended twice.
    m_current = nullptr;
    if (abort)
        tool->onToolAbort();
    else
        tool->onToolEnd();
}

void AToolEngine::toolEnded(ATool* tool)
{
    // A tool that is not current (already ended or never started) is ignored.
    if (tool == m_current)
        endCurrentTool();
}

void AToolEngine::tick(unsigned elapsedMs)
{
    // Index loop: a timer handler may add tools.
    for (size_t i = 0; i < m_tools.size(); ++i)
        m_tools[i]->advanceTimers(elapsedMs);
}

int AToolEngine::saveToolSettings(AArchive& ar) const
{
    // Layout: a tag around an int32 count and one object record per tool, in m_tools order;
    // loadToolSettings reads the same layout.
    ar.TagStart();
    ar << int32_t(m_tools.size());
    for (const auto& tool : m_tools)
        ar.arcaWriteObject(tool.get());
    ar.TagEnd();
    // The stream state is checked once at the end, so a failure partway through shows only as 0.
    return ar.good() ? 1 : 0;
}

int AToolEngine::loadToolSettings(AArchive& ar)
{
    int32_t count = 0;
    ar.TagStart();
    ar >> count;
    // The loop also stops as soon as the archive goes bad, so a truncated archive ends it early.
    for (int32_t i = 0; i < count && ar.good(); ++i) {
        std::unique_ptr<ARoot> object(ar.arcaReadObject());
        auto* loaded = dynamic_cast<ATool*>(object.get());
        // A null record, or one that is not a tool, is deleted by object and skipped.
        if (!loaded)
            continue;
        auto held = std::find_if(m_tools.begin(), m_tools.end(), [&](const auto& tool) {
            return tool->getClassName() == loaded->getClassName();
        });
        if (held != m_tools.end()) {
            // The current tool is kept, because replacing it would delete the object m_current
            // points to; object deletes the loaded copy.
            if (held->get() == m_current)
                continue;
            object.release();
            loaded->setEngine(this);
            // reset deletes the previously held tool of this class, and m_tools now owns loaded.
            held->reset(loaded);
        } else {
            object.release();
            // No held tool has this class name, so addTool takes loaded over.
            addTool(loaded);
        }
    }
    ar.TagEnd();
    return ar.good() ? 1 : 0;
}
