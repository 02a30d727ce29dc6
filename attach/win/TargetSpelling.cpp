#include "attach/win/TargetSpelling.h"

#include "aids/spelling/SpellCmds.h"
#include "aids/spelling/win/SpellWnd.h"
#include "assist/EditAids.h"
#include "assist/EditUnit.h"
#include "attach/win/SyntaxWnd.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/sql/SqlScan.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/PrefsRoot.h"

namespace qv {

namespace {

constexpr COLORREF kMisspeltWave = 0x0000FF; // red
constexpr int kAdornMisspelt = 4;
constexpr int kCurrentWordRect = 0xF0C080; // the dialog's current word

class TTargetSpellSite : public ISpellSite {
public:
    explicit TTargetSpellSite(TTargetManager& t) : t_(t) {}
    TEditCtrl* Editor() override { return t_.edit ? t_.edit->ec : nullptr; }
    unsigned Dialect() override { return SqlDialectFlags(TDbType(t_.GetdbType())); }
    bool RealOption() override { return t_.pref && t_.pref->spell_real; }
    void SetRealOption(bool on) override {
        if (!t_.pref) return;
        t_.pref->spell_real = on;
        t_.SavePrefs();
    }
    std::wstring LangOption() override {
        return t_.list && t_.list->prefs && t_.list->prefs->options ? t_.list->prefs->options->spell_lang
                                                                    : DefaultSpellLang();
    }
    void SaveLangOption(const std::wstring& langs) override {
        if (t_.list) t_.list->PrefsSaveSpellLang(langs);
    }
    std::vector<TEditPos>& SpellArr() override { return t_.spellArr; }
    void Invalidate() override { ::InvalidateRect(t_.wnd, nullptr, TRUE); }
    bool LastKeyWasEnter() override { return t_.lastKey == VK_RETURN; }
    void ShowPopup(const std::vector<std::wstring>& items, bool noneItem, const TEditPos& word) override {
        TEditCtrl* ec = Editor();
        if (!ec) return;
        HMENU menu = ::CreatePopupMenu();
        for (size_t i = 0; i < items.size(); ++i)
            ::AppendMenuW(menu, MF_STRING, noneItem ? 0 : UINT_PTR(CmdValue(cmdSpellSuggestion, uint32_t(i))),
                          items[i].c_str());
        // Under the word's start, as the token's rectangle gives it.
        TEditPos w = word;
        const TRect r = ec->GetSelRect(&w);
        POINT pt{r.left, r.bottom};
        ::ClientToScreen(t_.wnd, &pt);
        const UINT chosen = UINT(::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD,
                                                  pt.x, pt.y, 0, t_.wnd, nullptr));
        ::DestroyMenu(menu);
        if (chosen) ::PostMessageW(t_.wnd, WM_COMMAND, chosen, 0);
    }
    ISpellNotify* Notify() override { return &notify_; }
    void ShowSpellDialog(bool words) override {
        HWND wnd = t_.wnd;
        ShowSpellWindow(words, ::GetAncestor(wnd, GA_ROOT), [wnd] {
            if (::IsWindow(wnd)) ::InvalidateRect(wnd, nullptr, TRUE);
        });
    }

private:
    struct TNotify : ISpellNotify {
        void Loading(bool) override {}
        void Error(const std::wstring& text) override { ShowError(text); }
        void Warning(const std::wstring& text) override { ShowWarning(text); }
    };
    TTargetManager& t_;
    TNotify notify_;
};

} // namespace

std::unique_ptr<ISpellSite> MakeTargetSpellSite(TTargetManager& t) { return std::make_unique<TTargetSpellSite>(t); }

bool DialogOnTarget(const TTargetManager& t) {
    const TSpellDialog& d = SpellDialog();
    return d.open && !d.tokens.empty() && t.edit && t.edit->ec && d.Editor() == t.edit->ec;
}

void SpellPreWndProc(TTargetManager& t, UINT msg, WPARAM wParam) {
    const bool dialog = DialogOnTarget(t);
    if (t.spellArr.empty() && !dialog) return;
    switch (msg) {
        case WM_PAINT:
            // The host repaints everything, so the underlines are drawn on clean text.
            if (!t.isInval && !t.Suspended()) ::InvalidateRect(t.wnd, nullptr, TRUE);
            break;
        case WM_KEYDOWN:
            if (wParam != VK_DELETE || t.code != tmUltraEdit) break;
            [[fallthrough]];
        case WM_CHAR:
        case WM_CUT:
        case WM_PASTE:
        case WM_CLEAR:
            if (msg == WM_CHAR && wParam == VK_ESCAPE) break;
            {
                TTargetSpellSite site(t);
                if (SpellTruncAtCaret(site) && dialog) SyncSpellWindow();
            }
            break;
        default:
            break;
    }
}

void SpellPostWndProc(TTargetManager& t, UINT msg, WPARAM wParam) {
    if (msg != WM_CHAR || t.Suspended() || (wParam < 32 && wParam != VK_RETURN)) return;
    const TSpellState s = SpellStateNow();
    if (s.active && s.realTime) ::PostMessageW(t.wnd, WM_COMMAND, cmdSpellTypedWord, 0);
}

void PaintMisspelt(TTargetManager& t) {
    const bool dialog = DialogOnTarget(t);
    if ((t.spellArr.empty() && !dialog) || !t.edit || !t.edit->ec) return;
    TEditCtrl& ec = *t.edit->ec;
    const TRect client = ec.ClientRect();
    const int lineH = ec.GetLineHeight();
    HDC dc = nullptr;
    // The wave under one range; false once the ranges pass the bottom of the client.
    auto wave = [&](const TEditPos& r, bool drawIt) {
        const TPoint a = ec.GetCoord(r.sLine, r.sPos);
        const int y = a.y + lineH - 3;
        if (y >= client.bottom) return false;
        if (y < 0 || !drawIt) return true;
        if (ec.AddAdornment(kAdornMisspelt, int(kMisspeltWave), r.sLine, r.sPos, r.ePos, false)) return true;
        const TPoint b = ec.GetCoord(r.eLine, r.ePos);
        if (!dc && !(dc = ::GetDC(t.wnd))) return false;
        DrawWaveUnderline(dc, a.x, b.x, y, kMisspeltWave);
        return true;
    };
    if (dialog) {
        // The dialog's words: the current one in a rectangle (and waved while unchanged), the
        // others waved while unchanged.
        const TSpellDialog& d = SpellDialog();
        TEditAids aids(*t.edit);
        for (size_t i = 0; i < d.tokens.size(); ++i) {
            const TSpellDialog::TToken& k = d.tokens[i];
            const bool current = int(i) == d.tknId;
            if (current) aids.HiLiTokenRect(kCurrentWordRect, k.pos);
            if (!wave(k.pos, k.chgCount == 0)) break;
        }
    }
    for (const TEditPos& r : t.spellArr)
        if (!wave(r, true)) break;
    if (dc) ::ReleaseDC(t.wnd, dc);
}

void SpellForgetTarget(TTargetManager& t) {
    if (t.edit && t.edit->ec && SpellDialog().Editor() == t.edit->ec) {
        SpellDialog().Detach(t.edit->ec);
        SyncSpellWindow();
    }
}

void SpellCloseDown() {
    FreeSpellWindow();
    FreeSpellEngine();
}

} // namespace qv
