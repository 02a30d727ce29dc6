// The repository browser's small dialogs: "Lock Files" (the lockable files a prepare-lock task
// found, with the reason for the lock), "Create Folder" (a new repository folder with its log
// message) and "Delete Items" (the repository items to delete, checked, with the log message).
// Each starts its task with a progress window and closes.
#pragma once
#include <string>
#include <vector>

#include "scs/ScsItems.h"
#include "scs/ScsUi.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfmSCSRepLock : public TBaseForm, public IScsWindow {
    QV_CLASS(TfmSCSRepLock, TBaseForm)
public:
    explicit TfmSCSRepLock(TComponent* owner);
    ~TfmSCSRepLock() override;
    TMemo* mmMessage;
    TCheckBox* cbSelect;
    TButton *btnOk, *btnCancel;
    TLabel* lblInfo;
    TVirtualStringTree* lvFiles;
    bool SetEngineItems(const ISCSEngineItems& list) override;
    void CloseWindow() override { Close(); }
    void FillFilesList();
    void UpdateLockButtons();
    void Ok();
    // The listed items (those named db/Types/file), in row order.
    std::vector<TSCSEngineItem*> rows;

private:
    ISCSEngineItems target_items;
    bool arrived = false;
};

class TfmSCSCreateFolder : public TBaseForm, public IScsWindow {
    QV_CLASS(TfmSCSCreateFolder, TBaseForm)
public:
    explicit TfmSCSCreateFolder(TComponent* owner);
    ~TfmSCSCreateFolder() override;
    TEdit* edFldName;
    TMemo* memoMsg;
    TButton *btnOk, *btnCancel;
    std::wstring FPath;
    void CloseWindow() override { Close(); }
    void Ok();
};

class TfmSCSDeleteItems : public TBaseForm, public IScsWindow {
    QV_CLASS(TfmSCSDeleteItems, TBaseForm)
public:
    explicit TfmSCSDeleteItems(TComponent* owner);
    ~TfmSCSDeleteItems() override;
    TVirtualStringTree* lvItems;
    TMemo* memoMsg;
    TButton *btnOk, *btnCancel;
    void SetItems(const ISCSEngineItems& items);
    void CloseWindow() override { Close(); }
    void Ok();
    struct TRow {
        TSCSEngineItem* item;
        std::wstring repPath, localPath;
    };
    std::vector<TRow> rows;

private:
    ISCSEngineItems FItems;
};

// The lock dialog of a prepare-lock task (shown now, its list arrives later).
IScsWindow* NewRepLockWindow();
void ShowCreateFolder(const std::wstring& path);
// Nothing when a delete dialog is open already.
void ShowDeleteItems(const ISCSEngineItems& items);
TfmSCSRepLock* OpenRepLock();
TfmSCSCreateFolder* OpenCreateFolder();
TfmSCSDeleteItems* OpenDeleteItems();

} // namespace qv
