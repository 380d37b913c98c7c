/*
 * Moves values between dialog members and ControlState records. When m_bSaveAndValidate is false,
 * each DDX_ writes the member into the control; otherwise it parses the control back into the
 * member. Each DDX_ first prepares its control, which records its id, so a parse or DDV_ failure
 * that follows moves the focus there. A refused value shows its message through the responder and
 * throws CUserException out of the exchange. Numbers are parsed with numberText and
 * std::from_chars, which ignores the locale and here must consume the whole text.
 */
#include "mfc/CDataExchange.h"

#include "mfc/AfxMessageBox.h"
#include "mfc/CDialog.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

// Texts of the refusals; AfxFormatString2 fills in %1 and %2.
const char* const kParseInt = "Please enter an integer.";
const char* const kParseUInt = "Please enter a positive integer.";
const char* const kParseByte = "Please enter an integer between 0 and 255.";
const char* const kParseReal = "Please enter a number.";
const char* const kIntRange = "Please enter an integer between %1 and %2.";
const char* const kRealRange = "Please enter a number between %1 and %2.";
const char* const kStringSize = "Please enter no more than %1 characters.";

// The text without surrounding blanks and with one leading '+' dropped, or nothing when empty.
std::optional<std::string> numberText(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    // The cast to unsigned char keeps std::isspace defined for bytes above 127.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    std::string trimmed = text.substr(begin, end - begin);
    // std::from_chars accepts no leading '+', so it is dropped here. For example, "  +42 " gives
    // "42", while "+-5", "++5", "+" and "   " give nothing.
    const bool hadPlus = !trimmed.empty() && trimmed[0] == '+';
    if (hadPlus)
        trimmed.erase(0, 1);
    if (trimmed.empty() || trimmed[0] == '+' || (hadPlus && trimmed[0] == '-'))
        return std::nullopt;
    return trimmed;
}

template <typename T>
std::optional<T> parseWhole(const std::string& text)
{
    std::optional<std::string> trimmed = numberText(text);
    if (!trimmed)
        return std::nullopt;
    T value{};
    const char* first = trimmed->data();
    const char* last = first + trimmed->size();
    // from_chars reports values that do not fit T as an error, so "4294967296" fails for UINT.
    const auto result = std::from_chars(first, last, value);
    // The ptr check refuses trailing text: "12abc" parses 12 but is refused here.
    if (result.ec != std::errc() || result.ptr != last)
        return std::nullopt;
    return value;
}

std::optional<double> parseReal(const std::string& text)
{
    std::optional<std::string> trimmed = numberText(text);
    if (!trimmed)
        return std::nullopt;
    double value = 0;
    const char* first = trimmed->data();
    const char* last = first + trimmed->size();
    const auto result = std::from_chars(first, last, value);
    // from_chars accepts "inf" and "nan", and isfinite refuses them; "1e999" already fails as out
    // of range.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string format(const char* pattern, double value, int digits)
{
    char buffer[64];
    // The pattern takes the precision first, for the * in %.*g, and then the value. For example,
    // 0.1 with 15 digits gives "0.1", and 1e20 gives "1e+20".
    std::snprintf(buffer, sizeof buffer, pattern, digits, value);
    return buffer;
}

void failRange(CDataExchange* pDX, const char* message, const std::string& low, const std::string& high)
{
    pDX->FailWithMessage(AfxFormatString2(message, low, high));
}

}  // namespace

std::string AfxFormatDouble(double value)
{
    return format("%.*g", value, 15);
}

ControlState& CDataExchange::PrepareCtrl(int id)
{
    // A missing control is a programming error, so it throws std::logic_error rather than
    // CUserException; the message names the template id (0 without a dialog) and the control id.
    ControlState* control = m_pDlgWnd ? m_pDlgWnd->findControl(id) : nullptr;
    if (!control)
        throw std::logic_error("dialog " + std::to_string(m_pDlgWnd ? m_pDlgWnd->templateId() : 0) +
                               " has no control " + std::to_string(id));
    // Recorded only after the lookup succeeds, so Fail focuses a control that exists.
    m_idLastControl = id;
    return *control;
}

ControlState& CDataExchange::PrepareEditCtrl(int id)
{
    return PrepareCtrl(id);
}

void CDataExchange::Fail()
{
    // When no control has been prepared yet (id 0), the focus is left alone.
    if (m_pDlgWnd && m_idLastControl)
        m_pDlgWnd->moveFocus(m_idLastControl);
    throw CUserException();
}

void CDataExchange::FailWithMessage(const std::string& message)
{
    // With a dialog, the refusal goes through AfxRefusalMessageBox so the responder knows which
    // control was refused.
    if (m_pDlgWnd)
        AfxRefusalMessageBox(*m_pDlgWnd, m_idLastControl, message, MB_ICONEXCLAMATION);
    else
        AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION);
    // Runs after the box is answered; the answer itself is not used.
    Fail();
}

std::vector<ControlState*> CDataExchange::radioGroup(int firstId)
{
    return m_pDlgWnd->radioGroup(firstId);
}

