/*
 * Runs a line-by-line script of host actions against the session's one document. run reads the
 * whole script, from a file or standard input, before runLines starts. runLines splits each line
 * into words and hands them to a ScriptRunner, which dispatches on the first word. The runner's
 * methods act on the document, its first database and the view's selection, always reached through
 * the session. Dialogs and questions an action raises are answered by the session's responder,
 * which is primed before tools run. After each line, a stop-icon message or an unanswered question
 * turns success into failure, and the first failing line ends the script.
 */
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

// Words are split on whitespace. A word starting with a double quote is read with std::quoted, so
// it may hold spaces, and a # at the start of a word ends the line. For example, place "my
// pic.png" b.png # x gives place, my pic.png, b.png.
std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    // Checking eof after skipping whitespace keeps trailing blanks from producing an empty final
    // word.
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
    // The list only grows, so the question at index before is the first one this action left open;
    // its newlines become spaces so the message stays on one line.
    const auto& unanswered = session.responder().unansweredQuestions();
    if (unanswered.size() <= before)
        return {};
    std::string question = unanswered[before];
    std::replace(question.begin(), question.end(), '\n', ' ');
    return "the question \"" + question +
           "\" has no answer; give one first with: answer TEXT yes|no|ok|cancel";
}

// Holds nothing but the session: every action looks up the document, database and selection again,
// so a line after open works on what was opened.
class ScriptRunner {
public:
    explicit ScriptRunner(HostSession& session) : m_session(session) {}

    gxv::Status run(const std::vector<std::string>& words);

private:
    ADatabase* database() { return m_session.document().getDatabase(0); }
    ASelection* selection() { return m_session.view().getSelection(); }

    // open PATH / save PATH of the session's document.
    gxv::Status mayReplace(const std::string& path);
    gxv::Status openOrSave(const std::string& action, const std::string& path);
    gxv::Status undoOrRedo(const std::string& action);
    gxv::Status place(const std::vector<std::string>& words);
    gxv::Status import(const std::string& path);
    gxv::Status select(const std::vector<std::string>& words);
    gxv::Status motionView(const std::vector<std::string>& words);
    gxv::Status answer(const std::vector<std::string>& words);
    void list();

    HostSession& m_session;
};

// The arity table is checked first so that words[1] and words[2] exist for the actions below. For
// example, "answer Save" has two words, fewer than 2 + 1, and fails with "answer needs 2
// arguments". Extra words after undo, redo or list are ignored.
gxv::Status ScriptRunner::run(const std::vector<std::string>& words)
{
    const std::string& action = words[0];
    static const std::pair<const char*, size_t> kArguments[] = {
        {"open", 1},   {"save", 1},        {"place", 1},  {"import", 1},
        {"select", 1}, {"motion-view", 1}, {"answer", 2}, {"choose", 1}};
    for (const auto& [name, count] : kArguments)
        if (action == name && words.size() < count + 1)
            return gxv::Status::failure(action + " needs " + std::to_string(count) + " argument" +
                                        (count > 1 ? "s" : ""));
    if (action == "open" || action == "save")
        return openOrSave(action, words[1]);
    if (action == "place")
        return place(words);
    if (action == "import")
        return import(words[1]);
    if (action == "select")
        return select(words);
    if (action == "motion-view")
        return motionView(words);
    if (action == "answer")
        return answer(words);
    // The path is made absolute before the responder gets it; the file itself is not checked here.
    if (action == "choose") {
        m_session.responder().addFile(absolute(words[1]));
        return {};
    }
    if (action == "undo" || action == "redo")
        return undoOrRedo(action);
    if (action == "list") {
        list();
        return {};
    }
    return gxv::Status::failure("unknown action " + action);
}

// A file that is there is replaced only as the host's Save As does it: a document never goes
// over a package's files, a picture or a print, and anything else is replaced only when the
// user says yes. Saving the document to its own file asks nothing.
gxv::Status ScriptRunner::mayReplace(const std::string& path)
{
    const std::string target = absolute(path);
    // The refusal comes first, so a refused target fails even when no file is there yet.
    if (std::string refused = AOutputGuard::refuseDocument(target); !refused.empty())
        return gxv::Status::failure(refused);
    std::error_code ec;
    const AFilePath own = m_session.document().getFilePath();
    // The question is skipped when the target is absent or is the document's own file. If
    // equivalent reports an error it yields false, and the question is asked.
    if (!fs::exists(target, ec) || (!own.IsEmpty() && fs::equivalent(own.getNativePath(), target, ec)))
        return {};
    const std::string question =
        fs::path(target).filename().string() + " already exists.\nDo you want to replace it?";
    // Counting first lets an unanswered question be reported in place of the plain "the answer was
    // no".
    const size_t unansweredBefore = m_session.responder().unansweredQuestions().size();
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        return {};
    const std::string unanswered = unansweredSince(m_session, unansweredBefore);
    return gxv::Status::failure(
        !unanswered.empty() ? unanswered : HostText::shown(target) + " was not replaced: the answer was no");
}

