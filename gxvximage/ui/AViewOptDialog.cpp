#include "ui/AViewOptDialog.h"

#include "host/AUnits.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

// The length exchange of the depth field: inches out, any unit in.
void exchangeLength(CDataExchange* pDX, int id, double& inches)
{
    ControlState& control = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        control.text = AfxFormatDouble(inches);
        return;
    }
    double parsed = 0.0;
    if (!AViewOptDialog::parseLength(control.text, parsed))
        pDX->FailWithMessage("Please enter a number.");
    inches = parsed;
}

std::string trimmed(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

}  // namespace

AViewOptDialog::AViewOptDialog(CWnd* parent) : CDialog(IDD, parent) {}

bool AViewOptDialog::parseLength(const std::string& text, double& inches)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    const double value = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(value))
        return false;
    const std::string unit = trimmed(end);
    if (unit.empty()) {
        inches = value;
        return true;
    }
    for (int type = 0; type < AUnits::kUnitTypeCount; ++type) {
        if (strcasecmp(unit.c_str(), AUnits::unitSymbol(type)) == 0) {
            inches = AUnits::unitToInch(value, type);
            return std::isfinite(inches);
        }
    }
    return false;
}

BOOL AViewOptDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_depthSpin.SetRange32(INT_MIN, INT_MAX);
    m_depthSpinChanged = false;
    return TRUE;
}

void AViewOptDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1048, m_depthEdit);
    DDX_Control(pDX, 1049, m_depthSpin);
    DDX_Text(pDX, 1046, m_name);
    DDX_Check(pDX, 1044, m_visible);
    exchangeLength(pDX, 1048, m_depth);
}
