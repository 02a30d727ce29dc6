#include "exec/worker/win/SyntaxPan.h"

#include "exec/worker/ExecProtocol.h"

#include <map>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/PtrRegistry.h"
#include "foundation/SysSeams.h"
#include "foundation/UserFile.h"
#include "ui/PanMenu.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {
constexpr std::uint32_t kRepaintTimer = 1, kRepaintGapMs = 100, kRepaintRetryMs = 10;

std::wstring Stamp() {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(SysSeams().nowLocal(), y, m, d, h, n, s, ms);
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%04d-%02d-%02d %02d-%02d-%02d", y, m, d, h, n, s);
    return buf;
}
} // namespace

std::map<UINT_PTR, HWND>& TSyntaxPan::HiddenPanes() {
    static std::map<UINT_PTR, HWND> m;
    return m;
}

void CALLBACK TSyntaxPan::FreeHiddenPane(HWND, UINT, UINT_PTR id, DWORD) {
    GuardBoundary([] { return std::wstring(L"Messages pane: freeing a hidden pane"); },
                  [&] {
                      ::KillTimer(nullptr, id);
                      auto it = HiddenPanes().find(id);
                      if (it == HiddenPanes().end()) return;
                      const HWND w = it->second;
                      HiddenPanes().erase(it);
                      auto* p = dynamic_cast<TSyntaxPan*>(GetPan(w));
                      if (p && !::IsWindowVisible(w)) DestroyPaneWindow(p);
                  });
}

TMsgPaneHighlight& MsgPaneHighlighter() {
    static TMsgPaneHighlight p = nullptr;
    return p;
}

TSyntaxPan::TSyntaxPan(std::uintptr_t code, TPanSite* site, std::intptr_t data) : TDockableDataPan(code, site, data) {
    pnlColor = kMsgPaneColor;
    isFocus = 2;
    hintsOn = true;
    AddScrollBars(0, 0, 0, false);
}

TSyntaxPan::~TSyntaxPan() {
    if (invTimer_ && site) site->KillTimer(kRepaintTimer);
}

TPNSyntaxRow* TSyntaxPan::AddRow(int errLine, const std::wstring& errMsg, int iconId, int errPos, int errLen) {
    return rows.AddRow(errLine, errMsg, iconId, errPos, errLen);
}

void TSyntaxPan::Clear() {
    TDockableDataPan::Clear();
    if (TPanNode* st = scroll->FindKid(pnStatus)) scroll->kids.Delete(st, true);
    rows.isErrors = false;
}

void TSyntaxPan::PaintNow() {
    if (invTimer_) site->KillTimer(kRepaintTimer);
    invTimer_ = false;
    lastInv_ = SysSeams().tickCount();
    TDockableDataPan::Repaint();
}

void TSyntaxPan::Repaint() {
    const std::uint32_t now = SysSeams().tickCount();
    if (lastInv_ != 0 && now - lastInv_ < kRepaintGapMs) {
        if (!invTimer_) {
            invTimer_ = true;
            site->SetTimer(kRepaintTimer, kRepaintRetryMs);
        }
        return;
    }
    PaintNow();
}

void TSyntaxPan::OnTimer(std::uint32_t id) {
    if (id != kRepaintTimer) {
        TDockableDataPan::OnTimer(id);
        return;
    }
    if (SysSeams().tickCount() - lastInv_ >= kRepaintGapMs) PaintNow();
}

void TSyntaxPan::ScrollToEnd() {
    scroll->AdjustRect();
    if (mdown.flag) return; // the user holds the scroll bar
    if (root->Bottom() > PanelHeight() - kStatusHeight) SetScroll(stScrollV, 1.0f);
}

void TSyntaxPan::PopupOnShow() {
    // Made anew each time: the user's custom commands may have changed since the last one.
    popup = std::make_unique<TPanMenu>();
    popup->AddItem(miCopyLine, L"Copy Line to Clipboard");
    popup->AddItem(miCopyAll, L"Copy All to Clipboard");
    popup->AddItem(miSaveAs, L"Save As...");
    popup->AddSeparator();
    popup->AddItem(miSearchWeb, L"Search Web for Help With This Error...");
    AddCustomCommands(*popup, L"", true, false);
    popup->AddSeparator();
    popup->AddItem(miMultiLine, L"Multiline Text");
    const auto* under = dynamic_cast<const TPNSyntaxRow*>(nPopup);
    const TSyntaxRows::TMenuState s = rows.MenuState(under);
    popup->SetItemEnabled(miCopyLine, s.copyLine);
    popup->SetItemEnabled(miCopyAll, s.copyAll);
    popup->SetItemEnabled(miSaveAs, s.saveAs);
    popup->SetItemEnabled(miSearchWeb, s.searchWeb);
    popup->SetItemChecked(miMultiLine, s.multLine);
}

