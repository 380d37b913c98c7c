/*
 * Implements the print fields shared by the package dialogs. The constructor ties the name edit to
 * the OK rule. DoDataExchange exchanges the shared fields, then a subclass's extra fields, then
 * applies the OK rule. askUntilUsable wraps DoModal in a loop with a caller-supplied check.
 */
#include "ui/APrintSettingsDlg.h"

#include "ui/ANameGate.h"
#include "ui/VxInches.h"
#include "ui/VxSettingsCheck.h"

APrintSettingsDlg::APrintSettingsDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
    onEditChange(kNameEdit, [this] { ANameGate::onNameEdited(*this, kNameEdit, m_okButton); });
}

BOOL APrintSettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}

void APrintSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_okButton);
    DDX_Text(pDX, kResolutionEdit, m_printerResolution);
    DDX_Text(pDX, kLensLpiEdit, m_lensLpi);
    DDX_Text(pDX, kNameEdit, m_name);
    DDX_Text(pDX, kOutputWidthEdit, m_outputWidth);
    DDX_Radio(pDX, kVerticalRadio, m_orientation);
    // Comes after the shared fields, so a subclass may read them. Also comes before the OK rule,
    // so the rule sees every field exchanged.
    exchangeMore(pDX);
    ANameGate::enableOk(m_name, m_okButton);
}

bool APrintSettingsDlg::askUntilUsable(const std::function<std::string()>& whyUnusable)
{
    // The width left as shown is what is used; what the user types is kept as typed, also when
    // the dialog comes back.
    m_outputWidth = inchesAsShown(m_outputWidth);
    for (;;) {
        if (DoModal() != IDOK)
            return false;
        // The check runs on the members that OK has just read; an empty text means the entries are
        // usable.
        const std::string why = whyUnusable();
        if (why.empty())
            return true;
        // The members keep the user's entries, so the next DoModal's first exchange shows them
        // again.
        showUnusableSettings(*this, why);
    }
}
