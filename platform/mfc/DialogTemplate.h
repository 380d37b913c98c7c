// DialogTemplate: the layout of a dialog resource as data: its ID, its title and its controls in
// tab order. A module registers its templates once (as Windows loads them from the module's
// resources); CDialog(id) finds them by ID when it opens.
#pragma once

#include "mfc/AfxTypes.h"

#include <string>
#include <vector>

enum class ControlKind {
    Static,    // a label or display-only text; never takes the focus
    GroupBox,  // a frame with a caption; never takes the focus
    Edit,
    PushButton,
    CheckBox,     // toggles itself when clicked
    RadioButton,  // checks itself and unchecks the rest of its group when clicked
    ComboBox,     // a drop-down list of entries with one selected
    Spin,         // an up-down button beside an edit
    Custom,       // any other control a module places (a list view, a slider)
};

// Style bits of a control in a template.
inline constexpr unsigned kStyleGroup = 0x1;  // starts a new group (ends the radio group before)
inline constexpr unsigned kStyleDisabled = 0x2;
inline constexpr unsigned kStyleReadOnly = 0x4;  // edits only
inline constexpr unsigned kStyleHidden = 0x8;

struct ControlTemplate {
    ControlTemplate(int controlId, ControlKind controlKind, std::string caption = {}, unsigned styleBits = 0)
        : id(controlId), kind(controlKind), text(std::move(caption)), style(styleBits)
    {}
    int id;
    ControlKind kind;
    std::string text;  // the caption of labels, buttons and group boxes; edits start empty
    unsigned style;    // kStyle* bits
};

struct DialogTemplate {
    UINT id = 0;
    std::string title;
    std::vector<ControlTemplate> controls;
};

// Makes a template known under its ID (a later one with the same ID replaces it).
void AfxRegisterDialogTemplate(DialogTemplate dialogTemplate);
// The registered template of an ID; false when there is none.
bool AfxFindDialogTemplate(UINT id, DialogTemplate& found);
