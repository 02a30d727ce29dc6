// The explorer's object actions that need a window: the "Update Statistics" dialog, the "New DB
// Object" chooser, and the entry points the explorer pane's command handler calls for a selected
// tree node (DROP with its question, statistics, the generated statements on the clipboard, the
// routine call as a new document). The statements themselves are built in explorer/OEStatements.
//
// Entry points for the pane (node is the tree node the command is for; model is the pane's
// TqvDbTreeView model, bound to the target's completion manager):
//   Drop (menu 106, Delete key)  OECanDrop to enable; OEDropNode to run it.
//   Update Statistics...         OECanUpdateStatistics to enable; OEUpdateStatistics to run it.
//   Copy SQL Code as (bit 24)    OECopySqlAs with the statement kind (TOEStmtKind) of the id and
//                                the copy-SQL style its style number names (null: none).
//   Execute... (107)             OEExecuteDocument gives the call text and the new document's
//                                name; the pane opens it in the host (TTargetManager::OpenNewFile)
//                                and copies its state to the new target.
//   New DB Object                OEChooseNewObject with the create units' object types.
// The generated statements' length is added to typedQV when it is given (the target's
// statist.typedQV).
#pragma once
#include "explorer/OEStatements.h"
#include "ui/win/BaseForm.h"

#include <atomic>
#include <string>
#include <vector>

namespace qv {

class TAssistManager;
class TDbTreeModel;
class TCopySqlPref;

class TfrmUpdateStat : public TBaseForm {
    QV_CLASS(TfrmUpdateStat, TBaseForm)
public:
    explicit TfrmUpdateStat(TComponent* owner);
    ~TfrmUpdateStat() override;

    TGroupBox* RadioGroup;
    std::vector<TRadioButton*> choices;
    TButton *btnExec, *btnCancel;
    TPanel* pnlLog;
    TRichEdit* logMemo;
    TPanel* pnlProgress;
    TButton* btnStop;
    TProgressBar* ProgressBar;

    TAssistManager* FAm = nullptr;
    PAssistData FAd = nullptr;

    // Whether the kind has statements (Greenplum counts as PostgreSQL).
    static bool SuppotsDB(TDbType dbType);
    // Shows the dialog for the request of a schema (no object level) or a table; true when it
    // was closed after a run, false on Cancel or when no dialog was shown.
    static bool Execute(TAssistManager* am, PAssistData ad);

    // The log's text as the user reads it.
    std::wstring LogText() const;
    bool Running() const { return running_; }
    void btnExecClick();
    void btnStopClick() { stop_ = true; }

protected:
    void WndProc(TMessage& m) override;

private:
    void Log(const std::wstring& text, TStatLogKind kind);
    std::vector<const TUpdateStatRow*> rows_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
};

class TfrmNewDBObject : public TBaseForm {
    QV_CLASS(TfrmNewDBObject, TBaseForm)
public:
    explicit TfrmNewDBObject(TComponent* owner);
    TListView* ListView;
    TPanel* pnlBottom;
    TButton *btnOk, *btnClose;
    void ListViewChange();
};

// The dialogs open now (tests drive them), else null.
TfrmUpdateStat* OpenUpdateStatDialog();
TfrmNewDBObject* OpenNewDBObjectDialog();

// ---- Entry points of the pane's commands ----

// Whether the node can be dropped by the explorer itself (its statement or its kind's template
// in the target's refactoring rules exists, and the connection is free).
bool OECanDrop(const TDbTreeModel& model, PVirtualNode node, const TrfRulesPref* rules = nullptr);
// Builds the statement (the rules' template for the kind first, then the built-in one), asks
// the statement's question and on Yes runs it, shows the server's error when it failed,
// reloads the tree from a refreshed cache and, when the statement says so, posts WM_APP + 282
// (the connection's catalogue changed) to target. True when the statement ran without error.
bool OEDropNode(HWND target, TDbTreeModel& model, PVirtualNode node, int32_t* typedQV,
                const TrfRulesPref* rules = nullptr);
// The request of a table or schema node, and whether its kind has statistics statements.
bool OECanUpdateStatistics(const TDbTreeModel& model, PVirtualNode node);
bool OEUpdateStatistics(TDbTreeModel& model, PVirtualNode node);
// Puts the node's statement of kind k on the clipboard, converted by style when given. False
// when there is no statement for the node or the clipboard refused it.
bool OECopySqlAs(TDbTreeModel& model, PVirtualNode node, int k, wchar_t addDelim, const TCopySqlPref* style,
                 int32_t* typedQV);
// The routine call of the node and the name of the document it opens in ("name yyyy-MM-dd
// HH-mm-ss.sql"); false when the node's kind has no call.
bool OEExecuteDocument(TDbTreeModel& model, PVirtualNode node, std::wstring& text, std::wstring& fileName,
                       int32_t* typedQV);
// The kind of object to create, one item per create unit (its object type's caption), the one
// named like preselect (ignoring case) selected, else the first: the chosen index, or -1 on
// Cancel or without items.
int OEChooseNewObject(const std::vector<std::wstring>& objectTypes, const std::wstring& preselect = L"");

} // namespace qv
