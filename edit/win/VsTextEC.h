// The Visual Studio text views: the native text editor pane ("VsTextEditPane") of Visual Studio
// and Management Studio through the SDK's IVsTextView and IVsTextLines, and the WPF editor of
// newer versions ("HwndWrapper..." windows) through the view object the product's add-in hands
// over (IQvTextView), which also draws marks for the engine. Positions are columns of their
// line, as in the column adapters.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "edit/win/DimensionEC.h"

namespace qv {

// The places of the SDK interfaces the adapters call; the other places are declared so that the
// method tables line up and are never called.
struct TVsTextSpan {
    long iStartLine, iStartIndex, iEndLine, iEndIndex;
};

struct IVsTextLines : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Place3() { return E_NOTIMPL; } // LockBuffer
    virtual HRESULT STDMETHODCALLTYPE Place4() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place5() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place6() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place7() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place8() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place9() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place10() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE GetLengthOfLine(long iLine, long* piLength) = 0; // 11
    virtual HRESULT STDMETHODCALLTYPE GetLineCount(long* piLineCount) = 0;             // 12
    virtual HRESULT STDMETHODCALLTYPE Place13() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place14() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place15() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place16() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place17() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place18() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place19() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place20() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place21() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place22() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place23() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place24() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place25() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place26() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place27() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place28() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place29() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place30() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place31() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place32() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place33() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place34() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place35() { return E_NOTIMPL; } // GetLineText
    virtual HRESULT STDMETHODCALLTYPE CopyLineText(long iStartLine, long iStartIndex, long iEndLine, long iEndIndex,
                                                   wchar_t* pszBuf, long* pcchBuf) = 0; // 36
    virtual HRESULT STDMETHODCALLTYPE ReplaceLines(long iStartLine, long iStartIndex, long iEndLine, long iEndIndex,
                                                   const wchar_t* pszText, long iNewLen,
                                                   TVsTextSpan* pChangedSpan) = 0; // 37
};

// {BB23A14B-7C61-469A-9890-A95648CED5E6}
extern const IID IID_IVsTextView;
struct IVsTextView : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Place3() { return E_NOTIMPL; } // Initialize
    virtual HRESULT STDMETHODCALLTYPE Place4() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place5() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place6() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place7() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE GetSelection(long* piAnchorLine, long* piAnchorCol, long* piEndLine,
                                                   long* piEndCol) = 0; // 8
    virtual HRESULT STDMETHODCALLTYPE SetSelection(long iAnchorLine, long iAnchorCol, long iEndLine,
                                                   long iEndCol) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE Place10() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place11() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place12() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place13() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place14() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place15() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE GetTextStream(long iTopLine, long iTopCol, long iBottomLine, long iBottomCol,
                                                    BSTR* pbstrText) = 0;     // 16
    virtual HRESULT STDMETHODCALLTYPE GetBuffer(IVsTextLines** ppBuffer) = 0; // 17
    virtual HRESULT STDMETHODCALLTYPE Place18() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place19() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place20() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place21() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place22() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place23() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place24() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place25() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place26() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place27() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place28() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place29() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place30() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place31() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place32() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place33() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place34() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE GetPointOfLineColumn(long iLine, long iCol, POINT* ppt) = 0; // 35
    virtual HRESULT STDMETHODCALLTYPE GetLineHeight(long* piLineHeight) = 0;                       // 36
    virtual HRESULT STDMETHODCALLTYPE Place37() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Place38() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE SetTopLine(long iBaseLine) = 0; // 39
};

// The view object of the product's Visual Studio add-in (agreed with it).
// {9B7E2C31-5A44-4F0B-8E61-2D3C7A90B010}
extern const IID IID_IQvTextView;
struct IQvTextView : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE SetMarks(const int32_t* marks, int32_t count, BYTE* accepted) = 0;   // 1
    virtual HRESULT STDMETHODCALLTYPE GetView(IUnknown** view) = 0;                                        // 2
    virtual HRESULT STDMETHODCALLTYPE GetEditorWindow(HWND* wnd) = 0;                                      // 3
    virtual HRESULT STDMETHODCALLTYPE GetClientRect(long* left, long* top, long* right, long* bottom) = 0; // 4
    virtual HRESULT STDMETHODCALLTYPE GetZoom(long* percent) = 0;                                          // 5
    virtual HRESULT STDMETHODCALLTYPE GetConnectionString(BSTR* text) = 0;                                 // 6
    virtual HRESULT STDMETHODCALLTYPE GetTopRightOffset(long* pixels) = 0;                                 // 7
};

class TVsTextEC : public TDimensionEC {
public:
    TVsTextEC(TWndHandle _wnd, void* _wndProc, bool clone);
    ~TVsTextEC() override;

    std::wstring GetText() override;
    int GetCurSel(TEditPos* pos) override; // -2 without a view
    void SetCurSel(TEditPos* pos) override;
    void DelCurSel(TEditPos* pos) override;
    int GetLineCount() override;
    int GetLineLen(int line_num) override;
    bool GetLine(TEditPos* pos) override;
    int GetLineHeight() override;
    void PutText(const wchar_t* pch) override;
    TPoint GetCoord(int line_num, int line_pos) override;
    TPoint GetCoordPos(int cX, int cY) override;
    TPoint GetCoordPosByMouse(TWndHandle trmWnd) override;
    void ScrollTopLine(int line_num) override;
    // Takes the view on first use: from the window's first extra pointer here.
    virtual bool CheckView();

    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;

    IVsTextLines* iLines = nullptr;
    IVsTextView* iView = nullptr;

protected:
    bool CheckLines();
    void DropView();
};

class TWpfTextEdit : public TVsTextEC {
public:
    TWpfTextEdit(TWndHandle _wnd, void* _wndProc, bool clone);
    ~TWpfTextEdit() override;

    int GetLineHeight() override;
    TPoint GetCaret() override;
    TPoint GetCoord(int line_num, int line_pos) override;
    TRect ClientRect() override;
    int GutterWidth() override;
    bool UseAdornments() override { return !noAdorn; }
    bool AddAdornment(int code, int color, int line, int sPos, int ePos, bool isHot) override;
    int GetTopRightOffset() override;
    // From the window's user data, where the attach export keeps the add-in's view object.
    bool CheckView() override;

    // Takes the add-in's view object at viewPtr; false when it is not one.
    bool ChangeView(intptr_t viewPtr);
    void ResetView();
    std::wstring GetConnStr();
    // The last mark in the current batch holds exactly these values.
    bool CheckAdornment(int code, int color, int line, int sPos, int ePos) const;

    std::vector<int32_t> adBuf;
    int newCnt = 0;
    bool adChanged = false;
    IQvTextView* iQvView = nullptr;
    intptr_t qvPtr = 0;
    bool noAdorn = false;

private:
    int Zoom(); // percent; 100 without a view object
    void Append(int32_t v);
};

// The add-in's view object that the view interface obj gives (one reference), or nullptr.
IQvTextView* QvTextViewOf(IUnknown* obj);

} // namespace qv
