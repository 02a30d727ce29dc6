// The side-by-side text compare windows. TfmFileDiffBase shows two texts aligned row by row
// (scs/ScsTextDiff decides the rows, changes, marks and the change bar): line numbers in a
// gutter coloured by the row's kind, added rows tinted blue, deleted red, modified green with
// their changed characters in a darker green, a frame around the current change, synchronised
// scrolling of both sides, Previous and Next, Ignore Case and Ignore Blanks, and the change bar
// at the right whose click or drag scrolls there. TfmTextDiff is the modal Original / Modified
// review (ShowTextDiff: refactoring's preview and every caller that asks the user to accept a
// changed text); TfmSCSRepFileDiff the "File Differences" windows of the source-control tasks
// (several may be open; each joins the project's window list). RunExternalDiffTool starts the
// compare tool of the settings instead.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "scs/ScsTextDiff.h"
#include "scs/ScsUi.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfmFileDiffBase;

// One side's rows: gutter, line texts, tints, character marks and the current change's frame.
class TDiffMemo : public TCustomControl {
    QV_CLASS(TDiffMemo, TCustomControl)
public:
    explicit TDiffMemo(TComponent* owner) : TCustomControl(owner) {}
    TfmFileDiffBase* form = nullptr;
    int side = 0;
    TDiffMemo* partner = nullptr;
    std::function<void(const std::wstring& file)> onDropFile; // a file dropped on the side
    int TopRow() const { return topRow; }
    int VisibleRows();
    // Scrolls so row is the first visible one (clamped); the partner follows when sync is set.
    void SetTopRow(int row, bool sync);
    void UpdateScrollBars();
    // The selection: from anchor to caret, in rows and characters of this side's lines. Picked
    // with the mouse (Shift extends it), Ctrl+A selects everything; Ctrl+C, Ctrl+Insert and the
    // context menu's Copy put the side's own lines of it on the clipboard.
    TDiffPos selAnchor, selCaret;
    bool HasSelection() const { return !(selAnchor == selCaret); }
    std::wstring SelectedText() const;
    void SelectAll();
    void ClearSelection();
    bool CopySelection() const;
    // The place under a point of the client area.
    TDiffPos PosAt(int x, int y);

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    void Paint(HDC dc, const RECT& client) override;
    void WndProc(TMessage& m) override;

private:
    int topRow = 0, scrollX = 0;
    bool selecting = false;
    int CharWidth(HDC dc);
    int RowCount() const;
    int TextX() const;
    const std::vector<std::wstring>& Lines() const;
    void PaintSelection(HDC dc, const RECT& client, int row, int y, const std::wstring& line, int textX);
};

// The change bar: every row of the whole compare on its height.
class TDiffBar : public TCustomControl {
    QV_CLASS(TDiffBar, TCustomControl)
public:
    explicit TDiffBar(TComponent* owner) : TCustomControl(owner) {}
    TfmFileDiffBase* form = nullptr;

protected:
    void Paint(HDC dc, const RECT& client) override;
    void WndProc(TMessage& m) override;

private:
    bool dragging = false;
    void ScrollAt(int y);
};

class TfmFileDiffBase : public TBaseForm {
    QV_CLASS(TfmFileDiffBase, TBaseForm)
public:
    explicit TfmFileDiffBase(TComponent* owner);
    TPanel* pnlTop;    // the sides' labels (hidden when a form has none)
    TPanel* pnlBottom; // the buttons and option boxes
    TPanel* pnlLeft;
    TPanel* pnlRight;
    TSplitter* Splitter; // between the sides: dragged, the left side takes that share of the width
    TDiffMemo* memoLeft;
    TDiffMemo* memoRight;
    TDiffBar* pbChanges;
    TStatusBar* stBar;
    TButton* btnPrev;
    TButton* btnNext;
    TButton* btnAbort;
    TCheckBox* chbIgnoreCase;
    TCheckBox* chbIgnoreBlanks;

    // The left text from the file f1 (or list1 when f1 is empty) against f2 (or list2); doTrim
    // drops blank lines at both ends first. A file that cannot be read is reported and its side
    // is compared empty.
    void DoCompare(const std::wstring& f1, const std::wstring& f2, bool showWaitCursor, bool doTrim);
    void DoCompareText(const std::wstring& txt1, const std::wstring& txt2, bool showWaitCursor);
    void ScrollToLine(int row);
    // Previous (-1) or Next (+1) change.
    void StepChange(int delta);
    void ClearResult();

    std::vector<std::wstring> list1, list2; // the input lines before a compare
    std::vector<std::wstring> src1, src2;   // each side's lines as shown
    TTextDiff diff;
    int gutterW = 0; // 0 while no compare result is shown
    int curDiff = -1;
    static constexpr int lineH = 14;
    bool Comparing() const { return comparing; }
    // The status bar's two panels: the count (" 2 differences found") and the elapsed time.
    std::wstring StatusText() const { return stBar->PanelText(0); }
    std::wstring ElapsedText() const { return stBar->PanelText(1); }

    // Places the panels and buttons; forms with more buttons place theirs after it.
    virtual void LayoutControls();

protected:
    void WndProc(TMessage& m) override;

private:
    bool comparing = false, cancel = false, closeRefused = false;
    double leftShare = 0.5; // the left side's part of the sides' width
    void Recompare();
};

