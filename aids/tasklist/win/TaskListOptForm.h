// The "Tasks and Reminders Options" dialog over the store's settings: files filter, folders,
// sub-folders and delay; the database scan entries, system objects and delay; the automatic
// update. After OK a running scanner is told what changed.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "explorer/DbTree.h"

#include "aids/tasklist/TaskListOptions.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfmTaskListOpt : public TBaseForm {
    QV_CLASS(TfmTaskListOpt, TBaseForm)
public:
    explicit TfmTaskListOpt(TComponent* owner);
    TGroupBox *GroupBox1, *GroupBox2;
    TLabel *Label1, *lblFolders, *Label2, *lblSchemas, *Label3;
    TEdit *edFileFlt, *edFileDelay, *edDBDelay;
    TCheckBox *chbScanSubfld, *chbSystemObj, *chbAutoUpdate;
    TListView *lvFolders, *lvSchemas;
    TButton *sbNewFld, *sbDelFld, *sbNewSch, *sbDelSch, *btnOK, *btnClose;
    unsigned changeFlag = 0;

    void FromOptions(const TTaskListOptions& o);
    TTaskListOptions ToOptions() const;
    void EnableCtrls();
    // Deletes the selected item of lv, selects the one at its place and sets bit in changeFlag.
    void DelItems(TListView* lv, unsigned bit);
    // A folder or a scan entry added as the buttons add them.
    void AddFolder(const std::wstring& folder);
    void AddEntry(const std::wstring& entry);
};

// What "Add new schema" offers: the saved connections with their managers, and the caller's
// context (the connection of that value, its database and schema), when there is one.
struct TTaskObjChoice {
    std::vector<TDbTreeConn> conns;
    int64_t ctxConn = -1;
    std::optional<TDbTreeContext> ctx;
};
// Set by the editor side of the process; none: "Add new schema" offers no connections.
void SetTaskListObjectChoice(std::function<TTaskObjChoice()> choice);

// The scan entries of a tree's checks, walked in display order: a checked database, schema or
// object gives one entry (what is below it is not visited); a checked or partly checked
// connection or folder, and a partly checked database or schema, is walked into. Each entry
// names the connection, then the database ("Database" where the server has none), schema and
// object, each in double quotes, joined with ".".
std::vector<std::wstring> TaskScanEntriesOf(TDbTreeModel& tree);

// The dialog open now (tests drive it), else nullptr.
TfmTaskListOpt* OpenTaskListOptions();
// Shows the dialog modally over the store in dir; after OK saves and asks a running scanner
// (from sender's window) to rescan what changed. True after OK.
bool ShowTaskListOptions(const std::wstring& dir, HWND sender);

} // namespace qv
