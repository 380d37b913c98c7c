// StudioActions: what a designer's hand does on the page of the document: pick objects at a
// point (alone or added to the selection), move the selection by an offset as one undo step,
// lock or hide an object, and the page picture itself, drawn by the host's own drawing of every
// object where it stands.
// Run on the module's worker, as every other action is.
#pragma once

#include "status/Status.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class ADocument;
class AObject;
class HostSession;

class StudioActions {
public:
    using json = nlohmann::json;

    explicit StudioActions(HostSession& session);

    // Runs the request when its action is one of the studio's; nothing when it is not.
    std::optional<gxv::Status> run(const std::string& action, const json& request, json& result);

    // Objects from number first on (1-based) were just placed by a drop at {x, y} (inches): each
    // goes with its top-left corner there, a little further down and right than the one before.
    void setDown(int first, const json& at);

    // An object's place on the page, [left, top, right, bottom] in inches; null when it has none.
    static json boxOf(const AObject& object);
    // The unit the document measures lengths in: its type, symbol and how many make an inch.
    static json unitOf(const ADocument& document);

    // The page as a PNG at about pixelsPerInch, and in area (left, top, right, bottom, inches)
    // and zoom the part of the document it shows and the zoom it was drawn at.
    std::string pagePng(double pixelsPerInch, json& drawn) const;
    // View `view` of `views` of composite number (1-based) at most size pixels on a side, or its
    // red-cyan anaglyph, as a PNG; empty when there is no such composite or nothing to show.
    std::string wigglePng(int number, int view, int views, int size, bool anaglyph) const;

private:
    gxv::Status pick(const json& request);
    gxv::Status move(const json& request);
    // A composite member's depth (inches), typed or slid in the layer list: one undo step.
    gxv::Status setDepth(const json& request);
    // Locks or hides (flag) object number (1-based), or undoes that (on false): one undo step.
    gxv::Status setFlag(const json& request, unsigned flag);
    // The document's unit, chosen by its symbol.
    gxv::Status setUnit(const json& request);
    // The page's selection changed: the tool whose page is open follows it.
    void selectionChanged();

    HostSession& m_session;
};
