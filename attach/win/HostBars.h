// The bars object of the product's .NET add-ins (an automation interface), through which the
// product menu, its context-menu entry and toolbar go into a host's own command bars; and the
// product's buttons in the plain toolbar of a host main window.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "attach/HostBars.h"

namespace qv {

class TTargetPref;

extern const IID IID_IQvHostBars;
// The class of each add-in family (hbNone has none).
const CLSID& HostBarsClassId(THostBarsClass cls);

// The bars object's own methods, in their order after IDispatch's.
struct IQvHostBars : public IDispatch {
    // The item appears in menu menuNo at pos and sends cmd to the target window; subNo: the
    // number of the submenu it opens, or 0.
    virtual HRESULT STDMETHODCALLTYPE AddMenuItem(BSTR text, int menuNo, int pos, int cmd, int state, int subNo,
                                                  HBITMAP bitmap) = 0;
    // The active editor window; (nullptr, FALSE) detaches.
    virtual HRESULT STDMETHODCALLTYPE SetTarget(HWND wnd, BOOL focusChange) = 0;
    // Called once before the object is released at unload.
    virtual HRESULT STDMETHODCALLTYPE Finish() = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowBars(HWND wnd, BOOL menu, BOOL ctxEntry, BOOL toolbar) = 0;
    // (nullptr, 0, 0, nullptr) is a separator.
    virtual HRESULT STDMETHODCALLTYPE AddToolbarItem(BSTR text, int cmd, int state, HBITMAP bitmap) = 0;
};

// The process's bars object, or nullptr until created.
IQvHostBars* HostBars();
// Creates the object of the add-in when there is none (a failure is reported once per process
// and traced); with one, shows hidden bars again.
bool PopupInitBars(const THostBarsAddIn& addIn, const TTargetPref* pref, HWND wnd);
void ShowHostBars(const TTargetPref* pref, HWND wnd, bool hide);
void ReShowHostBars(const TTargetPref* pref, HWND wnd);
// Finishes and releases the object (the module's unload).
void FreeHostBars();

// The sink that passes items to the object, with the pictures of the menu drawing.
class TComBarsSink : public THostBarsSink {
public:
    explicit TComBarsSink(IQvHostBars* bars) : bars_(bars) {}
    void AddMenuItem(const std::wstring& text, int menuNo, int pos, uint32_t cmd, int state, int subNo,
                     const wchar_t* icon, int iconState) override;
    void AddToolbarItem(const std::wstring& text, uint32_t cmd, int state, const wchar_t* icon) override;

private:
    IQvHostBars* bars_;
};

// The caption padded with blanks to width average characters of the screen's menu font.
std::wstring PadCaption(const std::wstring& caption, int width);

// The product's buttons at the end of a plain toolbar: a separator, then one button per
// command (0 a separator; commands without a row or a picture left out).
void AddToolbarButtons(HWND toolbar, const std::vector<uint32_t>& cmds);
// Removes buttons from the last one back while they are separators or product commands.
void RemoveToolbarButtons(HWND toolbar);
// The 16 x 16 picture of a command's button (the row's icon on white), nullptr without one;
// the caller frees it.
HBITMAP ToolbarButtonBitmap(uint32_t cmd);

} // namespace qv
