#include "ScriptCommand.h"

#include "HostChecks.h"
#include "HostSession.h"
#include "HostText.h"

#include "image/AVXImage.h"
#include "package/AOutputGuard.h"
#include "package/APackagePathCheck.h"
#include "ui/AMotionViewOptionsDlg.h"
#include "ui/AResizeOptionsDlg.h"

#include "host/model/ABitmap.h"
#include "host/formats/ABitmapFileReader.h"
#include "host/model/ADatabase.h"
#include "host/core/AFile.h"
#include "host/formats/AImportFilter.h"
#include "host/tools/AMergeTool.h"
#include "mfc/AfxMessageBox.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/AfxTypes.h"
#include "mfc/DialogScript.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> std::ws && !in.eof()) {
        if (in.peek() == '#')
            break;
        if (in.peek() == '"') {
            in >> std::quoted(word);
        } else {
            in >> word;
        }
        words.push_back(word);
    }
    return words;
}

std::string absolute(const std::string& path)
{
    return fs::absolute(path).lexically_normal().string();
}

// What the user is told when a question asked since the count of unanswered questions was
// `before` got no answer from the script; empty when every question had one.
std::string unansweredSince(HostSession& session, size_t before)
{
    const auto& unanswered = session.responder().unansweredQuestions();
    if (unanswered.size() <= before)
        return {};
    std::string question = unanswered[before];
    std::replace(question.begin(), question.end(), '\n', ' ');
    return "the question \"" + question +
           "\" has no answer; give one first with: answer TEXT yes|no|ok|cancel";
}

class ScriptRunner {
public:
    explicit ScriptRunner(HostSession& session) : m_session(session) {}

    bool run(const std::vector<std::string>& words, std::string& error);

private:
    ADatabase* database() { return m_session.document().getDatabase(0); }
    ASelection* selection() { return m_session.view().getSelection(); }

    // open PATH / save PATH of the session's document.
    bool mayReplace(const std::string& path, std::string& error);
    bool openOrSave(const std::string& action, const std::string& path, std::string& error);
    bool undoOrRedo(const std::string& action, std::string& error);
    bool place(const std::vector<std::string>& words, std::string& error);
    bool import(const std::string& path, std::string& error);
    bool select(const std::vector<std::string>& words, std::string& error);
    bool motionView(const std::vector<std::string>& words, std::string& error);
    bool answer(const std::vector<std::string>& words, std::string& error);
    void list();

    HostSession& m_session;
};

bool ScriptRunner::run(const std::vector<std::string>& words, std::string& error)
{
    const std::string& action = words[0];
    auto needs = [&](size_t count) {
        if (words.size() >= count + 1)
            return true;
        error = action + " needs " + std::to_string(count) + " argument" + (count > 1 ? "s" : "");
        return false;
    };
    if (action == "open" || action == "save")
        return needs(1) && openOrSave(action, words[1], error);
    if (action == "place")
        return needs(1) && place(words, error);
    if (action == "import")
        return needs(1) && import(words[1], error);
    if (action == "select")
        return needs(1) && select(words, error);
    if (action == "motion-view")
        return needs(1) && motionView(words, error);
    if (action == "answer")
        return needs(2) && answer(words, error);
    if (action == "choose") {
        if (!needs(1))
            return false;
        m_session.responder().addFile(absolute(words[1]));
        return true;
    }
    if (action == "undo" || action == "redo")
        return undoOrRedo(action, error);
    if (action == "list") {
        list();
        return true;
    }
    error = "unknown action " + action;
    return false;
}

// A file that is there is replaced only as the host's Save As does it: a document never goes
// over a package's files, a picture or a print, and anything else is replaced only when the
// user says yes. Saving the document to its own file asks nothing.
bool ScriptRunner::mayReplace(const std::string& path, std::string& error)
{
    const std::string target = absolute(path);
    error = AOutputGuard::refuseDocument(target);
    if (!error.empty())
        return false;
    std::error_code ec;
    const AFilePath own = m_session.document().getFilePath();
    if (!fs::exists(target, ec) || (!own.IsEmpty() && fs::equivalent(own.getNativePath(), target, ec)))
        return true;
    const std::string question =
        fs::path(target).filename().string() + " already exists.\nDo you want to replace it?";
    const size_t unansweredBefore = m_session.responder().unansweredQuestions().size();
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        return true;
    error = unansweredSince(m_session, unansweredBefore);
    if (error.empty())
        error = HostText::shown(target) + " was not replaced: the answer was no";
    return false;
}

