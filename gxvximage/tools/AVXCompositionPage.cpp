/*
 * Runs the page of the composite view edit tool. It rebuilds its own rows from the children of the
 * composite view selected in the active view, and tracks one selected row and whether "Edit..."
 * applies. Check-box toggles and "View Options" answers become view attribute changes inside the
 * owning tool's preChangeObject/postChangeObject bracket, and each such change ends by rebuilding
 * the rows, so they show the view's state afterwards. onRender builds render settings from the
 * main package and the shared proposal, flattens the composite view, and centres the result on it
 * in the same database. The proposal takes the user's answers only when all of that succeeds.
 */
#include "tools/AVXCompositionPage.h"

#include "composition/AUROP_SelectSwap.h"
#include "composition/AVXComposition.h"
#include "composition/AVXRenderSettings.h"
#include "composition/RenderSettingsQuestion.h"
#include "image/AVXImage.h"
#include "host/tools/ATool.h"
#include "ui/AViewOptDialog.h"
#include "base/VxStringIds.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/progress/AProgressReporter.h"
#include "host/core/AUnits.h"
#include "mfc/AfxMessageBox.h"
#include "ui/VxFailureBox.h"

#include <algorithm>
#include <memory>

namespace {

// A depth as the user typed it: at least one decimal, and as many more (up to three) as the
// value has, so 0.25 reads 0.25 and not a rounded 0.2.
std::string lengthText(double value, const char* symbol)
{
    // Trims surplus zeros from the three-decimal text but never the one right after the point:
    // 0.25 gives "0.250", then "0.25"; 2.0 gives "2.000", "2.00", then stops at "2.0".
    std::string text = AString::format("%.3f", value).str();
    while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.')
        text.pop_back();
    return text + symbol;
}

// Lengths show in the unit of the active document's rulers; inches without a document.
int rulerUnitType(const ADocument* document)
{
    return document ? document->getUnitType() : AUnits::kInch;
}

bool isHidden(const AVXImage& view)
{
    return view.hasObjectFlag(kObjHidden);
}

}  // namespace

AVXCompositionPage::AVXCompositionPage(ATool* owner, AVXFlattenProposal& proposal)
    : APropertyPage(owner, IDD), m_tool(owner), m_proposal(proposal)
{
    // Loaded once here; sizeColumns uses their lengths as each column's least width.
    m_columnTitles[0] = AString::loadString(vxres::kViewsColumn).str();
    m_columnTitles[1] = AString::loadString(vxres::kDepthsColumn).str();
}

AVXCompositionPage::~AVXCompositionPage() = default;

void AVXCompositionPage::OnInitDialog()
{
    // Order matters: sizeColumns measures the rows just built, and selecting row 0 on an empty
    // list yields -1, which leaves "Edit..." disabled.
    updatePageFromTool();
    sizeColumns();
    userSelectRow(0);
}

AVXComposition* AVXCompositionPage::getComposition() const
{
    ADocView* view = ADocView::GetActiveView();
    if (!view)
        return nullptr;
    return dynamic_cast<AVXComposition*>(view->getSelection()->getSelectedChild(0));
}

const std::string& AVXCompositionPage::getColumnTitle(int column) const
{
    // An out-of-range column reads the nearest one: 5 reads column 1, -1 reads column 0.
    return m_columnTitles[std::clamp(column, 0, 1)];
}

int AVXCompositionPage::getColumnWidth(int column) const
{
    return m_columnWidths[std::clamp(column, 0, 1)];
}

std::string AVXCompositionPage::depthText(const AVXImage& view) const
{
    ADocView* active = ADocView::GetActiveView();
    const int unit = rulerUnitType(active ? active->GetDocument() : nullptr);
    const char* symbol = AUnits::unitSymbol(unit);
    // Depths are held in inches and converted to the ruler unit; a package with depth shows near
    // and far, each followed by the unit symbol and joined by " : ".
    if (view.getPackageType() == AVXImage::kPackageWithDepth)
        return lengthText(AUnits::inchToUnit(view.getNearDepth(), unit), symbol) + " : " +
               lengthText(AUnits::inchToUnit(view.getFarDepth(), unit), symbol);
    return lengthText(AUnits::inchToUnit(view.getDepth(), unit), symbol);
}

