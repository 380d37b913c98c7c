// AVXCompositionPage: the page of the composite view edit tool. It lists the views (3D images)
// of the composite view selected in the active view, each with a check box for its visibility
// and its depth in the document's unit, lets the user show, hide and move views in depth (each
// change one undo step, "Change"), and renders the whole composite view into one new 3D image
// placed beside it ("Render...", undone as "Flatten Composite View").
//
// The list is held by the page itself: rows with their texts, check state and view, one
// selected row, and the notifications a list control sends, which the user* calls stand for.
#pragma once

#include "host/controls/APropertyPage.h"
#include "host/core/AString.h"

#include <memory>
#include <string>
#include <vector>

class AVXComposition;
class AVXImage;
class AVXRenderSettings;
class ATool;

// What "Render Settings" proposes: the number of views (for a main package without depth) and
// the package name. The tool keeps it with its settings; the page stores the user's answers
// back after a flatten.
struct AVXFlattenProposal {
    static constexpr int kDefaultViewCount = 8;
    int views = kDefaultViewCount;
    AString name;
};

class AVXCompositionPage : public APropertyPage {
public:
    static constexpr unsigned IDD = 10531;
    static constexpr int kViewList = 1161;
    static constexpr int kEditButton = 1043;
    static constexpr int kRenderButton = 1049;

    // One row of the view list.
    struct Row {
        std::string name;      // column "Views": the view's name
        std::string depth;     // column "Depths": depth, or near and far depth
        bool checked = false;  // the view is visible
        AVXImage* view = nullptr;
    };

    // proposal belongs to owner and lives as long as it.
    AVXCompositionPage(ATool* owner, AVXFlattenProposal& proposal);
    ~AVXCompositionPage() override;

    // Page start: the two columns, the rows, the columns sized to fit, the first row selected.
    void OnInitDialog();
    // Shows the composite view's views: one row each, in child order, surplus rows removed.
    // Without a composite view the list stays as it is.
    void updatePageFromTool() override;

    // The composite view the page works on: the active view's first selected object when it is
    // one, else null (and then the page's actions do nothing).
    AVXComposition* getComposition() const;

    // --- The list as it is shown ------------------------------------------------------------
    const std::string& getColumnTitle(int column) const;
    // In characters: as wide as the wider of the column's title and its longest text.
    int getColumnWidth(int column) const;
    int getRowCount() const { return int(m_rows.size()); }
    const Row& getRow(int row) const { return m_rows.at(size_t(row)); }
    // The selected row, or -1.
    int getSelectedRow() const { return m_selected; }
    // "Edit..." is enabled while a row of a view without depth is selected.
    bool isEditEnabled() const { return m_editEnabled; }

    // --- What the user does -----------------------------------------------------------------
    // Selects row (-1 clears the selection).
    void userSelectRow(int row);
    // Clicks row's check box when its state differs from checked: shows or hides the view.
    void userCheckRow(int row, bool checked);
    // Selects row and, when "Edit..." is then enabled, edits it.
    void userDoubleClick(int row);
    // "Edit...": "View Options" for the selected row's view; OK applies its visibility and
    // depth as one change.
    void onEdit();
    // "Render...": asks "Render Settings", flattens and places the new image in the document.
    void onRender();

private:
    // The list's notification that row's state changed; checkToggled when its check box did.
    void onItemChanged(int row, bool checkToggled);
    // Applies a view's options as one undo step labelled "Change"; 1 when applied.
    int changeViewOptions(AVXImage& view, double depth, int visible);
    // The composite view rendered with settings, named and given their print; null after a
    // failure, which is told unless the user cancelled.
    std::unique_ptr<AVXImage> flatten(AVXComposition& composition, const AVXRenderSettings& settings);
    // Puts image beside composition as one undo step and selects it; false when it cannot.
    bool placeBeside(AVXComposition& composition, std::unique_ptr<AVXImage> image);
    std::string depthText(const AVXImage& view) const;
    void sizeColumns();

    ATool* m_tool;
    AVXFlattenProposal& m_proposal;
    std::vector<Row> m_rows;
    int m_selected = -1;
    bool m_listReady = false;
    bool m_editEnabled = false;
    std::string m_columnTitles[2];
    int m_columnWidths[2] = {0, 0};
};
