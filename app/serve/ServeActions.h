// ServeActions: what the page can ask of the document, run on the module's worker thread: open
// and save documents, place pictures and packages, select, run the module's tools and use their
// pages, undo and redo, and the long work (interlace, job file, package) that leaves a file in
// the workspace to download. Document actions go through the same script runner as `gxhost run`,
// so the browser and the command line cannot drift apart. After every action the document's
// description is published for the page.
#pragma once

#include "serve/PreviewImage.h"
#include "serve/StudioActions.h"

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
    // number, as a PNG; empty with the reason in error. Made from the print's own rows, only
    // those the preview samples; stop is asked between rows and drops the preview when true.
    // With a loupe, the print's own pixels in that region instead (at most size on a side; the
    // region is slid inside the print and says where it looked).
    std::string lensPng(int number, double angle, int size, const std::function<bool()>& stop,
                        std::string& error, vx_doz::PrintRegion* loupe = nullptr);

private:
    using Handler = bool (ServeActions::*)(const json& request, json& result, std::string& error);
    static const std::vector<std::pair<std::string, Handler>>& handlers();

    bool open(const json& request, json& result, std::string& error);
    bool save(const json& request, json& result, std::string& error);
    bool place(const json& request, json& result, std::string& error);
    bool select(const json& request, json& result, std::string& error);
    bool undo(const json& request, json& result, std::string& error);
    bool redo(const json& request, json& result, std::string& error);
    bool tool(const json& request, json& result, std::string& error);
    bool endTool(const json& request, json& result, std::string& error);
    bool page(const json& request, json& result, std::string& error);
    bool interlace(const json& request, json& result, std::string& error);
    bool jobFile(const json& request, json& result, std::string& error);
    bool savePackage(const json& request, json& result, std::string& error);

    // The lines of `gxhost run`, run on this document.
    bool script(const std::vector<std::string>& lines, std::string& error);
    // The workspace file a request names under key; nothing with the reason when it leaves it.
    std::optional<std::filesystem::path> fileOf(const json& request, const char* key,
                                                std::string& error) const;
    // The first selected 3D image; null with the reason when there is none.
    AVXImage* selectedImage(std::string& error) const;
    json describeDocument() const;
    json describeObject(int number, AObject& object) const;

    HostSession& m_session;
    const Workspace& m_workspace;
    ServeState& m_state;
    StudioActions m_studio;
    std::function<void()> m_jobEnds;
};
