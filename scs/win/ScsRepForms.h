// The repository's windows of the tasks: "Commit Changes to Repository" (the pending changes a
// commit task collected, checked and commented before they go), the single "History" window
// of a path's revisions with their files, and the compare windows of the compare tasks. Their
// texts and rules are scs/ScsBrowserRules'.
#pragma once
#include <memory>
#include <vector>

#include "scs/ScsItems.h"
#include "scs/ScsRows.h"
#include "scs/ScsUi.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfmSCSRepCommit : public TBaseForm, public IScsWindow {
    QV_CLASS(TfmSCSRepCommit, TBaseForm)
public:
    explicit TfmSCSRepCommit(TComponent* owner);
    ~TfmSCSRepCommit() override;
    TPanel* pnInfo;
    TGroupBox *gbComments, *gbChanges;
    TSplitter* spInfo;
    TMemo* mmMessage;
    TVirtualStringTree* lvChanges;
    TLabel* lblInfo;
    TCheckBox* cbSelect;
    TButton *btnShowDiff, *btnOk, *btnCancel;
    // The rows in their order (checked items first).
    std::vector<TSCSStatusItem*> rows;
    bool SetStatusList(std::unique_ptr<TSCSStatusItems>& list) override;
    void CloseWindow() override { Close(); }
    void FillChanges();
    void UpdateCommitButtons();
    void Ok();
    bool Owns() const { return stat_items != nullptr; }

protected:
    void WndProc(TMessage& m) override;

private:
    void KeepChangesRoom();
    std::unique_ptr<TSCSStatusItems> stat_items;
    bool arrived = false;
};

class TfmSCSRepViewHistory : public TBaseForm, public IScsWindow {
    QV_CLASS(TfmSCSRepViewHistory, TBaseForm)
public:
    explicit TfmSCSRepViewHistory(TComponent* owner);
    ~TfmSCSRepViewHistory() override;
    TDateTimePicker *dtpFrom, *dtpTo;
    TCheckBox* chbShowAll;
    TVirtualStringTree *lvHistory, *lvFiles;
    TMemo* mmComments;
    // The revisions above the files, the comments below them: a splitter between each two.
    TPanel* pnHistory;
    TSplitter *spHistory, *spComments;
    TButton *btnShowChanges, *btnClose;
    void SetHistory(const std::wstring& path, std::unique_ptr<TSCSHistoryItems> list);
    void FillHistory();
    void FillHistoryFiles();
    void UpdateHistoryButtons();
    void ShowChanges();
    void CloseWindow() override { Close(); }
    // The history rows shown, in their order.
    std::vector<TSCSHistoryItem*> shown;
    std::wstring target;

protected:
    void WndProc(TMessage& m) override;

private:
    // The files' list keeps at least the splitters' least size between them.
    void KeepFilesRoom();
    std::unique_ptr<TSCSHistoryItems> hist_items;
    TSCSHistoryItem* Current();
    int curRow = -1, curFile = -1;
};

class TfmSCSCompare : public TBaseForm, public IScsWindow {
    QV_CLASS(TfmSCSCompare, TBaseForm)
public:
    TfmSCSCompare(TComponent* owner, std::vector<TSCSCompareItem> items, TSCSCompareKind kind);
    ~TfmSCSCompare() override;
    TVirtualStringTree* lvObjects;
    TButton *btnShowDiff, *btnShowHist, *btnClose;
    std::vector<TSCSCompareItem> items;
    TSCSCompareKind kind;
    void UpdateCompareButtons();
    void ShowFor(bool history);
    void CloseWindow() override { Close(); }
    int cur = -1; // the row with the focus
};

// The commit window a commit task fills later (shown now, waiting for its list).
IScsWindow* NewRepCommitWindow();
// The single history window, showing list now (it owns it).
void ShowHistoryList(const std::wstring& path, std::unique_ptr<TSCSHistoryItems> list);
void ShowSCSCompare(std::vector<TSCSCompareItem> items, TSCSCompareKind kind);
// The open windows (tests look at them).
TfmSCSRepCommit* OpenRepCommit();
TfmSCSRepViewHistory* OpenRepHistory();
std::vector<TfmSCSCompare*> OpenScsCompares();

// A status mark: the small green corner of a changed row's status cell.
void DrawStatusMark(HDC dc, const RECT& cell);

} // namespace qv