gxv::Status ScriptRunner::openOrSave(const std::string& action, const std::string& path)
{
    ADocument& document = m_session.document();
    const AFilePath file(absolute(path).c_str());
    // Opening clears the selection before the document's contents are replaced; saving must first
    // pass the replace check.
    if (action == "open")
        selection()->resetSelection(0);
    else if (gxv::Status replaceable = mayReplace(path); !replaceable)
        return replaceable;
    // A question left unanswered while the objects were written left their work undone (a
    // package not written), and a failure the module reported (a package it could not write)
    // leaves the document without it: either way the document that was there stays.
    const size_t unansweredBefore = m_session.responder().unansweredQuestions().size();
    const size_t shownBefore = AfxMessageLog::instance().size();
    auto whyNotReplace = [&]() {
        std::string why = unansweredSince(m_session, unansweredBefore);
        if (why.empty())
            why = m_session.lastErrorMessage(shownBefore).value_or(std::string());
        return why;
    };
    // When the action fails, an unanswered question is reported first, then the document's last
    // error, then a generic message.
    if (!(action == "open" ? document.openFromFile(file) : document.saveToFile(file, whyNotReplace))) {
        const std::string unanswered = unansweredSince(m_session, unansweredBefore);
        if (!unanswered.empty())
            return gxv::Status::failure(unanswered);
        return gxv::Status::failure(document.lastError().IsEmpty() ? "cannot " + action + " " + path
                                                                   : document.lastError().str());
    }
    // Objects left out are reported on standard error but do not make the action fail.
    for (const AString& skipped : document.getSkippedObjects())
        std::cerr << "gxhost: left out while " << (action == "open" ? "opening" : "saving") << ": "
                  << HostText::shown(skipped.str()) << "\n";
    return {};
}

gxv::Status ScriptRunner::undoOrRedo(const std::string& action)
{
    AUndoList& history = m_session.document().getUndoList();
    if (!(action == "undo" ? history.undo() : history.redo()))
        return gxv::Status::failure("nothing to " + action);
    selection()->resetSelection(0);
    return {};
}

// Each bitmap is named after its file's stem, so photos/cat.png becomes cat. On the first failure
// the action stops, and pictures placed before it stay in the document.
gxv::Status ScriptRunner::place(const std::vector<std::string>& words)
{
    for (size_t i = 1; i < words.size(); ++i) {
        auto read = readBitmapFile(AFilePath(absolute(words[i]).c_str()));
        if (!read)
            return read.status();
        std::unique_ptr<ABitmap> bitmap = std::move(*read);
        bitmap->setName(fs::path(words[i]).stem().string().c_str());
        if (!database()->insertObject(bitmap.get()))
            return gxv::Status::failure("cannot place " + words[i]);
        // The database took the bitmap, so the unique_ptr lets go of it; on a failed insert it
        // still frees it.
        bitmap.release();
    }
    return {};
}

gxv::Status ScriptRunner::import(const std::string& path)
{
    AFilePath file(absolute(path).c_str());
    AImportFilter* filter = AMergeTool::GetFilterByNameAndIndex(file, AMergeTool::kFilterByName);
    if (!filter)
        return gxv::Status::failure("no import filter reads " + path);
    std::unique_ptr<AFile> opened(filter->openFile(file));
    AObject* object =
        opened ? filter->importFile(opened.get(), AFPoint(0, 0), &m_session.document()) : nullptr;
    // The filter is cleaned up whether or not the import produced an object.
    filter->cleanup();
    if (!object) {
        const std::string shown = m_session.lastErrorMessage();
        return gxv::Status::failure(shown.empty() ? "cannot import " + path : shown);
    }
    // The imported object belongs to this code until the database takes it, so a refused insert
    // deletes it.
    if (!database()->insertObject(object)) {
        delete object;
        return gxv::Status::failure("cannot place " + path);
    }
    return {};
}

