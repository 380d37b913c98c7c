// ServeActions: what the page can ask of the document, run on the module's worker thread: open
// and save documents, place pictures and packages, select, run the module's tools and use their
// pages, undo and redo, and the long work (interlace, job file, package) that leaves a file in
// the workspace to download. Document actions go through the same script runner as `gxhost run`,
// so the browser and the command line cannot drift apart. After every action the document's
// description is published for the page.
#pragma once

#include "serve/PreviewImage.h"
#include "serve/StudioActions.h"
#include "status/Expected.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class AObject;
class AVXImage;
class HostSession;
class ServeState;
class Workspace;

class ServeActions {
public:
    using json = nlohmann::json;

    ServeActions(HostSession& session, const Workspace& workspace, ServeState& state);

    // Runs one request of the page, {"action": NAME, ...}, as job jobId (begun when the request
    // came, so that a Cancel sent at once is not lost), and publishes its end.
    void run(uint64_t jobId, const json& request);
    // Publishes what the document holds now.
    void publishDocument();
    // Runs hook at the end of every job, before its end is published (what the module still
    // has to say is said within the job).
    void whenJobEnds(std::function<void()> hook) { m_jobEnds = std::move(hook); }

    // The page of the document: what the designer's hand does on it, and its picture.
    StudioActions& studio() { return m_studio; }

    // The object at a 1-based number of the document's list, or null.
    AObject* objectAt(int number) const;

    // A frame of object number (of its member, for a composite view; a picture has one frame)
    // as a PNG at most size pixels on its larger side; empty when there is no such frame.
    std::string framePng(int number, int member, int frame, int size) const;
    // What the eye sees through the lens sheet from angle (-1 to 1) on the print of 3D image
    // number, as a PNG, or the reason (empty when stop dropped it). Made from the print's own
    // rows, only those the preview samples; stop is asked between rows and drops the preview
    // when true.
    // With a loupe, the print's own pixels in that region instead (at most size on a side; the
    // region is slid inside the print and says where it looked).
    gxv::Expected<std::string> lensPng(int number, double angle, int size, const std::function<bool()>& stop,
                                       vx_doz::PrintRegion* loupe = nullptr);

private:
    using Handler = gxv::Status (ServeActions::*)(const json& request, json& result);
    static const std::vector<std::pair<std::string, Handler>>& handlers();

    gxv::Status open(const json& request, json& result);
    gxv::Status save(const json& request, json& result);
    gxv::Status place(const json& request, json& result);
    gxv::Status select(const json& request, json& result);
    gxv::Status undo(const json& request, json& result);
    gxv::Status redo(const json& request, json& result);
    gxv::Status tool(const json& request, json& result);
    gxv::Status endTool(const json& request, json& result);
    gxv::Status page(const json& request, json& result);
    gxv::Status interlace(const json& request, json& result);
    gxv::Status jobFile(const json& request, json& result);
    gxv::Status savePackage(const json& request, json& result);

    // The lines of `gxhost run`, run on this document.
    gxv::Status script(const std::vector<std::string>& lines);
    // The workspace file a request names under key; the reason when there is none or it leaves.
    gxv::Expected<std::filesystem::path> fileOf(const json& request, const char* key) const;
    // The first selected 3D image, or the reason when there is none.
    gxv::Expected<AVXImage*> selectedImage() const;
    json describeDocument() const;
    json describeObject(int number, AObject& object) const;

    HostSession& m_session;
    const Workspace& m_workspace;
    ServeState& m_state;
    StudioActions m_studio;
    std::function<void()> m_jobEnds;
};
