// pgAdmin's query windows as the document manager's documents: every attached query editor (a
// target) is one, named by the file in its window's caption. The adapter subclasses pgAdmin's
// main window so that closing goes through the manager (its Save Documents question), and
// watches the main toolbar's new-query button: once pgAdmin enables it, the tabs of the last run
// are restored. A new document is a new query window (command 1246); a file is opened by
// dropping it onto a new one (docmng/win/FileDrop.h).
#pragma once
#include <windows.h>

#include "docmng/win/DocumentsIntf.h"
#include "foundation/win/Subclass.h"

namespace qv {

class TTargetPref;

class TPGADocumentManager final : public TSubclass {
public:
    static constexpr UINT kNewQuery = 1246, kSaveQuery = 126;
    explicit TPGADocumentManager(HWND mainWnd);
    ~TPGADocumentManager() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The host's document list (a reference the caller releases).
    IqvDocuments* Documents();
    HWND Toolbar() const { return toolbar; }
    // How long NewDocument waits for pgAdmin's new query window.
    DWORD newWaitMs = 10000;

private:
    void TimerTick();
    HWND toolbar = nullptr;
    UINT_PTR timer = 0;
    IqvDocuments* docs_ = nullptr;
};

// Set once a query window was closed through the adapter: pgAdmin's own list of its windows is
// then stale, so its closing ends the process right after.
extern bool PgaDocumentClosed;

// The target list's call for its first target: for pgAdmin ("pgAdmin3.exe" in the options'
// executables) the adapter on the main window and the document manager over it.
void AttachHostDocManager(TTargetPref* pref, HWND wnd);
// The adapter made by AttachHostDocManager, nullptr when none.
TPGADocumentManager* PgaDocumentManager();
// Ends the host adapters' subclasses (the engine unloads).
void FreeHostDocAdapters();

} // namespace qv