void TSyntaxPan::PopupOnClick(int mId) {
    if (RunCustomCommandItem(mId)) return;
    auto* under = dynamic_cast<TPNSyntaxRow*>(nPopup);
    switch (mId) {
        case miCopyLine:
            if (under) CopyTextToClipboard(under->src_txt);
            break;
        case miCopyAll:
            if (MessageCount() > 0) CopyTextToClipboard(AllText());
            break;
        case miSaveAs: {
            if (MessageCount() == 0) break;
            TSaveDialog d(nullptr);
            d.FFilter = L"Tab Delimited (*.txt)|*.txt|All Files (*.*)|*.*";
            d.FDefaultExt = L"txt";
            d.FFileName = L"Messages " + Stamp() + L".txt";
            d.FOptions = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofEnableSizing};
            if (!d.Execute()) break;
            // UTF-8 with its mark: a message quoting any name keeps it; a read-only file is refused.
            if (const std::wstring error = WriteUserText(d.FFileName, AllText()); !error.empty())
                ShowError(error, true);
            break;
        }
        case miSearchWeb:
            if (under && under->iconId == 0) under->SearchError();
            break;
        case miMultiLine:
            multLine = !multLine;
            rows.Relayout();
            Refresh(true);
            break;
        default:
            break;
    }
}

std::wstring TSyntaxPan::HintText() const { return rows.HintOf(dynamic_cast<const TPNSyntaxRow*>(nOver)); }

void TSyntaxPan::SetNodeOver(TPanNode* node) {
    TDockableDataPan::SetNodeOver(node);
    if (!node) HighlightLine(-1, false);
}

void TSyntaxPan::Show(bool val) {
    TDockableDataPan::Show(val);
    if (val) return;
    HighlightLine(-1, false);
    // A hidden pane is freed, but never inside a call of its own: a one-shot thread timer does
    // it and finds the pane again by its window, so a pane freed meanwhile is left alone.
    // Nothing keeps its address: the display looks its Messages pane up by caption each time.
    if (const HWND w = Window()) {
        const UINT_PTR id = ::SetTimer(nullptr, 0, 0, FreeHiddenPane);
        if (id) HiddenPanes()[id] = w;
    }
}

bool TSyntaxPan::SaveData(const std::wstring& fileName, int format) {
    if (format != 0 && format != 1) return false;
    std::string bytes;
    for (int i = 0, n = MessageCount(); i < n; ++i) bytes += EncodeUtf8(GetMessage(i)) + "\r\n";
    return SysSeams().appendToFile(fileName, bytes);
}

std::intptr_t TSyntaxPan::OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) {
    if (msg == wmSyntaxPanAddRow) {
        handled = true;
        // The text travels as a cookie of this process: a number from elsewhere finds nothing.
        auto* text = static_cast<const std::wstring*>(CookieObject(TCookie(wPar), TPtrKind::Text));
        if (!text) {
            NoteRejectedPtr();
            return 0;
        }
        AddRow(-1, *text, int(lPar));
        Refresh(true);
        return 1;
    }
    return TDockableDataPan::OnMessage(msg, wPar, lPar, handled);
}

void TSyntaxPan::HighlightLine(int line, bool scroll) {
    if (TMsgPaneHighlight h = MsgPaneHighlighter()) h(FEditorWnd, line, scroll);
}

void TSyntaxPan::PlaceCaret(int line, int col, int len) {
    if (TMsgPaneCaret c = MsgPaneCaretPlacer()) c(FEditorWnd, line, col, len);
}

TMsgPaneCaret& MsgPaneCaretPlacer() {
    static TMsgPaneCaret p = nullptr;
    return p;
}

void TSyntaxPan::SearchWeb(const std::wstring& text) {
    if (!FEditorWnd) return;
    TPtrGrant live(text.c_str(), TPtrKind::Text);
    ::SendMessageW(FEditorWnd, WM_APP_SEARCHWEB, reinterpret_cast<WPARAM>(text.c_str()), 0);
}

bool TSyntaxPan::CtrlOnly() const {
    return ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_MENU) >= 0;
}

TSyntaxPan* FindSyntaxPan(HWND editorWnd, const std::wstring& caption) {
    return dynamic_cast<TSyntaxPan*>(FindPaneAt(IsPaneOf<TSyntaxPan>, editorWnd, caption));
}

bool ShowSyntaxResults(HWND targetWnd, const TExecMsgArr& msgs, bool onlyIfOpen) {
    static const std::wstring capt = L"Syntax Check";
    size_t n = msgs.size();
    while (n > 0 && msgs[n - 1].errType == 3) --n;
    TSyntaxPan* pane = FindSyntaxPan(targetWnd, capt);
    if (n == 0) {
        if (pane) ClosePanes(IsPaneOf<TSyntaxPan>, targetWnd, capt);
        return false;
    }
    if (pane) {
        pane->Clear();
        if (!onlyIfOpen) pane->Activate();
    } else {
        if (onlyIfOpen) return true;
        try {
            pane = TDockablePan::CreateNew<TSyntaxPan>(capt, L"Syntax check results", nullptr, targetWnd,
                                                       kSyntaxPanCode, 0, dcEdBottom);
        } catch (const std::exception& e) {
            LogWrite(L"Syntax Check pane: " + ExceptionText(e));
            return true;
        }
    }
    for (const TExecMessage& m : msgs) pane->AddRow(m.errLine, m.errMsg, m.errType);
    pane->Refresh(true);
    return true;
}

} // namespace qv
