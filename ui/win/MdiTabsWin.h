// The document tab strip on a real MDI client: the client and each document window are
// subclassed to keep the tabs in step; the strip is a pane window laid over the top (or
// bottom) of the client's non-client area, and the documents are kept maximized.
#pragma once
#include <windows.h>

#include <memory>

#include "foundation/CommandTable.h"
#include "foundation/win/Subclass.h"
#include "ui/MdiTabs.h"

namespace qv {

class TMdiClient : public TSubclass, public TMdiTabsHost {
public:
    explicit TMdiClient(HWND client);
    ~TMdiClient() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    bool IsMaximized() const;
    HWND GetActiveWnd() const;
    void SetActiveWnd(HWND doc);
    void CloseChildWnd(HWND doc);
    void Refresh();
    void TabsInit();

    std::uintptr_t ActiveDoc() override { return reinterpret_cast<std::uintptr_t>(GetActiveWnd()); }
    bool IsModified(std::uintptr_t doc) override;
    std::wstring FileName(std::uintptr_t doc) override;
    std::wstring DocHint(std::uintptr_t doc) override;
    std::wstring DocText(std::uintptr_t doc) override;
    void CloseDoc(std::uintptr_t doc) override { CloseChildWnd(reinterpret_cast<HWND>(doc)); }
    void ActivateDoc(std::uintptr_t doc) override { SetActiveWnd(reinterpret_cast<HWND>(doc)); }
    void TabMoved(int oldIdx, int newIdx) override;
    void TabManager() override;
    void OpenFolder(const std::wstring& file) override;
    bool HostIsScrivlet() override;
    void FrameChanged() override { Refresh(); }
    TColor PanelColor() override;
    void TabCreated(TMdiTab& tab) override;
    void TabFreed(TMdiTab& tab) override;

    TMdiTabsPan* tabs = nullptr;

private:
    void MaximizeActive();
    bool dying = false;
};

// The client registered on wnd ("Subclass.MdiClient"), nullptr when none.
TMdiClient* FindMdiClient(HWND wnd);
// show: the strip of wnd's MDI client (wnd 0: the first "MDIClient" of the foreground
// window's top-level window), made once; returns the strip's window, 0 without a client.
// show false frees the client's strip and returns 0.
HWND ShowMdiTabsImpl(HWND wnd, bool show);
// Every strip of this module freed (the module unloads).
void FreeMdiClients();

// Documents answer these (the product's tabbed editor): 1 = modified; a pointer to the file
// name (0 for none). The frame is told of moved tabs.
constexpr UINT WM_DOC_ISMODIFIED = 0x1600, WM_DOC_FILENAME = 0x1601, WM_APP_TABMOVED = WM_APP + 0x11E;

} // namespace qv
