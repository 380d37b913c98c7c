// APropertyPage: a page of settings that a tool shows beside the document while it is picked.
// The page shows the tool's state (updatePageFromTool) and hands the user's changes back to
// it (updateToolFromPage).
#pragma once

class ATool;

class APropertyPage {
public:
    // owner: the tool the page belongs to; templateId: the page's dialog template.
    APropertyPage(ATool* owner, unsigned templateId) : m_owner(owner), m_templateId(templateId) {}
    virtual ~APropertyPage() = default;

    ATool* getOwner() const { return m_owner; }
    unsigned getTemplateID() const { return m_templateId; }

    // Shows the tool's current state; called when the tool or its target changed.
    virtual void updatePageFromTool() { ++m_refreshes; }
    // Hands the page's values to the tool; 1 when they were taken.
    virtual int updateToolFromPage() { return 1; }
    int getRefreshCount() const { return m_refreshes; }

private:
    ATool* m_owner;
    unsigned m_templateId;
    int m_refreshes = 0;
};