class TfmTextDiff : public TfmFileDiffBase {
    QV_CLASS(TfmTextDiff, TfmFileDiffBase)
public:
    explicit TfmTextDiff(TComponent* owner);
    ~TfmTextDiff() override;
    TLabel* Label1;
    TLabel* Label2;
    TButton* btnOk;
    TButton* btnCancel;
    void LayoutControls() override;
};

// Shows OrgText on the left ("Original") and NewText on the right ("Modified") modally; true
// when the user closed it with Ok.
bool ShowTextDiff(const std::wstring& newText, const std::wstring& orgText);
// The modal compare while it is open (tests drive it), else nullptr.
TfmTextDiff* OpenTextDiff();

class TfmSCSRepFileDiff : public TfmFileDiffBase, public IScsWindow {
    QV_CLASS(TfmSCSRepFileDiff, TfmFileDiffBase)
public:
    explicit TfmSCSRepFileDiff(TComponent* owner);
    ~TfmSCSRepFileDiff() override;
    TLabel* lbLeft;
    TLabel* lbRight;
    void CloseWindow() override;
    void LayoutControls() override;
};

// A "File Differences" window: the left file (or leftText when given) against the right file,
// trimmed, under the two titles.
TfmSCSRepFileDiff* ShowRepFileDiff(const std::wstring& leftFile, const std::wstring& rightFile,
                                   const std::wstring& ltitle, const std::wstring& rtitle,
                                   const std::wstring* leftText);
// The "File Differences" windows open now, oldest first.
std::vector<TfmSCSRepFileDiff*> OpenRepFileDiffs();

class TfmFileDiff;

// A side's drag target: pressed, the pointer becomes a cross that frames the window under it and
// names that window in the side's combo box; released over a window, that window is the side.
class TDiffTarget : public TCustomControl {
    QV_CLASS(TDiffTarget, TCustomControl)
public:
    explicit TDiffTarget(TComponent* owner) : TCustomControl(owner) {}
    TfmFileDiff* form = nullptr;
    int side = 0;
    bool Dragging() const { return capture; }

protected:
    void Paint(HDC dc, const RECT& client) override;
    void WndProc(TMessage& m) override;

private:
    bool capture = false;
    HWND wndTrg = nullptr; // the window framed now
    std::wstring strPrev;  // the side's name before the drag
    void Frame(HWND w);    // draws (or, drawn again, removes) the frame on w
    void Follow(POINT screen);
};

// "Text Compare": two files or editor windows, each side named in its combo box by a file path
// or a window reference ("caption   (Window:1A2B)"), chosen from the recent names, with "...",
// by dropping a file on its side, or given by the command. Refresh compares them. One window a
// process: opening it again replaces it.
class TfmFileDiff : public TfmFileDiffBase {
    QV_CLASS(TfmFileDiff, TfmFileDiffBase)
public:
    explicit TfmFileDiff(TComponent* owner);
    ~TfmFileDiff() override;
    TPanel* pnlNames; // the top panel: the two names
    TComboBox* cbLeft;
    TComboBox* cbRight;
    TButton* sbOpenLeft;
    TButton* sbOpenRight;
    TDiffTarget* sbTargetLeft;
    TDiffTarget* sbTargetRight;
    TButton* btnCompare;
    TButton* btnClose;
    void LayoutControls() override;
    // Loads a side from the name in its combo box (a window's text, a file, else empty); both
    // sides holding text compare.
    void LoadSide(int side);
    // Checks both names (an error box for each fault) and compares; false when it did not.
    bool Refresh(bool byUser);
    // A file dropped on a side names it and loads it.
    void SideDropped(int side, const std::wstring& file);
    void MruLoad();
    void MruSave();
    // The recent-names file ("FileDiff.mru" in the per-user folder).
    static std::wstring MruFile();
    // Revisions mode: "caption=file" lines; a side named by a caption compares that file, and
    // the recent names play no part.
    std::vector<std::wstring> histItems;
    bool RevisionsMode() const { return revisions; }
    void SetRevisions(std::vector<std::wstring> items);
    // The file a side's name stands for.
    std::wstring GetFile(const std::wstring& name) const;

private:
    bool revisions = false;
};

// The compare of the editor window trgWnd with nothing yet (other 0), a file the user chooses
// (other 1) or a second window; with a compare tool in the settings that tool instead.
void ShowFileDiff(uintptr_t trgWnd, uintptr_t other, const std::wstring& tool = {});
// "Compare Script Revisions": the editor window wnd (none when 0) on the left, and to pick on
// either side the revisions, "caption=file" lines.
void ShowScriptRevisions(uintptr_t wnd, std::vector<std::wstring> revisions);
// The window while it is open, else nullptr.
TfmFileDiff* OpenFileDiff();
// The whole text of a window as lines: an attached editor's through its editor, another
// window's window text.
std::vector<std::wstring> ReadTargetText(uintptr_t wnd);
// The caption that names a window in a side's combo box, with its reference suffix.
std::wstring GetWndTitle(uintptr_t wnd);

// Starts the compare or merge tool of the command line cmd (ExternalDiffCommand); nothing waits
// for it. False when it could not be started.
bool RunExternalDiffTool(const std::wstring& cmd, const std::wstring& left, const std::wstring& right,
                         const std::wstring& out, const std::wstring& ltitle, const std::wstring& rtitle);

} // namespace qv
