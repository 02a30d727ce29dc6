// The tabbed editor's calls into the engine library (CoreLibName) and the hook
// library (HookLibName), both in the data folder. Each call looks its export up anew (a
// module already loaded is taken, else it is loaded from the data folder and kept) and does
// nothing, answering the value noted, when the library or the export is missing: the editor
// then edits and saves files alone.
#pragma once
#include <windows.h>

#include <string>

namespace qv {

struct IqvApplication;

// The process-wide target name every attach passes ("Quorvane Code Editor" until "-tn:").
std::wstring& EditorTargetName();

void CallAttachWindow(HWND wnd);                        // nothing
void CallPrefsShow(HWND owner, INT_PTR mode);           // nothing
int CallDocumentManagerEntry(int kind, INT_PTR arg);    // 0
HWND CallShowMdiTabs(HWND mdiClient, bool on);          // nullptr
void CallLogErrorW(const std::wstring& text, int kind); // nothing (kind 1: shown as an error)
IqvApplication* CallGetAppIntf();                       // nullptr

// The folder the two libraries are loaded from (the executable's "data\" unless set).
void SetEditorDataDir(const std::wstring& dir);
std::wstring EditorDataDir();

} // namespace qv
