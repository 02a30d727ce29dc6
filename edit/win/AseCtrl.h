// .NET hosts that edit SQL in the Actipro syntax editor: the product's add-in inside the host
// answers the adapter's questions through IAseEditor, for any editor window of the process.
// The interface reaches the engine through SetASE (the add-in hands it over) or by creating the
// add-in's COM object on the first Actipro window met (IsActiproEditor).
#pragma once
#include <windows.h>
#include <oaidl.h>

#include "edit/win/StandardEC.h"

namespace qv {

// {6F1C2B7E-3A54-4D2E-9B7A-5C1E8D0A4F21}: agreed with the product's add-ins.
extern const IID IID_IAseEditor;

// Every method takes the editor window first; positions are character offsets.
struct IAseEditor : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE IsEditor(HWND wnd, BYTE* flag) = 0;                        // 1
    virtual HRESULT STDMETHODCALLTYPE GetSelection(HWND wnd, TEditPos* pos, int* unused) = 0;    // 2
    virtual HRESULT STDMETHODCALLTYPE SetSelection(HWND wnd, int startPos, int endPos) = 0;      // 3
    virtual HRESULT STDMETHODCALLTYPE LineCount(HWND wnd, int* count) = 0;                       // 4
    virtual HRESULT STDMETHODCALLTYPE LineHeight(HWND wnd, int* pixels) = 0;                     // 5
    virtual HRESULT STDMETHODCALLTYPE LineLength(HWND wnd, int line, int* chars) = 0;            // 6
    virtual HRESULT STDMETHODCALLTYPE LineStart(HWND wnd, int line, int* pos) = 0;               // 7
    virtual HRESULT STDMETHODCALLTYPE LineOfPos(HWND wnd, int pos, int* line) = 0;               // 8
    virtual HRESULT STDMETHODCALLTYPE LineText(HWND wnd, int line, wchar_t* buf, int chars) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE TextLength(HWND wnd, int* chars) = 0;                      // 10
    virtual HRESULT STDMETHODCALLTYPE WholeText(HWND wnd, wchar_t* buf, int chars) = 0;          // 11
    virtual HRESULT STDMETHODCALLTYPE PutText(HWND wnd, BSTR text) = 0;                          // 12
    virtual HRESULT STDMETHODCALLTYPE Coord(HWND wnd, int pos, POINT* pt) = 0;                   // 13
    virtual HRESULT STDMETHODCALLTYPE PlaceAt(HWND wnd, int x, int y, POINT* place) = 0;         // 14
    virtual HRESULT STDMETHODCALLTYPE Scroll(HWND wnd, int line) = 0;                            // 15
};

// The classes of the add-in's objects the engine creates itself: the one for the Windows Forms
// build of the editor assembly, and the one for the others.
constexpr const wchar_t* kAseEditorClassId = L"{6F1C2B7E-3A54-4D2E-9B7A-5C1E8D0A4F22}";
constexpr const wchar_t* kAseEditorClassIdWinForms = L"{6F1C2B7E-3A54-4D2E-9B7A-5C1E8D0A4F23}";

// Drops the kept reference, asks intf for IAseEditor and keeps the answer; the query's result.
HRESULT SetASE(IUnknown* intf);
// The kept reference, nullptr when none (not add-ref'd).
IAseEditor* AseEditor();
// Releases the kept reference once (library unload).
void ReleaseASE();
// With no reference yet and an Actipro assembly loaded, creates the add-in's object of class
// clsid ("{...}") and keeps it; then asks it about wnd. False without a reference.
bool IsActiproEditor(TWndHandle wnd, const wchar_t* clsid);

class TActiproEC : public TStandardEC {
public:
    TActiproEC(TWndHandle _wnd, void* _wndProc, bool clone);

    std::wstring GetText() override;
    void SetText(const std::wstring& value) override;
    int GetCurSel(TEditPos* pos) override;
    void SetCurSel(TEditPos* pos) override;
    void DelCurSel(TEditPos* pos) override;
    int GetLineCount() override;
    int GetLineLen(int line_num) override;
    int GetLineNum(int line_pos) override;
    bool GetLine(TEditPos* pos) override;
    int GetLinePos(int line_num) override;
    int GetLineHeight() override;
    void PutText(const wchar_t* pch) override;
    TPoint GetCaret() override;
    TPoint GetCoord(int line_num, int line_pos) override;
    TPoint GetCoordPos(int cX, int cY) override;
    TRect ClientRect() override;
    void ScrollTopLine(int line_num) override;

    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;

private:
    HWND H() const { return reinterpret_cast<HWND>(wnd); }
};

} // namespace qv
