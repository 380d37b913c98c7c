/*
 * Holds everything one gxhost run needs around a loaded module. The constructor installs the
 * session's responder and makes its view the active one; the destructor undoes this in reverse
 * order. open() loads the module and registers its exported classes. create() and loadImage() make
 * objects of those classes by name, and runTool() drives a tool through the tool engine. Success
 * and error text come back through the process-wide AfxMessageLog: taking the log's size before a
 * step separates that step's messages from earlier ones. module() dereferences m_module, which
 * only open() sets.
 */
#include "HostSession.h"

#include "HostText.h"

#include "image/AVXImage.h"
#include "ui/VxFailureBox.h"
#include "base/VxStringIds.h"

#include "host/core/AClassRegistry.h"
#include "host/progress/AProgressReporter.h"
#include "host/core/ARoot.h"
#include "host/tools/ATool.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/CResponder.h"

#include <filesystem>

// Members are built in their declaration order in the header. m_progress comes before
// m_progressScope and m_document before m_view, so the scope receives a built progress object and
// the view a built document.
HostSession::HostSession()
    : m_progressScope(&m_progress), m_document(std::make_unique<ADocument>()),
      m_view(std::make_unique<ADocView>(m_document.get()))
{
    // Both settings are process-wide and point into this session, so the destructor clears them
    // before any member is destroyed.
    AfxSetResponder(&m_responder);
    ADocView::SetActiveView(m_view.get());
}

// The module's objects (current tool, view, document) are released before its classes are
// unregistered. m_module itself is destroyed last of all the members, after this body has run.
HostSession::~HostSession()
{
    ADocView::SetActiveView(nullptr);
    AfxSetResponder(nullptr);
    // Objects of the module must be gone before its classes and code go.
    m_tools.endCurrentTool(true);
    // The view is made from the document's pointer, so it goes first.
    m_view.reset();
    m_document.reset();
    // m_registered is set only after m_module was moved in and registration succeeded, so m_module
    // is non-null here. A failed registration leaves the module loaded but never unregisters it.
    if (m_registered)
        AClassRegistry::unregisterExportList(m_module->exportList());
}

gxv::Status HostSession::open(const std::string& modulePath)
{
    // When loading fails, its status is returned and any earlier m_module is left untouched.
    auto loaded = APlugInModule::load(modulePath);
    if (!loaded)
        return loaded.status();
    m_module = std::move(*loaded);
    std::string error;
    if (!AClassRegistry::registerExportList(m_module->exportList(), error))
        return gxv::Status::failure("module " + modulePath + ": " + error);
    m_registered = true;
    return {};
}

// On success the caller owns the new object. On failure, a registered class gives the registry's
// own reason; an unknown name such as "AVXImage" gives "the module does not provide AVXImage".
gxv::Expected<std::unique_ptr<ARoot>> HostSession::create(const char* className) const
{
    gxv::Expected<ARoot*> made = AClassRegistry::make(className);
    if (made)
        return std::unique_ptr<ARoot>(*made);
    return gxv::Status::failure(AClassRegistry::isRegistered(className)
                                    ? made.reason()
                                    : std::string("the module does not provide ") + className);
}

gxv::Expected<std::unique_ptr<AVXImage>> HostSession::loadImage(const std::string& vxvPath)
{
    gxv::Expected<std::unique_ptr<ARoot>> made = create("AVXImage");
    if (!made)
        return made.status();
    // While the cast fails, made still owns the object and deletes it on return. Only after the
    // cast succeeds is ownership moved from made to owned, so it is never held twice.
    auto* image = dynamic_cast<AVXImage*>(made->get());
    if (!image)
        return gxv::Status::failure("the module's AVXImage is not a 3D image");
    made->release();
    std::unique_ptr<AVXImage> owned(image);
    AProgressReporter progress(1, 1, vxres::kLoadingViewPackage);
    if (owned->load(AFilePath(vxvPath.c_str()), &progress, 0, 100))
        return owned;
    // The loaded resource text is used as a format with the package path. stopped() turns the
    // failure into a cancel when the user cancelled the load.
    AString message;
    message.LoadStringA(vxres::kFailedToImportViewPackage);
    AString text;
    text.Format(message.c_str(), vxvPath.c_str());
    return HostText::stopped(progress, withReason(text, owned->getLastErrorText()).str());
}

gxv::Status HostSession::runTool(const char* className)
{
    // getToolByName returning null means the module has no tool by that name.
    ATool* tool = m_tools.getToolByName(className);
    if (!tool)
        return gxv::Status::failure(std::string("the module does not provide the tool ") + className);
    // The log's size before starting marks which messages this tool run adds.
    size_t shownBefore = AfxMessageLog::instance().size();
    // The newest stop message is used only when the log grew during the failed start and that
    // message has text. Otherwise a generic line naming the class is given.
    if (!m_tools.startTool(tool)) {
        std::string shown = lastErrorMessage();
        return gxv::Status::failure(AfxMessageLog::instance().size() > shownBefore && !shown.empty()
                                        ? shown
                                        : std::string(className) + " could not run on this document");
    }
    // A one-shot tool ends itself; one that waits for the user (placing a file) is ended here.
    if (m_tools.getCurrentTool() == tool)
        m_tools.endCurrentTool();
    // A stop message shown while the tool ran makes the run fail, even though startTool succeeded.
    const std::optional<std::string> shown = lastErrorMessage(shownBefore);
    return shown ? gxv::Status::failure(*shown) : gxv::Status();
}

// Counts down from the newest entry to index since, inclusive. With 5 messages and since 3,
// entries 4 and then 3 are checked. A since at or beyond the log's size checks nothing and gives
// nullopt.
std::optional<std::string> HostSession::lastErrorMessage(size_t since) const
{
    const auto messages = AfxMessageLog::instance().messages();
    for (size_t i = messages.size(); i-- > since;)
        if ((messages[i].type & 0xF0) == 0x10)
            return messages[i].text;
    return std::nullopt;
}

std::string HostSession::lastErrorMessage() const
{
    // Returns an empty string when there is none, which a caller cannot tell apart from a message
    // with empty text.
    const auto messages = AfxMessageLog::instance().messages();
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if ((it->type & 0xF0) == 0x10)
            return it->text;
    return {};
}

// /proc/self/exe names the running program. When it cannot be read, the current folder stands in.
// For /opt/g/bin/gxhost the candidates are /opt/g/bin/gxvximage.so and
// /opt/g/lib/gxvximage/gxvximage.so. The installed path wins only when the beside path is absent
// and the installed one exists; otherwise the beside path is returned even if missing, so a load
// error names it.
std::string HostSession::defaultModulePath()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = ec ? std::filesystem::current_path() : exe.parent_path();
    // Beside the program in a build tree; in an installed tree PREFIX/bin/gxhost finds it in
    // PREFIX/lib/gxvximage, so the tree still works after it is moved.
    const std::filesystem::path beside = dir / "gxvximage.so";
    const std::filesystem::path installed = dir.parent_path() / "lib" / "gxvximage" / "gxvximage.so";
    if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec))
        return installed.string();
    return beside.string();
}
