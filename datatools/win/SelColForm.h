// The two modal source dialogs of the rule grid: "Select Lookup Column" browses the
// connection's catalogue (databases, schemas, tables and views, columns, loaded as the nodes
// open) with a preview of a table's first rows; "Select Library Data Column" browses the sample
// library's tables with their rows. Both give a dotted path of node names and remember, for the
// process, which nodes were open (and the lookup dialog its preview and tree width). The
// decisions they share are datatools/LookupDialogs.h.
#pragma once
#include <windows.h>

#include <string>

#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistUnit.h"
#include "ui/win/BaseForm.h"
#include "ui/win/SplitterEx.h"

namespace qv {

class TTablePan;

class TfmSelColumn : public TBaseForm {
    QV_CLASS(TfmSelColumn, TBaseForm)
public:
    explicit TfmSelColumn(TComponent* owner);
    ~TfmSelColumn() override;
    TAssistManager* am = nullptr;
    TAssistData ad;
    bool FNoDb = false;
    std::wstring colName, curTbl;
    TTablePan* tabPan = nullptr;
    TTreeView* TV = nullptr;
    TSplitterEx* splitter = nullptr; // the kind the form layer would swap a plain one for
    TPanel* pnlTab = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    TButton* btnPreview = nullptr;
    bool Preview() const { return FPreview; }
    void SetPreview(bool on);
    // Fills the tree from the manager's cache and restores what the last opening left.
    void Fill(TAssistManager& m, const std::wstring& select);
    // The node a dotted path names below start (the roots for nullptr), levels loaded on the
    // way; the last node matched, or nullptr.
    TTreeNode* Locate(TTreeNode* start, const std::wstring& path);
    void Expand(TTreeNode* node);
    std::wstring NodePath(TTreeNode* node) const;
    void RefreshPreview();
    void UpdateOk();

private:
    void Layout();
    void AddObjects(TTreeNode* parent, int arr, TObjSet kinds, bool columns);
    bool FPreview = false;
};

class TfmSelLibData : public TBaseForm {
    QV_CLASS(TfmSelLibData, TBaseForm)
public:
    explicit TfmSelLibData(TComponent* owner);
    ~TfmSelLibData() override;
    std::wstring colName;
    TTreeView* TV = nullptr;
    TDrawGrid* grdData = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    void Fill(const std::wstring& select);
    void Expand(TTreeNode* node);
    void ShowRows();
    void UpdateOk();
    std::vector<std::vector<std::wstring>> rows; // what the grid shows

private:
    void Layout();
};

// The modal dialogs; true exactly on "OK" (colName then holds the chosen path). With browseOnly
// the library dialog only shows the library: "OK" is hidden, "Cancel" reads "OK", and the value
// is left as it was.
bool SelectLookupColumn(TAssistManager& am, std::wstring& colName);
bool SelectLibDataColumn(std::wstring& colName, bool browseOnly);

} // namespace qv