bool ScriptRunner::openOrSave(const std::string& action, const std::string& path, std::string& error)
{
    ADocument& document = m_session.document();
    const AFilePath file(absolute(path).c_str());
    if (action == "open")
        selection()->resetSelection(0);
    else if (!mayReplace(path, error))
        return false;
    // A question left unanswered while the objects were written left their work undone (a
    // package not written), and a failure the module reported (a package it could not write)
    // leaves the document without it: either way the document that was there stays.
    const size_t unansweredBefore = m_session.responder().unansweredQuestions().size();
    const size_t shownBefore = AfxMessageLog::instance().size();
    auto whyNotReplace = [&]() {
        std::string why = unansweredSince(m_session, unansweredBefore);
        if (why.empty())
            m_session.lastErrorMessage(shownBefore, why);
        return why;
    };
    if (!(action == "open" ? document.openFromFile(file) : document.saveToFile(file, whyNotReplace))) {
        error = unansweredSince(m_session, unansweredBefore);
        if (error.empty())
            error =
                document.lastError().IsEmpty() ? "cannot " + action + " " + path : document.lastError().str();
        return false;
    }
    for (const AString& skipped : document.getSkippedObjects())
        std::cerr << "gxhost: left out while " << (action == "open" ? "opening" : "saving") << ": "
                  << HostText::shown(skipped.str()) << "\n";
    return true;
}

bool ScriptRunner::undoOrRedo(const std::string& action, std::string& error)
{
    AUndoList& history = m_session.document().getUndoList();
    if (!(action == "undo" ? history.undo() : history.redo())) {
        error = "nothing to " + action;
        return false;
    }
    selection()->resetSelection(0);
    return true;
}

bool ScriptRunner::place(const std::vector<std::string>& words, std::string& error)
{
    for (size_t i = 1; i < words.size(); ++i) {
        std::unique_ptr<ABitmap> bitmap(readBitmapFile(AFilePath(absolute(words[i]).c_str()), error));
        if (!bitmap)
            return false;
        bitmap->setName(fs::path(words[i]).stem().string().c_str());
        if (!database()->insertObject(bitmap.get())) {
            error = "cannot place " + words[i];
            return false;
        }
        bitmap.release();
    }
    return true;
}

bool ScriptRunner::import(const std::string& path, std::string& error)
{
    AFilePath file(absolute(path).c_str());
    AImportFilter* filter = AMergeTool::GetFilterByNameAndIndex(file, AMergeTool::kFilterByName);
    if (!filter) {
        error = "no import filter reads " + path;
        return false;
    }
    std::unique_ptr<AFile> opened(filter->openFile(file));
    AObject* object =
        opened ? filter->importFile(opened.get(), AFPoint(0, 0), &m_session.document()) : nullptr;
    filter->cleanup();
    if (!object) {
        error = m_session.lastErrorMessage();
        if (error.empty())
            error = "cannot import " + path;
        return false;
    }
    if (!database()->insertObject(object)) {
        delete object;
        error = "cannot place " + path;
        return false;
    }
    return true;
}

bool ScriptRunner::select(const std::vector<std::string>& words, std::string& error)
{
    selection()->resetSelection(0);
    const AObList& objects = database()->getChildren();
    if (words[1] == "none")
        return true;
    if (words[1] == "all") {
        for (int i = 0; i < objects.GetCount(); ++i)
            selection()->addSelection(static_cast<AObject*>(objects.GetAt(i)), 0, 0);
        return true;
    }
    for (size_t i = 1; i < words.size(); ++i) {
        int number = std::atoi(words[i].c_str());
        if (number < 1 || number > objects.GetCount()) {
            error = "no object number " + words[i] + " (see list)";
            return false;
        }
        selection()->addSelection(static_cast<AObject*>(objects.GetAt(number - 1)), 0, 0);
    }
    return true;
}

