/*
 * Shows two texts in a pair of read-only memos, marks the lines that differ and moves the caret
 * from mark to mark. SetOneSided builds the controls on its first call, so it has to come before a
 * text or a status can be shown. DoCompareText stores both texts and fills the memos; Compare then
 * works out the marked lines from the stored texts under the two ignore flags, and GotoChange and
 * HasChanges read that result. The memos are bare window handles, not components, so Layout sizes
 * them and the destructor ends them.
 */
#include "compare/schema/win/SchCmpDdlView.h"

#include <algorithm>

#include "compare/schema/SchCmpWizard.h"
#include "foundation/TextRules.h"
#include "ui/synedit/win/MemoMarkers.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/win/ContextMenuRoute.h"
#include "ui/win/RichMenuWin.h"

namespace qv {

namespace {

// The marker of a line that is only on its side: a pale background, red on the left (what the
// target lacks), green on the right (what the source lacks).
constexpr int kDiffMarker = 24;
constexpr int kStatusH = 20;

// The text with each line made comparable: names' case folded, and without blanks when asked.
std::wstring Comparable(const std::wstring& text, bool ignoreCase, bool ignoreBlanks) {
    // Blanks are spaces and tabs here. Line breaks stay, so a line number found in the result also
    // holds for the text in the memo: without blanks, "a  int\n b" becomes "aint\nb", still two
    // lines.
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (ignoreBlanks && (c == L' ' || c == L'\t')) continue;
        out += ignoreCase ? IdentUpper(c) : c;
    }
    return out;
}

} // namespace

QV_IMPLEMENT_CLASS(TSchCmpDdlView);
void TSchCmpDdlView::DefineProps(TClassBuilder<TSchCmpDdlView>&) {}

TSchCmpDdlView::TSchCmpDdlView(TComponent* owner) : TPanel(owner) {
    FBevelOuter = bvNone;
    FShowCaption = false;
}

TSchCmpDdlView::~TSchCmpDdlView() {
    // Destroying a parent window also destroys its children, so a memo may already be gone and its
    // handle is tested first.
    for (HWND& m : memo)
        if (m && ::IsWindow(m)) ::DestroyWindow(m);
}

void TSchCmpDdlView::SetOneSided(bool oneSided) {
    oneSided_ = oneSided;
    // The controls are built once; later calls change just the visibility, alignment and width set
    // at the end.
    if (!pnlLeft) {
        HandleNeeded();
        stBar = NewControl<TStatusBar>(Owner(), this, L"stBar", 0, 0, 10, kStatusH);
        stBar->SetAlign(alBottom);
        pnlLeft = NewControl<TPanel>(Owner(), this, L"pnlLeft", 0, 0, 300, 10);
        pnlLeft->SetAlign(alLeft);
        Splitter = NewControl<TSplitter>(Owner(), this, L"Splitter", 300, 0, 4, 10);
        Splitter->SetAlign(alLeft);
        pnlRight = NewControl<TPanel>(Owner(), this, L"pnlRight", 304, 0, 300, 10);
        pnlRight->SetAlign(alClient);
        for (TPanel* p : {pnlLeft, pnlRight}) {
            p->FBevelOuter = bvNone;
            p->FShowCaption = false;
        }
        RegisterSynMemoClasses();
        for (int side = 0; side < 2; ++side) {
            TPanel* host = side ? pnlRight : pnlLeft;
            memo[side] = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"",
                                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE,
                                           0, 0, 100, 100, host->Handle(), nullptr, nullptr, nullptr);
            // A memo that could not be created stays null, and the loops over both memos skip it.
            if (!memo[side]) continue;
            SharedRes().InitEditor(memo[side]);
            SetEditTabsAndLimit(memo[side], 4, 1048576);
            SetMemoReadOnly(memo[side], true);
            SetMemoOwnPopupOff(memo[side]);
            DefineMemoLineMarker(memo[side], kDiffMarker, side ? RGB(214, 245, 214) : RGB(255, 220, 220));
            RouteContextMenu(memo[side], [this, side](POINT p) { MenuAt(side, p); });
        }
        Splitter->OnMoved = [this](TObject*) {
            Layout();
            if (OnSplitterMoved) OnSplitterMoved();
        };
        OnResize = [this](TObject*) { Layout(); };
    }
    Splitter->SetVisible(!oneSided);
    pnlRight->SetVisible(!oneSided);
    pnlLeft->SetAlign(oneSided ? alClient : alLeft);
    // The splitter is 4 wide, so each pane gives up 2: a client width of 800 makes 398 + 4 + 398.
    if (!oneSided) pnlLeft->SetWidth(std::max(100, ClientWidth() / 2 - 2));
    Realign();
    Layout();
}

void TSchCmpDdlView::SetLeftWidth(int w) {
    if (oneSided_ || !pnlLeft) return;
    // Leaves at least 60 for the right pane, but the left pane's own 60 wins when both cannot fit:
    // at a client width of 500 the range is 60 to 440, at 100 the result is 60.
    pnlLeft->SetWidth(std::max(60, std::min(w, ClientWidth() - 60)));
    Realign();
    Layout();
}

