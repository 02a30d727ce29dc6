// "Schedule Repository Updates": a choice of database objects and a transfer between database,
// workspace and repository becomes a job of the system's task scheduler, which the command-line
// utility runs without windows. The task runs as the interactive user with the user's own
// logon: the dialog asks for no Windows password and keeps none.
#pragma once
#include <string>
#include <vector>

#include "schedule/Schedule.h"
#include "scs/ScsTree.h"
#include "scs/ScsUi.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfmSCSSchedule : public TBaseForm, public IScsWindow {
    QV_CLASS(TfmSCSSchedule, TBaseForm)
public:
    explicit TfmSCSSchedule(TComponent* owner);
    ~TfmSCSSchedule() override;
    TVirtualStringTree* itemList;
    TEdit *edTaskName, *edSchedule, *edUser;
    TComboBox *cbOperation, *cbConn;
    TButton *btnSchedule, *btnConns, *btnOk, *btnApply;
    void SetItems(const IDBItemList& its);
    void FillConnections(const std::wstring& caption);
    void EnableOk();
    // "..." beside the connections: the options dialog on its connections page, then the list
    // again from what it wrote, the chosen connection kept.
    void btnConnsClick();
    // The job text OK hands to the scheduler.
    std::wstring JobText();
    void CloseWindow() override { Close(); }
    IDBItemList FItems;
};

// Opens the dialog for the items (one per process; an open one is closed first) with the
// database-to-repository operation preselected when fromDatabase is set.
void ShowSCSSchedule(const IDBItemList& items, bool fromDatabase);
TfmSCSSchedule* OpenSCSSchedule();
// The schedule every schedule dialog of the process edits.
TSchedulePars& SCSSchedulePars();

} // namespace qv
