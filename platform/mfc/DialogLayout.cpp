/*
 * Registered layouts live in one map keyed by template ID and guarded by a mutex; registering an
 * ID again replaces its layout, and lookup returns a copy.
 */
#include "mfc/DialogLayout.h"

#include <map>
#include <mutex>

namespace {
std::mutex g_mutex;
std::map<UINT, std::vector<DialogRect>> g_layouts;
}  // namespace

void AfxRegisterDialogLayout(UINT id, std::vector<DialogRect> rects)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_layouts[id] = std::move(rects);
}

std::vector<DialogRect> AfxFindDialogLayout(UINT id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_layouts.find(id);
    return it == g_layouts.end() ? std::vector<DialogRect>() : it->second;
}