void AVXCompositionPage::updatePageFromTool()
{
    AVXComposition* composition = getComposition();
    if (!composition)
        return;
    // While false, onItemChanged does nothing; it is also false from construction until the first
    // rebuild that finds a composite view.
    m_listReady = false;
    const int count = composition->getChildCount();
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        // A child that is not a 3D image still gets a row with its name, but it stays unchecked,
        // shows no depth and has a null view, so it can be neither toggled nor edited.
        auto* view = dynamic_cast<AVXImage*>(composition->getChildAt(i));
        Row row;
        row.view = view;
        if (view) {
            row.name = view->getName().str();
            row.checked = !isHidden(*view);
            row.depth = depthText(*view);
        } else {
            row.name = composition->getChildAt(i)->getName().str();
        }
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    // A selection past the new end is cleared, e.g. row 4 selected when the list shrinks to 3 rows
    // becomes -1.
    if (m_selected >= getRowCount())
        m_selected = -1;
    m_listReady = true;
    // A selection that went with a surplus row, or a view that became one with depth, changes
    // what "Edit..." may do.
    onItemChanged(m_selected, false);
    // The base's own update runs after the rows and the "Edit..." state are current.
    APropertyPage::updatePageFromTool();
}

void AVXCompositionPage::sizeColumns()
{
    for (int column = 0; column < 2; ++column) {
        // Widths are in characters: a title of 5 characters and a longest text of 12 give 12.
        size_t width = m_columnTitles[column].size();
        for (const Row& row : m_rows)
            width = std::max(width, (column == 0 ? row.name : row.depth).size());
        m_columnWidths[column] = int(width);
    }
}

void AVXCompositionPage::onItemChanged(int row, bool checkToggled)
{
    if (!m_listReady)
        return;
    // "Edit..." follows the current selection, whatever row the notification names; a selected row
    // with a null view disables it.
    const AVXImage* selected = m_selected >= 0 ? m_rows[size_t(m_selected)].view : nullptr;
    m_editEnabled = selected && selected->getPackageType() != AVXImage::kPackageWithDepth;
    // Only a check-box toggle on a valid row goes on to change a view.
    if (!checkToggled || row < 0 || row >= getRowCount())
        return;
    AVXImage* view = m_rows[size_t(row)].view;
    if (!view)
        return;
    // Keeps the view's depth and changes only its visibility; since changeViewOptions rebuilds the
    // rows, a change that is refused puts the check box back to the view's real state.
    changeViewOptions(*view, view->getDepth(), m_rows[size_t(row)].checked ? 1 : 0);
}

int AVXCompositionPage::changeViewOptions(AVXImage& view, double depth, int visible)
{
    int done = 0;
    // When the bracket cannot open, the view is left alone and 0 is returned; postChangeObject
    // runs only after preChangeObject succeeded.
    if (m_tool->preChangeObject(0, nullptr)) {
        done = view.onSetAttributes(depth, visible);
        m_tool->postChangeObject(AString::loadString(vxres::kChange).c_str(), 0, 2);
    }
    // The list shows what the view is now, also when the change was not made.
    updatePageFromTool();
    return done;
}

void AVXCompositionPage::userSelectRow(int row)
{
    // Any out-of-range row, such as 0 on an empty list, clears the selection.
    m_selected = row >= 0 && row < getRowCount() ? row : -1;
    onItemChanged(m_selected, false);
}

void AVXCompositionPage::userCheckRow(int row, bool checked)
{
    // A click that leaves the state as it is issues no change and no undo step.
    if (row < 0 || row >= getRowCount() || m_rows[size_t(row)].checked == checked)
        return;
    m_rows[size_t(row)].checked = checked;
    onItemChanged(row, true);
}

void AVXCompositionPage::userDoubleClick(int row)
{
    userSelectRow(row);
    // userSelectRow has just recomputed m_editEnabled for this row.
    if (m_editEnabled)
        onEdit();
}

void AVXCompositionPage::onEdit()
{
    // A composite view must still be selected in the active view, and the selected row must hold a
    // view.
    if (!m_editEnabled || m_selected < 0 || !getComposition())
        return;
    AVXImage* view = m_rows[size_t(m_selected)].view;
    if (!view)
        return;
    AViewOptDialog dlg;
    dlg.m_name = view->getName().str();
    // The dialog starts from the view's current state: visible 1 unless the view is hidden.
    dlg.m_visible = isHidden(*view) ? 0 : 1;
    dlg.m_depth = view->getDepth();
    if (dlg.DoModal() != IDOK)
        return;
    // Cancel leaves the view as it is; OK applies visibility and depth together as one change.
    changeViewOptions(*view, dlg.m_depth, dlg.m_visible);
}

