/*
 * Carries out the studio's actions on the objects of the document's first database, each named by
 * its 1-based place in the children list. run hands an action name to its handler; move, depth and
 * lock or hide wrap their change in one undo step between beginStep and endStep. Selection changes
 * end in selectionChanged so the current tool follows them. Pictures are drawn into an offscreen
 * device, read back as RGB and packed into a PNG by pngOf.
 */
#include "serve/StudioActions.h"

#include "HostSession.h"
#include "serve/ObjectFlagChange.h"
#include "serve/PreviewImage.h"

#include "composition/AVXComposition.h"
#include "composition/AVXCompositionPreview.h"
#include "image/AVXImage.h"

#include "host/core/AUnits.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "host/model/AFigure.h"
#include "host/model/AOffscreenDevice.h"
#include "host/model/AUROP_MoveObject.h"
#include "host/model/APagePicture.h"
#include "host/tools/ATool.h"

#include <algorithm>
#include <cmath>
#include <vector>

using json = nlohmann::json;

namespace {

// A number the page sent, when it is one and finite.
std::optional<double> numberOf(const json& request, const char* key)
{
    if (!request.contains(key) || !request[key].is_number())
        return std::nullopt;
    const double value = request[key].get<double>();
    // NaN and infinities give nothing: std::abs(NaN) > kLongestMove is false, so a NaN would pass
    // the range checks that follow.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Moves further than this are typing slips, not drags: the page is never that large.
constexpr double kLongestMove = 1000.0;
// Pictures dropped together land this far (inches) apart, so none hides another.
constexpr double kDropCascade = 0.25;

std::string pngOf(const AOffscreenDevice& device)
{
    // Three bytes a pixel, multiplied in size_t: a 1024 by 1024 device needs 3,145,728 bytes.
    std::vector<uint8_t> pixels(size_t(device.getWidth()) * size_t(device.getHeight()) * 3);
    device.readBits(ARect(0, 0, device.getWidth(), device.getHeight()), pixels.data());
    return PreviewImage::rgbPng(device.getWidth(), device.getHeight(), pixels.data());
}

}  // namespace

StudioActions::StudioActions(HostSession& session) : m_session(session) {}

// The result is not written. An action that is not the studio's gives nullopt, not a failure; lock
// and hide share setFlag.
std::optional<gxv::Status> StudioActions::run(const std::string& action, const json& request, json&)
{
    if (action == "pick")
        return pick(request);
    if (action == "move")
        return move(request);
    if (action == "depth")
        return setDepth(request);
    if (action == "unit")
        return setUnit(request);
    if (action == "lock" || action == "hide")
        return setFlag(request, action == "lock" ? kObjLocked : kObjHidden);
    return std::nullopt;
}

void StudioActions::setDown(int first, const json& at)
{
    const auto x = numberOf(at, "x"), y = numberOf(at, "y");
    // A drop point that is missing, not finite or beyond 1000 inches either way leaves the placed
    // objects where they are, with no error.
    if (!at.is_object() || !x || !y || std::abs(*x) > kLongestMove || std::abs(*y) > kLongestMove)
        return;
    const AObList& objects = m_session.document().getDatabase(0)->getChildren();
    double offset = 0;
    // A first below 1 starts at object 1. The offset grows 0.25 on every object, moved or not: a
    // drop at (2, 3) with first 4 of 6 figures puts their top-left corners at (2, 3), (2.25, 3.25)
    // and (2.5, 3.5).
    for (int i = std::max(1, first); i <= objects.GetCount(); ++i, offset += kDropCascade) {
        // Objects that are not figures, or whose box is empty, stay where they are.
        auto* figure = dynamic_cast<AFigure*>(static_cast<AObject*>(objects.GetAt(i - 1)));
        const AFRect box = figure ? figure->getBoundingBox() : AFRect();
        // Part of the placing: its undo takes the objects out wherever they stand.
        if (figure && !box.IsRectEmpty())
            figure->move(*x + offset - box.left, *y + offset - box.top);
    }
}

json StudioActions::boxOf(const AObject& object)
{
    const AFRect box = object.getBoundingBox();
    if (box.IsRectEmpty())
        return nullptr;
    return {box.left, box.top, box.right, box.bottom};
}

json StudioActions::unitOf(const ADocument& document)
{
    const int type = document.getUnitType();
    return {{"type", type}, {"symbol", AUnits::unitSymbol(type)}, {"perInch", AUnits::inchToUnit(1.0, type)}};
}

gxv::Status StudioActions::setUnit(const json& request)
{
    // A missing or unknown symbol ends in the failure; a match marks the document modified but
    // takes no undo step.
    const std::string symbol = request.value("unit", std::string());
    for (int type = 0; type < AUnits::kUnitTypeCount; ++type)
        if (symbol == AUnits::s_UnitSymbols[type]) {
            m_session.document().setUnitType(type);
            m_session.document().setModified(true);
            return gxv::Status::ok();
        }
    return gxv::Status::failure("no unit \"" + symbol + "\"; the units are in, mm, cm, pt and pc");
}

gxv::Status StudioActions::pick(const json& request)
{
    const auto x = numberOf(request, "x"), y = numberOf(request, "y");
    if (!x || !y)
        return gxv::Status::failure("a pick needs the point's x and y in inches");
    const bool adding = request.value("add", false);
    ASelection* selection = m_session.view().getSelection();
    const AObList& objects = m_session.document().getDatabase(0)->getChildren();
    // The object drawn last lies on top, so it is the one the hand meets.
    AObject* hit = nullptr;
    // Searched from the end, stopping at the first hit; hidden objects are passed over, locked
    // ones can be picked, and only the bounding box is tested.
    for (int i = objects.GetCount() - 1; i >= 0 && !hit; --i) {
        auto* object = static_cast<AObject*>(objects.GetAt(i));
        if (!object->hasObjectFlag(kObjHidden) && object->getBoundingBox().PtInRect(*x, *y))
            hit = object;
    }
    // A plain pick clears the selection first, so a pick on empty page leaves nothing selected.
    if (!adding)
        selection->resetSelection(0);
    // An added pick toggles the object hit; an added pick that hits nothing changes nothing, yet
    // the tool is still told.
    if (hit && adding && selection->isSelected(hit))
        selection->removeSelection(hit, 0);
    else if (hit)
        selection->addSelection(hit, 0, 0);
    selectionChanged();
    return gxv::Status::ok();
}

gxv::Status StudioActions::move(const json& request)
{
    const auto dx = numberOf(request, "dx"), dy = numberOf(request, "dy");
    if (!dx || !dy || std::abs(*dx) > kLongestMove || std::abs(*dy) > kLongestMove)
        return gxv::Status::failure("a move needs dx and dy in inches, each at most " +
                                    std::to_string(int(kLongestMove)));
    AObList moving;
    // Locked objects are not gathered, so a selection of only locked objects fails as if empty.
    m_session.view().getSelection()->getUnlockedChildren(moving, 1);
    if (moving.GetCount() == 0)
        return gxv::Status::failure("select what to move first");
    // A zero move succeeds without an undo step, so the history gains no empty step; with nothing
    // selected it has already failed.
    if (*dx == 0 && *dy == 0)
        return gxv::Status::ok();
    AUndoList& history = m_session.document().getUndoList();
    history.beginStep("Move");
    for (ARoot* item : moving)
        if (auto* figure = dynamic_cast<AFigure*>(item))
            AUROP_MoveObject::moveByUser(*figure, *dx, *dy);
    history.endStep();
    return gxv::Status::ok();
}

gxv::Status StudioActions::setFlag(const json& request, unsigned flag)
{
    const AObList& objects = m_session.document().getDatabase(0)->getChildren();
    // A missing or non-integer object becomes 0, which the check below refuses.
    const int number = request.contains("object") && request["object"].is_number_integer()
                           ? request["object"].get<int>()
                           : 0;
    if (number < 1 || number > objects.GetCount() || !request.contains("on") || !request["on"].is_boolean())
        return gxv::Status::failure("name the object by its number and say on (true or false)");
    auto* object = static_cast<AObject*>(objects.GetAt(number - 1));
    const bool on = request["on"].get<bool>();
    AUndoList& history = m_session.document().getUndoList();
    history.beginStep(flag == kObjLocked ? (on ? "Lock" : "Unlock") : (on ? "Hide" : "Show"));
    ObjectFlagChange::byUser(*object, flag, on);
    history.endStep();
    // What cannot be seen cannot stay picked: the next drag would move it unseen.
    ASelection* selection = m_session.view().getSelection();
    // Only hiding drops the object from the selection; locking and showing leave it.
    if (flag == kObjHidden && on && selection->isSelected(object)) {
        selection->removeSelection(object, 0);
        selectionChanged();
    }
    return gxv::Status::ok();
}

gxv::Status StudioActions::setDepth(const json& request)
{
    const AObList& objects = m_session.document().getDatabase(0)->getChildren();
    const int number = request.value("object", 0), member = request.value("member", -1);
    // number counts from 1 into the document's objects, member from 0 into the composite's
    // children; anything that is not a composite with an image there leaves image null.
    auto* composition = number >= 1 && number <= objects.GetCount()
                            ? dynamic_cast<AVXComposition*>(static_cast<AObject*>(objects.GetAt(number - 1)))
                            : nullptr;
    auto* image = composition && member >= 0 && member < composition->getChildCount()
                      ? dynamic_cast<AVXImage*>(composition->getChildAt(member))
                      : nullptr;
    const auto depth = numberOf(request, "depth");
    // The missing member is reported first; a depth beyond 1000 inches either way is refused like
    // a missing one.
    if (!image || !depth || std::abs(*depth) > kLongestMove)
        return gxv::Status::failure(!image ? "no such member of a composite view"
                                           : "a depth is a number of inches");
    AUndoList& history = m_session.document().getUndoList();
    history.beginStep("Change");
    // Whether the member is visible, read from its hidden flag, goes along unchanged. The step is
    // closed before the result is checked, whether or not the change was made.
    const bool done = image->onSetAttributes(*depth, !image->hasObjectFlag(kObjHidden)) != 0;
    history.endStep();
    if (!done)
        return gxv::Status::failure("the depth of " + image->getName().str() + " cannot be changed");
    return gxv::Status::ok();
}

std::string StudioActions::wigglePng(int number, int view, int views, int size, bool anaglyph) const
{
    const AObList& objects = m_session.document().getDatabase(0)->getChildren();
    const auto* composition =
        number >= 1 && number <= objects.GetCount()
            ? dynamic_cast<const AVXComposition*>(static_cast<AObject*>(objects.GetAt(number - 1)))
            : nullptr;
    // An object that is not a composite, or a number outside 1 to the count, gives an empty
    // string; so does a device not drawn.
    if (!composition)
        return {};
    // For the anaglyph, view is not used.
    const auto device = anaglyph ? AVXCompositionPreview::drawAnaglyph(*composition, views, size)
                                 : AVXCompositionPreview::drawView(*composition, view, views, size);
    if (!device)
        return {};
    return pngOf(*device);
}

void StudioActions::selectionChanged()
{
    if (ATool* current = m_session.tools().getCurrentTool())
        current->onSelectionChange();
}

std::string StudioActions::pagePng(double pixelsPerInch, json& drawn) const
{
    ADatabase& database = *m_session.document().getDatabase(0);
    const AFRect area = APagePicture::areaOf(database);
    const double zoom = APagePicture::fittedZoom(area, pixelsPerInch);
    // drawn is filled with the area and zoom the PNG is made at, so the caller can place outlines
    // over it.
    drawn = {{"area", {area.left, area.top, area.right, area.bottom}}, {"zoom", zoom}};
    return pngOf(*APagePicture::draw(database, area, zoom));
}