void CDataExchange::bindControl(int id, CWnd& control)
{
    m_pDlgWnd->bindHandle(control, id);
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    ControlState& control = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        control.text = std::to_string(value);
        return;
    }
    const std::optional<int> parsed = parseWhole<int>(control.text);
    // FailWithMessage never returns, so *parsed below is read only after a successful parse. For
    // example, " -17 " gives -17, while "3.5" is refused.
    if (!parsed)
        pDX->FailWithMessage(kParseInt);
    value = *parsed;
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    ControlState& control = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        control.text = std::to_string(value);
        return;
    }
    const std::optional<UINT> parsed = parseWhole<UINT>(control.text);
    // "-1" is refused, because from_chars for an unsigned type takes no minus sign.
    if (!parsed)
        pDX->FailWithMessage(kParseUInt);
    value = *parsed;
}

void DDX_Text(CDataExchange* pDX, int id, BYTE& value)
{
    ControlState& control = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        control.text = std::to_string(static_cast<UINT>(value));
        return;
    }
    const std::optional<UINT> parsed = parseWhole<UINT>(control.text);
    // Parsed as UINT and then checked, so "256" and "-3" both get the byte message.
    if (!parsed || *parsed > 255)
        pDX->FailWithMessage(kParseByte);
    value = static_cast<BYTE>(*parsed);
}

void DDX_Text(CDataExchange* pDX, int id, double& value)
{
    ControlState& control = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        // 15 significant digits: 1.0/3 shows as "0.333333333333333".
        control.text = format("%.*g", value, 15);
        return;
    }
    const std::optional<double> parsed = parseReal(control.text);
    if (!parsed)
        pDX->FailWithMessage(kParseReal);
    value = *parsed;
}

void DDX_Text(CDataExchange* pDX, int id, float& value)
{
    ControlState& control = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        // value is promoted to double and shown with 6 digits: 3.14159274f shows as "3.14159".
        control.text = format("%.*g", value, 6);
        return;
    }
    const std::optional<double> parsed = parseReal(control.text);
    // Parsed as double, so "1e39" is read as a number but refused as too large for float, with the
    // same message.
    if (!parsed || std::fabs(*parsed) > std::numeric_limits<float>::max())
        pDX->FailWithMessage(kParseReal);
    value = static_cast<float>(*parsed);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    ControlState& control = pDX->PrepareEditCtrl(id);
    // Strings are copied as they are, blanks included; any length check is left to DDV_MaxChars.
    if (pDX->m_bSaveAndValidate)
        value = control.text;
    else
        control.text = value;
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    ControlState& control = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(control.check);
    else
        control.check = value >= 0 && value <= 2 ? static_cast<UINT>(value) : BST_UNCHECKED;
}

void DDX_Radio(CDataExchange* pDX, int firstId, int& value)
{
    // PrepareCtrl throws when there is no dialog or no first button, so radioGroup below always
    // has m_pDlgWnd; it also records firstId for the focus.
    pDX->PrepareCtrl(firstId);
    const std::vector<ControlState*> group = pDX->radioGroup(firstId);
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 when no button is checked; otherwise the first checked button in the group
        // wins.
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i]->check == BST_CHECKED) {
                value = static_cast<int>(i);
                break;
            }
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i)
        group[i]->check = static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED;
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index)
{
    ControlState& control = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        index = control.selection;
        return;
    }
    // With 3 entries, index 3 or -1 gives no selection (CB_ERR) and empty text; index 1 selects
    // entries[1] and shows its text.
    const bool valid = index >= 0 && index < static_cast<int>(control.entries.size());
    control.selection = valid ? index : CB_ERR;
    control.text = valid ? control.entries[static_cast<std::size_t>(index)] : std::string();
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    // A missing control throws here, before anything is bound.
    pDX->PrepareCtrl(id);
    pDX->bindControl(id, control);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue)
{
    // The check is skipped when writing to controls, so an out-of-range member is still shown.
    // Reading 0 with bounds 1..10 gives "Please enter an integer between 1 and 10."
    if (pDX->m_bSaveAndValidate && (value < minValue || value > maxValue))
        failRange(pDX, kIntRange, std::to_string(minValue), std::to_string(maxValue));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minValue, UINT maxValue)
{
    if (pDX->m_bSaveAndValidate && (value < minValue || value > maxValue))
        failRange(pDX, kIntRange, std::to_string(minValue), std::to_string(maxValue));
}

void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minValue, BYTE maxValue)
{
    if (pDX->m_bSaveAndValidate && (value < minValue || value > maxValue))
        failRange(pDX, kIntRange, std::to_string(minValue), std::to_string(maxValue));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minValue, double maxValue)
{
    // Bounds are shown with %.15g, so 0.5 and 2 give "between 0.5 and 2".
    if (pDX->m_bSaveAndValidate && (value < minValue || value > maxValue))
        failRange(pDX, kRealRange, AfxFormatDouble(minValue), AfxFormatDouble(maxValue));
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars)
{
    // The length is value.size(); kStringSize has no %2, so the second text is empty. With
    // maxChars 5, "abcdef" gives "Please enter no more than 5 characters."
    if (pDX->m_bSaveAndValidate && static_cast<int>(value.size()) > maxChars)
        pDX->FailWithMessage(AfxFormatString2(kStringSize, std::to_string(maxChars), std::string()));
}