void AVXCompositionPage::onRender()
{
    AVXComposition* composition = getComposition();
    if (!composition)
        return;
    // The new image goes beside the composite view, in the same page of the active document.
    ADocument* document = ADocView::GetActiveView()->GetDocument();
    ADatabase* db = composition->getDatabase();
    // Nothing is rendered unless the composite view's database belongs to the active document.
    if (!db || !document || db->getOwnerDocument() != document)
        return;
    AVXImage* main = composition->getMainViewsPackage();
    // Without a main package nothing is flattened; the user only gets a message.
    if (!main) {
        AfxMessageBox(AString::loadString(vxres::kOnlyOne3DPackage).c_str(), MB_OK);
        return;
    }
    // Settings start from the main package and the last package name; the proposed view count
    // replaces the package's own only for a package without depth.
    AVXRenderSettings settings = AVXRenderSettings::fromMainPackage(*main, m_proposal.name.str());
    if (main->getPackageType() != AVXImage::kPackageWithDepth)
        settings.views = m_proposal.views;
    // If the user cancels the dialog, nothing is flattened and the proposal stays as it was.
    if (!askRenderSettings(settings))
        return;
    std::unique_ptr<AVXImage> image = flatten(*composition, settings);
    if (!image || !placeBeside(*composition, std::move(image)))
        return;
    // The proposal is updated only after the image has been placed, so a failure or a cancel keeps
    // the previous answers.
    m_proposal.views = settings.views;
    m_proposal.name = settings.packageName.c_str();
}

std::unique_ptr<AVXImage> AVXCompositionPage::flatten(AVXComposition& composition,
                                                      const AVXRenderSettings& settings)
{
    // The reporter lets the user cancel; after a cancel no failure message is shown.
    AProgressReporter progress(1, 1, vxres::kCreating);
    std::unique_ptr<AVXImage> image(composition.createFlattenedViewsPackage(settings, &progress));
    if (!image) {
        // A library exception gets its own message, in addition to the failure box shown when the
        // user did not cancel.
        if (composition.libraryThrew())
            AfxMessageBox(AVXComposition::kLibraryException, MB_OK);
        if (!progress.checkCancel())
            showFailure(AString::loadString(vxres::kFailedToFlattenCompositeView), composition.lastError(),
                        MB_ICONSTOP);
        return nullptr;
    }
    // The new image takes the package name from the settings.
    image->setName(settings.packageName.c_str());
    return image;
}

bool AVXCompositionPage::placeBeside(AVXComposition& composition, std::unique_ptr<AVXImage> image)
{
    ADocView* view = ADocView::GetActiveView();
    ASelection* selection = view->getSelection();
    ADocument* document = view->GetDocument();
    ADatabase* db = composition.getDatabase();
    // Centred on the composite view it was made from.
    const AFPoint mid = composition.getBoundingBox().CenterPoint();
    const AFPoint own = image->getBoundingBox().CenterPoint();
    image->move(mid.x - own.x, mid.y - own.y);

    AObList before;
    // The old selection is kept to restore it if insertion fails, and to form the undoable
    // selection swap if it succeeds.
    selection->getSelectedChildren(before);
    selection->resetSelection(0);
    bool inserted = false;
    if (m_tool->preChangeObject(0, nullptr))
        inserted = db->insertObject(image.get(), nullptr, 0, 0) != 0;
    if (!inserted) {
        if (m_tool->isChanging())
            m_tool->abortChangeObject();
        for (ARoot* item : before)
            selection->addSelection(static_cast<AObject*>(item), 0, 1);
        AfxMessageBox(AString::loadString(vxres::kFailedToFlattenCompositeView).c_str(), MB_ICONSTOP);
        return false;
    }
    // Released only after a successful insert, so the unique_ptr no longer deletes the inserted
    // image; on every failure path above it deletes the image.
    AVXImage* placed = image.release();
    // The selection swap is recorded only when the database records undo.
    if (db->hasObjectFlag(kObjRecordUndo)) {
        AObList after;
        after.AddTail(placed);
        document->getUndoList().addOp(new AUROP_SelectSwap(document, before, after));
    }
    // The bracket closes under the "Flatten Composite View" label, and then the new image becomes
    // the selection.
    m_tool->postChangeObject(AString::loadString(vxres::kFlattenCompositeView).c_str(), 0, 2);
    selection->addSelection(placed, 0, 1);
    return true;
}