bool ScriptRunner::motionView(const std::vector<std::string>& words, std::string& error)
{
    if (words.size() > 5) {
        error = "motion-view takes NAME [LPI DPI WIDTH], not " + std::to_string(words.size() - 1) + " words";
        return false;
    }
    if (!APackagePathCheck::isValidPackageName(words[1], error))
        return false;
    static const std::pair<const char*, double> kNumbers[] = {
        {"the lens LPI", HostChecks::kMaxLpi},
        {"the printer DPI", HostChecks::kMaxDpi},
        {"the print width in inches", HostChecks::kMaxInches}};
    for (size_t i = 2; i < words.size(); ++i) {
        const gxv::Expected<double> value =
            HostChecks::positiveNumber(kNumbers[i - 2].first, words[i], kNumbers[i - 2].second);
        if (!value) {
            error = value.reason();
            return false;
        }
    }
    DialogScript settings;
    using Dialog = AMotionViewOptionsDlg;
    settings.type(Dialog::kNameEdit, words[1]);
    if (words.size() > 2)
        settings.type(Dialog::kLensLpiEdit, words[2]);
    if (words.size() > 3)
        settings.type(Dialog::kResolutionEdit, words[3]);
    if (words.size() > 4)
        settings.type(Dialog::kOutputWidthEdit, words[4]);
    m_session.responder().addDialog(Dialog::IDD, settings.ok());
    m_session.responder().answerMessage("different sizes", IDOK);
    m_session.responder().addDialog(AResizeOptionsDlg::IDD, DialogScript().ok());
    return HostText::passed(m_session.runTool("AMotionViewCreateTool"), error);
}

bool ScriptRunner::answer(const std::vector<std::string>& words, std::string& error)
{
    static const std::pair<const char*, int> kAnswers[] = {
        {"yes", IDYES}, {"no", IDNO}, {"ok", IDOK}, {"cancel", IDCANCEL}};
    for (const auto& [word, id] : kAnswers) {
        if (words[2] == word) {
            m_session.responder().answerMessage(words[1], id, 0);
            return true;
        }
    }
    error = "answer takes yes, no, ok or cancel, not " + words[2];
    return false;
}

void ScriptRunner::list()
{
    const AObList& objects = database()->getChildren();
    for (int i = 0; i < objects.GetCount(); ++i) {
        auto* object = static_cast<AObject*>(objects.GetAt(i));
        std::cout << (i + 1) << "\t" << object->getClassName().str() << "\t"
                  << HostText::shown(object->getName().str());
        if (auto* image = dynamic_cast<AVXImage*>(object)) {
            std::cout << "\t" << image->getNumberOfFrames() << " frames";
            if (!image->getFilePath().IsEmpty())
                std::cout << "\t" << HostText::shown(image->getFilePath().str());
            if (!image->isLoaded())
                std::cout << "\t(package not loaded)";
        }
        std::cout << "\n";
    }
}

}  // namespace

void ScriptCommand::addTo(CLI::App& app)
{
    m_command =
        app.add_subcommand("run", "Run host actions from a script on one document (open, save, place, "
                                  "import, select, motion-view, undo, redo, answer, choose, list)");
    m_command->add_option("script", m_script, "The script file, or - for standard input")
        ->required()
        ->check(HostChecks::nonEmptyPath());
}

bool ScriptCommand::runLines(HostSession& session, const std::vector<std::string>& lines, std::string& error)
{
    // Packages are written when the document is saved unless the script says otherwise.
    session.responder().answerMessage("Write view package", IDYES, 0);
    ScriptRunner runner(session);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> words = splitWords(lines[i]);
        if (words.empty())
            continue;
        size_t shownBefore = AfxMessageLog::instance().size();
        size_t unansweredBefore = session.responder().unansweredQuestions().size();
        bool done = runner.run(words, error);
        // A message with the stop icon is the system telling the user that something failed.
        if (done && session.lastErrorMessage(shownBefore, error))
            done = false;
        // A question the script gave no answer to was answered "no" for it, which leaves the
        // work undone; the user is told which question wants an answer.
        if (done) {
            error = unansweredSince(session, unansweredBefore);
            done = error.empty();
        }
        if (!done) {
            error = "line " + std::to_string(i + 1) + " (" + words[0] + "): " + error;
            return false;
        }
    }
    return true;
}

int ScriptCommand::run(HostSession& session)
{
    std::vector<std::string> lines;
    std::ifstream file;
    std::istream* in = &std::cin;
    if (m_script != "-") {
        if (gxv::Status readable = HostChecks::readableFile(absolute(m_script)); !readable)
            return HostText::fail(readable);
        file.open(m_script);
        if (!file)
            return HostText::fail("cannot read the script " + m_script);
        in = &file;
    }
    for (std::string line; std::getline(*in, line);)
        lines.push_back(line);
    std::string error;
    if (!runLines(session, lines, error))
        return HostText::fail(error);
    return 0;
}
