// The DDL pane: a docked, read-only SQL code view of one object's DDL at the bottom of the
// editor that asked, captioned with the object's name and hinted "SQL code for " + the name.
// Every request from an editor makes a new pane; the user closes them.
#pragma once
#include <windows.h>

#include <string>

#include "ui/win/DockablePan.h"

namespace qv {

class TDdlView : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    std::wstring PaneClassName() const override { return L"TDdlView"; }
    void OnResize() override;
    // The page: the text with the SQL colours of the database kind (-1 none).
    void SetPage(const std::wstring& text, int dbType);
    std::wstring Text() const;
    HWND memo = nullptr;
};

// A new DDL pane for the editor window; nullptr (logged) when no pane could be made. hint: the
// tab's hint, "SQL code for " + caption when empty.
TDdlView* ShowDdlView(HWND editorWnd, const std::wstring& caption, const std::wstring& text, int dbType,
                      const std::wstring& hint = {});

} // namespace qv