gxv::Status ScriptRunner::select(const std::vector<std::string>& words)
{
    // The selection is cleared first, so "select none" leaves nothing selected, and a bad number
    // leaves only the numbers before it selected.
    selection()->resetSelection(0);
    const AObList& objects = database()->getChildren();
    if (words[1] == "none")
        return {};
    if (words[1] == "all") {
        for (int i = 0; i < objects.GetCount(); ++i)
            selection()->addSelection(static_cast<AObject*>(objects.GetAt(i)), 0, 0);
        return {};
    }
    for (size_t i = 1; i < words.size(); ++i) {
        // Numbers are 1-based as list prints them. Because atoi yields 0 for text such as "x",
        // that text fails the range check, while "2abc" is read as 2.
        int number = std::atoi(words[i].c_str());
        if (number < 1 || number > objects.GetCount())
            return gxv::Status::failure("no object number " + words[i] + " (see list)");
        selection()->addSelection(static_cast<AObject*>(objects.GetAt(number - 1)), 0, 0);
    }
    return {};
}

gxv::Status ScriptRunner::motionView(const std::vector<std::string>& words)
{
    // At most NAME and three numbers fit: motion-view plus four words is five.
    if (words.size() > 5)
        return gxv::Status::failure("motion-view takes NAME [LPI DPI WIDTH], not " +
                                    std::to_string(words.size() - 1) + " words");
    if (gxv::Status named = APackagePathCheck::isValidPackageName(words[1]); !named)
        return named;
    static const std::pair<const char*, double> kNumbers[] = {
        {"the lens LPI", HostChecks::kMaxLpi},
        {"the printer DPI", HostChecks::kMaxDpi},
        {"the print width in inches", HostChecks::kMaxInches}};
    // Each number is checked by position against its own limit, but the dialog is typed with the
    // word as given. For example, motion-view Cards 60 720 types the name, LPI 60 and resolution
    // 720, and leaves the width as it was.
    for (size_t i = 2; i < words.size(); ++i) {
        const gxv::Expected<double> value =
            HostChecks::positiveNumber(kNumbers[i - 2].first, words[i], kNumbers[i - 2].second);
        if (!value)
            return value.status();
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
    // The responder is primed before the tool runs: OK on the options dialog, OK on the sizes
    // message, and OK on the resize dialog.
    m_session.responder().addDialog(Dialog::IDD, settings.ok());
    m_session.responder().answerMessage("different sizes", IDOK);
    m_session.responder().addDialog(AResizeOptionsDlg::IDD, DialogScript().ok());
    return m_session.runTool("AMotionViewCreateTool");
}

gxv::Status ScriptRunner::answer(const std::vector<std::string>& words)
{
    static const std::pair<const char*, int> kAnswers[] = {
        {"yes", IDYES}, {"no", IDNO}, {"ok", IDOK}, {"cancel", IDCANCEL}};
    // Only words[2] picks the answer; any words after it are ignored.
    for (const auto& [word, id] : kAnswers) {
        if (words[2] == word) {
            m_session.responder().answerMessage(words[1], id, 0);
            return {};
        }
    }
    return gxv::Status::failure("answer takes yes, no, ok or cancel, not " + words[2]);
}

void ScriptRunner::list()
{
    const AObList& objects = database()->getChildren();
    for (int i = 0; i < objects.GetCount(); ++i) {
        auto* object = static_cast<AObject*>(objects.GetAt(i));
        // The numbers printed here are the ones select takes.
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

gxv::Status ScriptCommand::runLines(HostSession& session, const std::vector<std::string>& lines)
{
    // Packages are written when the document is saved unless the script says otherwise.
    session.responder().answerMessage("Write view package", IDYES, 0);
    ScriptRunner runner(session);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> words = splitWords(lines[i]);
        if (words.empty())
            continue;
        // Both counts are taken per line, so only messages and questions raised by this line can
        // fail it.
        size_t shownBefore = AfxMessageLog::instance().size();
        size_t unansweredBefore = session.responder().unansweredQuestions().size();
        gxv::Status done = runner.run(words);
        // A message with the stop icon is the system telling the user that something failed.
        if (const std::optional<std::string> shown =
                done ? session.lastErrorMessage(shownBefore) : std::nullopt)
            done = gxv::Status::failure(*shown);
        // A question the script gave no answer to was answered "no" for it, which leaves the
        // work undone; the user is told which question wants an answer.
        if (std::string unanswered = done ? unansweredSince(session, unansweredBefore) : "";
            !unanswered.empty())
            done = gxv::Status::failure(std::move(unanswered));
        if (!done)
            return done.prefixed("line " + std::to_string(i + 1) + " (" + words[0] + "): ");
    }
    return {};
}

int ScriptCommand::run(HostSession& session)
{
    std::vector<std::string> lines;
    std::ifstream file;
    std::istream* in = &std::cin;
    // The argument - reads the script from standard input; any other path must pass the readable
    // check before it is opened.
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
    if (const gxv::Status ran = runLines(session, lines); !ran)
        return HostText::fail(ran);
    return 0;
}