void TSchCmpDdlView::Layout() {
    for (int side = 0; side < 2; ++side) {
        TPanel* host = side ? pnlRight : pnlLeft;
        if (memo[side] && host) ::MoveWindow(memo[side], 0, 0, host->ClientWidth(), host->ClientHeight(), TRUE);
    }
}

void TSchCmpDdlView::SetLexer(int dbType) {
    for (HWND m : memo)
        if (m) SharedRes().SetMemoLexer(m, dbType);
}

std::wstring TSchCmpDdlView::Text(int side) const {
    HWND m = memo[side];
    if (!m) return {};
    const int n = int(::SendMessageW(m, WM_GETTEXTLENGTH, 0, 0));
    // The reported length leaves out the closing null while the copy writes it, so the buffer gets
    // one character more and is then cut to the count really copied.
    std::wstring s(size_t(n) + 1, L'\0');
    s.resize(size_t(::SendMessageW(m, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

void TSchCmpDdlView::DoCompareText(const std::wstring& left, const std::wstring& right) {
    texts_[0] = left;
    // Without a right text Compare finds nothing to mark, whatever the caller passed.
    texts_[1] = oneSided_ ? std::wstring() : right;
    for (int side = 0; side < 2; ++side) {
        if (!memo[side]) continue;
        // Read-only mode is lifted just for the replacement and set again at once.
        SetMemoReadOnly(memo[side], false);
        ::SendMessageW(memo[side], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(texts_[side].c_str()));
        SetMemoReadOnly(memo[side], true);
        MemoGotoPos(memo[side], 0);
    }
    Compare();
}

void TSchCmpDdlView::Compare() {
    marked_[0].clear();
    marked_[1].clear();
    current_ = -1;
    if (!oneSided_ && !(texts_[0].empty() && texts_[1].empty()))
        DiffLines(Comparable(texts_[0], ignoreCase, ignoreBlanks), Comparable(texts_[1], ignoreCase, ignoreBlanks),
                  marked_[0], marked_[1]);
    for (int side = 0; side < 2; ++side) {
        if (!memo[side]) continue;
        // The same text is compared again when an ignore flag changes, so the marks of the last
        // run have to go first.
        ClearMemoLineMarkers(memo[side], kDiffMarker);
        for (int line : marked_[side]) AddMemoLineMarker(memo[side], line, kDiffMarker);
    }
}

bool TSchCmpDdlView::GotoChange(bool next) {
    // The changes in line order of either side, as one list of (line, side).
    std::vector<std::pair<int, int>> all;
    for (int side = 0; side < 2; ++side)
        for (int line : marked_[side]) all.push_back({line, side});
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end(), [](auto& a, auto& b) { return a.first == b.first; }), all.end());
    if (all.empty()) return false;
    int at = -1;
    if (next) {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].first > current_) {
                at = int(i);
                break;
            }
    } else {
        for (std::size_t i = all.size(); i-- > 0;)
            if (all[i].first < current_) {
                at = int(i);
                break;
            }
    }
    // Past the last or first mark current_ stays as it is, so the opposite direction still works
    // from there.
    if (at < 0) return false;
    current_ = all[std::size_t(at)].first;
    for (HWND m : memo) {
        if (!m) continue;
        MemoGotoLine(m, current_);
    }
    return true;
}

void TSchCmpDdlView::MenuAt(int side, POINT screen) {
    TPopupMenu menu(nullptr);
    HWND m = memo[side];
    AddMenuItem(&menu, menu.Items(), L"Copy", [m] { MemoCopy(m); });
    AddMenuItem(&menu, menu.Items(), L"Select All", [m] { MemoSelectAll(m); });
    AddMenuItem(&menu, menu.Items(), L"-", nullptr);
    const bool changes = HasChanges();
    AddMenuItem(
        &menu, menu.Items(), L"Next Change", [this] { GotoChange(true); }, changes);
    AddMenuItem(
        &menu, menu.Items(), L"Previous Change", [this] { GotoChange(false); }, changes);
    AddMenuItem(&menu, menu.Items(), L"-", nullptr);
    TMenuItem* ic = AddMenuItem(&menu, menu.Items(), L"Ignore Case", [this] {
        // Comparing again uses the stored texts and leaves the memos' contents alone; it also sets
        // current_ back to -1.
        ignoreCase = !ignoreCase;
        Compare();
    });
    ic->FChecked = ignoreCase;
    TMenuItem* ib = AddMenuItem(&menu, menu.Items(), L"Ignore Blanks", [this] {
        ignoreBlanks = !ignoreBlanks;
        Compare();
    });
    ib->FChecked = ignoreBlanks;
    menu.Popup(screen.x, screen.y, memo[side]);
}

} // namespace qv
