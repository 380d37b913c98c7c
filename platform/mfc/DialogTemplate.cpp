/*
 * Registered templates live in one map keyed by ID and guarded by a mutex; lookup copies a
 * template out.
 */
#include "mfc/DialogTemplate.h"

#include <map>
#include <mutex>

namespace {
std::mutex g_mutex;
std::map<UINT, DialogTemplate> g_templates;
}  // namespace

void AfxRegisterDialogTemplate(DialogTemplate dialogTemplate)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The ID is read before the move, which leaves dialogTemplate's members unspecified.
    const UINT id = dialogTemplate.id;
    g_templates[id] = std::move(dialogTemplate);
}

bool AfxFindDialogTemplate(UINT id, DialogTemplate& found)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_templates.find(id);
    if (it == g_templates.end())
        return false;
    found = it->second;
    return true;
}
