#include "attach/win/TargetSpelling.h"

#include "aids/spelling/SpellCmds.h"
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

intptr_t TargetSpellDoCmd(TTargetManager& t, uint32_t cmd) {
    TTargetSpellSite site(t);
    return SpellDoCmd(site, cmd);
}

void SpellPreWndProc(TTargetManager& t, UINT msg, WPARAM wParam) {
    if (t.spellArr.empty()) return;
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
                SpellTruncAtCaret(site);
            }
            break;
        default: break;
    }
}

void SpellPostWndProc(TTargetManager& t, UINT msg, WPARAM wParam) {
    if (msg != WM_CHAR || t.Suspended() || (wParam < 32 && wParam != VK_RETURN)) return;
    const TSpellState s = SpellStateNow();
    if (s.active && s.realTime) ::PostMessageW(t.wnd, WM_COMMAND, cmdSpellTypedWord, 0);
}

void PaintMisspelt(TTargetManager& t) {
    if (t.spellArr.empty() || !t.edit || !t.edit->ec) return;
    TEditCtrl& ec = *t.edit->ec;
    const TRect client = ec.ClientRect();
    const int lineH = ec.GetLineHeight();
    HDC dc = nullptr;
    for (const TEditPos& r : t.spellArr) {
        const TPoint a = ec.GetCoord(r.sLine, r.sPos);
        const int y = a.y + lineH - 3;
        if (y >= client.bottom) break;
        if (y < 0) continue;
        if (ec.AddAdornment(kAdornMisspelt, int(kMisspeltWave), r.sLine, r.sPos, r.ePos, false)) continue;
        const TPoint b = ec.GetCoord(r.eLine, r.ePos);
        if (!dc && !(dc = ::GetDC(t.wnd))) return;
        DrawWaveUnderline(dc, a.x, b.x, y, kMisspeltWave);
    }
    if (dc) ::ReleaseDC(t.wnd, dc);
}

void SpellCloseDown() { FreeSpellEngine(); }

} // namespace qv
