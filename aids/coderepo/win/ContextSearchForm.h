// The context search form: found objects on the left, the selected one's code with every match
// highlighted on the right, the search bar above and the refresh bar below. Docked in the
// "Context SQL Search" pane of an editor, or floating as the light bulb's popup (no bars).
// Search results arrive from the form's own search thread as sent messages; a message-only
// sink carries them to owners that have no window procedure of their own (the bulb).
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "aids/coderepo/RepoSearch.h"
#include "ui/synedit/win/LinesNavigator.h"
#include "ui/win/DockablePan.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class TAssistManager;

constexpr UINT WM_APP_SEARCHRESULT = 0x8200;
constexpr UINT WM_APP_SEARCHERROR = 0x8201;
constexpr UINT WM_APP_FILLRESULTS = 0x8202;
constexpr UINT WM_APP_DROPSEARCH = 0x8204; // the form frees its search thread (after a fault)

// The ini section of the bulb's popup placement: "Width", "Height", "TreeWidth", "ColWidth0".."4".
constexpr const wchar_t* kPopupIniSection = L"TfrmContextSearch_Popup";

// What the form needs of the target it serves (empty in a popup without one).
struct TContextSearchSite {
    HWND editor = nullptr;
    std::function<TAssistManager*()> assist;
    // A new editor document with the code, its file name and database.
    std::function<void(const std::wstring& code, const std::wstring& fileName, const std::wstring& db)> openCode;
};

// Delivers a search thread's results on the window thread of whoever made the sink.
class TRepoResultSink final : public TSmallWnd {
public:
    // accept: (match text, list) -> true when the owner took the list (moved out of it).
    explicit TRepoResultSink(std::function<bool(const std::wstring&, TFoundList&)> accept);
    // The deliver function of a search thread that reports to this sink.
    TBaseSearchThread::TDeliver Deliver() const;

protected:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::function<bool(const std::wstring&, TFoundList&)> accept_;
};
// Waits for a search thread on a window thread: dispatches the messages it sends meanwhile.
void PumpSentMessages();

class TfrmContextSearch final : public TSmallWnd {
public:
    // A child of parent (a pane's panel), or with popup a floating window owned by parent.
    TfrmContextSearch(HWND parent, bool popup, TContextSearchSite site);
    ~TfrmContextSearch() override;

    // Runs a search for the text (unless it is the current one or was ignored).
    void SetSearchText(const std::wstring& text);
    const std::wstring& SearchText() const { return FSearchText; }
    bool AutoMode() const;
    void SetAutoMode(bool on);
    // Results of a search for matchText; refused (false) when they answer an older search.
    bool TakeResults(const std::wstring& matchText, TFoundList& list);
    // The bulb's suggestions, shown as they are.
    void SetResults(TFoundList list, const std::wstring& matchText);
    void ClearResults();
    void FillTree();
    int ShowTop() const;
    void SetShowTop(int n);
    // Code and highlights of row (in tree order); reads the code once when it is not held.
    void ShowResult(int row);
    int RowCount() const;
    const TFoundObjInfo* ResultAt(int row) const;
    // Placed below the point (above the bulb when there is more room there) and shown.
    void Popup(POINT at, int iconHeight);
    void UpdateCodeRepository();
    void ResizeLayout(int w, int h);
    // The matches of the shown code, as UTF-16 ranges (start, end); Next puts the caret at the
    // end of the first range starting after the caret, Prior at the start of the last one
    // starting before it.
    const std::vector<std::pair<int, int>>& Ranges() const { return ranges_; }
    int CaretPos() const;
    void SetCaretPos(int pos);
    bool CanNext() const;
    bool CanPrior() const;
    void NextEntry();
    void PriorEntry();
    // Texts whose search ended in an engine fault: never searched again in this form.
    const std::set<std::wstring>& IgnoredTexts() const { return FIgnoreSearchText; }
    std::wstring ErrorHint() const;
    // The menu of the list or of the code viewer, as shown there (for the tests); the caller
    // destroys it.
    HMENU BuildMenu(bool forCode) const;
    // Runs a menu command of BuildMenu.
    void RunMenuCommand(int id);

    std::wstring FMatchText;
    std::function<void()> onClose; // the popup closes
    HWND tree = nullptr, code = nullptr, combo = nullptr, chkAuto = nullptr, edTop = nullptr, lblMsg = nullptr,
         btnRun = nullptr, btnCancel = nullptr, progress = nullptr, btnNext = nullptr, btnPrior = nullptr,
         imgError = nullptr, tip = nullptr;
    std::unique_ptr<TEditorLinesNavigator> navig;
    bool popup;
    bool FCancelUpdate = false;
    int codeReads = 0; // times a result's code was read from the repository

protected:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateControls();
    void OpenSelected();
    void SetIdleMessage();
    void UpdateActions();
    void Relayout(); // the layout for the current client size
    void OnSearchError(const std::wstring& matchText, const std::wstring& error);
    void SavePlacement();
    void ShowMenu(bool forCode, POINT at);
    void ForgetSearches(); // a reset: thread freed, results and message cleared, update stopped
    TContextSearchSite site_;
    std::vector<std::pair<int, int>> ranges_;
    std::set<std::wstring> FIgnoreSearchText;
    int resetHook_ = 0;
    int treeW_ = 325;
    std::wstring FSearchText;
    TFoundList FObjList;
    std::vector<int> order_; // tree rows -> FObjList positions
    int sortCol_ = -1;
    bool sortDesc_ = false;
    std::unique_ptr<TSQLSearchThread> FSearchThread;
    bool updating_ = false;
};

// The docked pane that holds the form.
class TContextHelpPan final : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    std::wstring PaneClassName() const override { return L"TContextHelpPan"; }
    void OnResize() override;
    std::unique_ptr<TfrmContextSearch> form;
};

// The editor's pane brought forward, or made in the editor's bottom tab area; null when the
// repository cannot be opened (its messages shown) or no pane could be made.
TContextHelpPan* ShowContextSearchPan(const TContextSearchSite& site);
TfrmContextSearch* FindContextSearchForm(HWND editor);
// The search of the words at the caret: explicit collects up to maxWords words around it
// (joined by OR, "Auto" unchecked); Auto mode the selection or the word at the caret.
void ContextSearchAtCaret(TfrmContextSearch& form, const std::vector<std::wstring>& lines, int caretLine, int caretCol,
                          const std::wstring& selection, bool explicitMode, const TKeyCheckHelper& filter,
                          int maxWords);

} // namespace qv
