// Stand-in for the bars object of the product's .NET add-ins: it keeps the menus it is given by
// number (an item lands at its position in its menu), the toolbar, the active window and the
// visibility, and records every call; a chosen command goes to the active window as WM_COMMAND,
// as the add-ins do. Registered as the class object of one add-in class for this process.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "attach/win/HostBars.h"

namespace qv {

class TBarsStandIn : public IQvHostBars {
public:
    struct TItem {
        std::wstring text;
        int cmd = 0, state = 0, subNo = 0;
        bool bitmap = false;
    };
    std::map<int, std::vector<TItem>> menus; // by menu number
    std::vector<TItem> toolbar;
    std::vector<std::wstring> calls; // "AddMenuItem", "SetTarget", ... in order
    HWND target = nullptr;
    HWND barsWnd = nullptr; // the window of the last ShowBars
    bool showMenu = false, showCtx = false, showToolbar = false;
    int finished = 0;
    long refs = 1;

    // Empties what the host shows (the add-ins rebuild their bars from scratch each time).
    void Clear();
    // The command of the item the user picks in menu n at pos, sent to the active window.
    bool Click(int menuNo, int pos);
    // A Windows popup of menu n and its submenus, as the host would show it (caller destroys).
    HMENU MakeMenu(int menuNo) const;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); } // owned by the test
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AddMenuItem(BSTR text, int menuNo, int pos, int cmd, int state, int subNo,
                                          HBITMAP bitmap) override;
    HRESULT STDMETHODCALLTYPE SetTarget(HWND wnd, BOOL focusChange) override;
    HRESULT STDMETHODCALLTYPE Finish() override;
    HRESULT STDMETHODCALLTYPE ShowBars(HWND wnd, BOOL menu, BOOL ctxEntry, BOOL tb) override;
    HRESULT STDMETHODCALLTYPE AddToolbarItem(BSTR text, int cmd, int state, HBITMAP bitmap) override;
};

// Makes bars the object that creating class cls gives in this process; false when COM refuses.
// The registration ends with RevokeBarsStandIn.
bool RegisterBarsStandIn(TBarsStandIn& bars, const CLSID& cls);
void RevokeBarsStandIn();

} // namespace qv
