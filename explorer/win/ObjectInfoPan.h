// The object-information pane: an object's information page (explorer/ObjectInfo) laid out as
// aligned blocks with section headers and, for an object with columns, its columns with key
// marks, types, nullability and comments. Docked at the bottom of the editor that asked; every
// request makes a new pane, the user closes them.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "explorer/ObjectInfo.h"
#include "ui/win/DockablePan.h"

namespace qv {

class TObjectInfoView;

class TObjectInfoPan : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    ~TObjectInfoPan() override;
    std::wstring PaneClassName() const override { return L"TObjectInfoPan"; }
    void OnResize() override;
    // Reads the text into rows (columns: the object's, or none) and shows them.
    void SetInfo(const std::wstring& text, const std::vector<TInfoColumn>* columns);
    const std::vector<TInfoRow>& Rows() const { return FRows; }
    // The x offsets the last layout gave each row's cells (client pixels, before scrolling).
    const std::vector<std::vector<int>>& CellX() const { return FCellX; }
    HWND View() const;

private:
    friend class TObjectInfoView;
    std::vector<TInfoRow> FRows;
    std::vector<std::vector<int>> FCellX;
    std::unique_ptr<TObjectInfoView> FView;
};

// A new information pane for the editor window; nullptr (logged) when none could be made.
TObjectInfoPan* ShowObjectInfo(HWND editorWnd, const std::wstring& objName, const std::wstring& text,
                               const std::vector<TInfoColumn>* columns);

} // namespace qv
