#include "editors/win/qvPrefIntf.h"

#include "foundation/Global.h"
#include "foundation/win/MySysUtilsWin.h"

namespace qv {

struct IqvApplication;

namespace {

std::wstring& DataDirCell() {
    static std::wstring d;
    return d;
}

template <class F>
F Proc(const wchar_t* module, const char* name) {
    return reinterpret_cast<F>(GetDllProc(module, EditorDataDir(), name));
}

} // namespace

std::wstring& EditorTargetName() {
    static std::wstring name = L"Quorvane Code Editor";
    return name;
}

void SetEditorDataDir(const std::wstring& dir) { DataDirCell() = dir; }
std::wstring EditorDataDir() { return DataDirCell().empty() ? GetDataDir() : DataDirCell(); }

void CallAttachWindow(HWND wnd) {
    if (auto f = Proc<void(WINAPI*)(HWND, const wchar_t*)>(HookLibName, "AttachWindow"))
        f(wnd, EditorTargetName().c_str());
}

void CallPrefsShow(HWND owner, INT_PTR mode) {
    if (auto f = Proc<void(WINAPI*)(const INT_PTR*, int)>(CoreLibName, "PrefsShow")) {
        const INT_PTR args[3] = {0, reinterpret_cast<INT_PTR>(owner), mode};
        f(args, 2);
    }
}

int CallDocumentManagerEntry(int kind, INT_PTR arg) {
    auto f = Proc<int(WINAPI*)(int, INT_PTR)>(CoreLibName, "DocumentManagerEntry");
    return f ? f(kind, arg) : 0;
}

HWND CallShowMdiTabs(HWND mdiClient, bool on) {
    auto f = Proc<HWND(WINAPI*)(HWND, BOOL)>(CoreLibName, "ShowMdiTabs");
    return f ? f(mdiClient, on ? TRUE : FALSE) : nullptr;
}

void CallLogErrorW(const std::wstring& text, int kind) {
    if (auto f = Proc<void(WINAPI*)(const wchar_t*, int)>(CoreLibName, "LogErrorW")) f(text.c_str(), kind);
}

IqvApplication* CallGetAppIntf() {
    IqvApplication* intf = nullptr;
    if (auto f = Proc<void(WINAPI*)(IqvApplication**)>(CoreLibName, "GetAppIntf")) f(&intf);
    return intf;
}

} // namespace qv
