/*
 * Shows message boxes by asking the installed CResponder which button was pressed, falling back to
 * the box's safe answer, and recording each box in AfxMessageLog. Every variant goes through
 * showMessage, so the safe answer, the check that the button exists and the log record apply to
 * all of them. The string loader is one process-wide function guarded by a mutex, and
 * AfxFormatString2 fills the %1 and %2 placeholders.
 */
#include "mfc/AfxMessageBox.h"

#include "mfc/AfxMessageLog.h"
#include "mfc/CResponder.h"

#include <mutex>

namespace {

// Guards g_loader, which AfxSetStringLoader may replace while another thread loads a string.
std::mutex g_loaderMutex;
std::function<std::string(UINT)> g_loader;

}  // namespace

int AfxSafeMessageBoxAnswer(UINT type)
{
    // Only the button bits count, and icon bits are masked off: MB_YESNO | MB_ICONQUESTION is
    // 0x24, which masks to 0x4 and gives IDNO.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    // Covers MB_OK and any unknown button value from 0x6 to 0xF.
    default:
        return IDOK;
    }
}

bool AfxMessageBoxOffers(UINT type, int answer)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return answer == IDOK;
    case MB_OKCANCEL:
        return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL:
        return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO:
        return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL:
        return answer == IDRETRY || answer == IDCANCEL;
    default:
        return answer == IDOK;
    }
}

namespace {

// The responder's answer when the box offers it, else the safe one; the message is logged.
template <typename Ask>
int showMessage(const std::string& message, UINT type, Ask ask)
{
    int answer = AfxSafeMessageBoxAnswer(type);
    if (CResponder* responder = AfxGetResponder()) {
        const int chosen = ask(*responder);
        // A button the box lacks, such as IDYES for MB_OKCANCEL, is ignored and the safe answer
        // stands.
        if (AfxMessageBoxOffers(type, chosen))
            answer = chosen;
    }
    // The log records the answer actually returned, also when there is no responder.
    AfxMessageLog::instance().record(AfxShownMessage{message, type, answer});
    return answer;
}

}  // namespace

int AfxMessageBox(const char* text, UINT type, UINT)
{
    // A null text is shown and logged as an empty message; the help ID is not used.
    const std::string message = text ? text : "";
    return showMessage(message, type, [&](CResponder& r) { return r.answerMessageBox(message, type); });
}

int AfxRefusalMessageBox(CDialog& dialog, int controlId, const std::string& text, UINT type)
{
    return showMessage(text, type,
                       [&](CResponder& r) { return r.answerRefusal(dialog, controlId, text, type); });
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId)
{
    return AfxMessageBox(AfxLoadString(stringId).c_str(), type, helpId);
}

void AfxSetStringLoader(std::function<std::string(UINT)> loader)
{
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    g_loader = std::move(loader);
}

std::string AfxLoadString(UINT stringId)
{
    std::function<std::string(UINT)> loader;
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        // The loader is copied under the lock and called outside it, so a loader that calls
        // AfxSetStringLoader does not deadlock on g_loaderMutex.
        loader = g_loader;
    }
    std::string text = loader ? loader(stringId) : std::string();
    // An empty result counts as unknown: id 42 gives "String #42".
    return text.empty() ? "String #" + std::to_string(stringId) : text;
}

std::string AfxFormatString2(const std::string& format, const std::string& first, const std::string& second)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only %1 and %2 are placeholders; any other '%', including a trailing one, is copied as
        // is, and inserted texts are not scanned again. For example, "%1 of %2" with "3" and "5"
        // gives "3 of 5".
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '1' || format[i + 1] == '2')) {
            out += format[i + 1] == '1' ? first : second;
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}
