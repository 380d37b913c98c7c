// CDataExchange and the DDX_/DDV_ functions: moving dialog members to and from controls, with the
// framework's parsing, formatting and range messages.
//
// Numbers are shown as MFC shows them: %d, %u, and %.15g for doubles (%.6g for floats). When
// reading, surrounding blanks are allowed and anything else after the number is refused, as are
// values that do not fit the member, and infinities and NaNs. A refused entry shows the
// framework's message (box type MB_ICONEXCLAMATION), moves the focus to the control and makes
// UpdateData return FALSE:
//   "Please enter an integer."                      int
//   "Please enter a positive integer."              unsigned
//   "Please enter an integer between 0 and 255."    BYTE
//   "Please enter a number."                        double, float
//   "Please enter an integer between %1 and %2."    DDV_MinMaxInt, DDV_MinMaxUInt, DDV_MinMaxByte
//   "Please enter a number between %1 and %2."      DDV_MinMaxDouble (bounds shown with %.15g)
//   "Please enter no more than %1 characters."      DDV_MaxChars
// Range checks apply only when reading. Exchanging with a control that the template lacks is a
// programming error and throws std::logic_error.
#pragma once

#include "mfc/AfxTypes.h"

#include <string>
#include <vector>

class CDialog;
class CWnd;
struct ControlState;

// Thrown by CDataExchange::Fail and caught by UpdateData.
class CUserException {};

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate)
    {}

    // Records the control that the next DDV_ checks refer to, and returns it.
    ControlState& PrepareEditCtrl(int id);
    ControlState& PrepareCtrl(int id);
    // Ends the exchange as refused: the focus goes to the last prepared control.
    [[noreturn]] void Fail();
    // Shows message as the framework does for a refused value, then fails.
    [[noreturn]] void FailWithMessage(const std::string& message);
    // The radio buttons of the group that starts at firstId, in tab order.
    std::vector<ControlState*> radioGroup(int firstId);
    // Attaches a member handle to control id.
    void bindControl(int id, CWnd& control);

    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    int m_idLastControl = 0;
};

void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, BYTE& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
// 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// The index of the checked button of the radio group that starts at firstId, -1 for none.
void DDX_Radio(CDataExchange* pDX, int firstId, int& value);
// The selected entry of a combo box, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
// Attaches a member handle (CEdit, CButton, ...) to the control while the dialog is open.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minValue, BYTE maxValue);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minValue, double maxValue);
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);

// The text a double shows in a control ("%.15g"), for dialogs that write derived values.
std::string AfxFormatDouble(double value);
