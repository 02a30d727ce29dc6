#include "aids/spelling/SpellCmds.h"

#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

std::unique_ptr<TWordApp> gEngine;
// The last popup: its items by index and the word they replace.
std::vector<std::wstring> gSuggestions;
TEditPos gReplace{};
TSpellDialog gDialog;

TEditPos ToEditor(TEditCtrl& ec, const TSpellWord& w) {
    const int base = ec.GetLinePos(w.line);
    return {base + w.sCol, w.line, base + w.eCol, w.line};
}

// The adapter's position as the line and column of the text.
void ToText(TEditCtrl& ec, int pos, int line, int& outLine, int& outCol) {
    outLine = line;
    outCol = pos - ec.GetLinePos(line);
}

// A check the word processor failed on: told once, until a check is answered again (the
// real-time check runs on every line typed).
bool gFailureTold = false;
int Failed(ISpellSite& site, TWordApp& app) {
    if (!gFailureTold && site.Notify())
        site.Notify()->Error(L"The spelling check failed: the word processor gave no answer (" + app.lastError + L").");
    gFailureTold = true;
    return 0;
}

int Check(ISpellSite& site, TWordApp& app, const TSpellScope& scope, bool toArr) {
    TEditCtrl* ec = site.Editor();
    if (!ec) return 0;
    std::vector<TSpellWord> bad;
    const std::wstring text = ec->GetText();
    const int n = app.CheckText(text, scope, site.Dialect(), bad, ec->IsSepar);
    if (n < 0) return Failed(site, app);
    gFailureTold = false;
    if (toArr)
        for (const TSpellWord& w : bad) site.SpellArr().push_back(ToEditor(*ec, w));
    return n;
}

// The check for the dialog: the misspelt words of the selection, else of the whole text.
int CheckSelectionOrText(ISpellSite& site, TWordApp& app) {
    TEditCtrl* ec = site.Editor();
    if (!ec) return 0;
    TEditPos sel{};
    if (ec->GetCurSel(&sel) < 0) return 0;
    OrderPos(sel);
    TSpellScope scope;
    if (sel.IsRange()) {
        scope.mode = TSpellScope::smSelection;
        ToText(*ec, sel.sPos, sel.sLine, scope.fromLine, scope.fromCol);
        ToText(*ec, sel.ePos, sel.eLine, scope.toLine, scope.toCol);
    }
    std::vector<TSpellWord> bad;
    const int n = app.CheckText(ec->GetText(), scope, site.Dialect(), bad, ec->IsSepar);
    if (n < 0) {
        gFailureTold = false; // asked for: always told
        return Failed(site, app);
    }
    gFailureTold = false;
    TSpellDialog& dlg = SpellDialog();
    dlg.Prepare(&app, ec);
    for (const TSpellWord& w : bad) dlg.AddToken(ToEditor(*ec, w), w.text);
    site.ShowSpellDialog(dlg.Start());
    site.Invalidate();
    return n;
}

int CheckLine(ISpellSite& site, TWordApp& app) {
    TEditCtrl* ec = site.Editor();
    if (!ec) return 0;
    TEditPos sel{};
    if (ec->GetCurSel(&sel) < 0) return 0;
    TSpellScope scope;
    scope.mode = TSpellScope::smRealTime;
    ToText(*ec, sel.ePos, sel.eLine, scope.caretLine, scope.caretCol);
    scope.checkLine = scope.caretLine;
    if (site.LastKeyWasEnter() && scope.checkLine > 0) --scope.checkLine;
    const bool had = !site.SpellArr().empty();
    site.SpellArr().clear();
    const int n = Check(site, app, scope, true);
    if (n || had) site.Invalidate();
    return n;
}

int Popup(ISpellSite& site, TWordApp& app, bool synonyms) {
    TEditCtrl* ec = site.Editor();
    if (!ec || !app.active || !app.doc || !app.UseLangExists()) return 0;
    TEditPos sel{};
    if (ec->GetCurSel(&sel) < 0) return 0;
    TSpellScope scope;
    scope.mode = TSpellScope::smAtCaret;
    ToText(*ec, sel.sPos, sel.sLine, scope.caretLine, scope.caretCol);
    const std::vector<TSpellWord> ws = SpellWords(ec->GetText(), scope, site.Dialect(), ec->IsSepar);
    if (ws.empty()) return 0;
    gSuggestions.clear();
    gReplace = ToEditor(*ec, ws[0]);
    auto add = [](const std::wstring& s, int i) {
        if (i >= 0 && size_t(i) == gSuggestions.size()) gSuggestions.push_back(s);
    };
    if (synonyms)
        app.GetSynonyms(ws[0].text, add);
    else
        app.GetSuggest(ws[0].text, add);
    if (gSuggestions.empty())
        site.ShowPopup({synonyms ? L"(no synonyms)" : L"(no suggestions)"}, true, gReplace);
    else
        site.ShowPopup(gSuggestions, false, gReplace);
    return 0;
}

} // namespace

TWordApp* SpellEngine() { return gEngine.get(); }

TSpellDialog& SpellDialog() { return gDialog; }

void FreeSpellEngine() {
    gFailureTold = false;
    gDialog.Prepare(nullptr, nullptr);
    gDialog.Close();
    gEngine.reset();
    gSuggestions.clear();
}

TSpellState SpellStateNow() {
    TSpellState s;
    s.exists = gEngine != nullptr;
    s.active = gEngine && gEngine->active;
    s.realTime = gEngine && gEngine->real;
    return s;
}

std::vector<std::pair<std::wstring, bool>> SpellMenuLanguages() {
    std::vector<std::pair<std::wstring, bool>> out;
    if (gEngine)
        for (const TWordLng& l : gEngine->langs) out.emplace_back(l.name, l.used);
    return out;
}

intptr_t SpellDoCmd(ISpellSite& site, uint32_t cmd) {
    const unsigned id = cmd & 0xFFFF, par = cmd >> 16;
    auto activate = [&](bool on) { return gEngine->Activate(on, site.LangOption(), site.RealOption(), site.Notify()); };
    if (!gEngine) {
        if (id != cmdSpellingActivate && id != cmdCheckSpelling && id != cmdSpellSuggestions &&
            id != cmdSpellSynonyms && id != cmdSpellRealTime)
            return 0;
        gEngine = std::make_unique<TWordApp>();
        if (!activate(true) || id == cmdSpellingActivate) return 0;
    }
    TWordApp& app = *gEngine;
    switch (id) {
        case cmdSpellingActivate:
            activate(!app.active);
            if (!app.active && !site.SpellArr().empty()) {
                site.SpellArr().clear();
                site.Invalidate();
            }
            return 0;
        case cmdCheckSpelling:
            return activate(true) ? CheckSelectionOrText(site, app) : 0;
        case cmdSpellTypedWord:
            return app.active && app.real ? CheckLine(site, app) : 0;
        case cmdSpellSuggestions:
        case cmdSpellSynonyms:
            return activate(true) ? Popup(site, app, id == cmdSpellSynonyms) : 0;
        case cmdSpellRealTime:
            app.real = !app.real;
            site.SetRealOption(app.real);
            if (!app.real && !site.SpellArr().empty()) {
                site.SpellArr().clear();
                site.Invalidate();
            }
            return 0;
        case cmdSpellLanguageMenu:
            if (par >= 1 && par < app.langs.size()) {
                app.UseLang(app.langs[par].id, !app.langs[par].used);
                site.SaveLangOption(app.GetLangStr());
            }
            return 0;
        case cmdSpellSuggestion:
            if (par < gSuggestions.size()) {
                if (TEditCtrl* ec = site.Editor()) {
                    TEditPos r = gReplace;
                    ec->SetCurSel(&r);
                    ec->DelCurSel(&r);
                    ec->PutText(gSuggestions[par].c_str());
                }
            }
            return 0;
        default:
            return 0;
    }
}

bool SpellTruncAtCaret(ISpellSite& site) {
    std::vector<TEditPos>& arr = site.SpellArr();
    TEditCtrl* ec = site.Editor();
    const bool dialog = ec && gDialog.Editor() == ec && !gDialog.tokens.empty();
    if ((arr.empty() && !dialog) || !ec) return false;
    TEditPos sel{};
    if (ec->GetCurSel(&sel) < 0) return false;
    OrderPos(sel);
    auto atOrAfter = [&](const TEditPos& r) {
        return r.sLine > sel.sLine || (r.sLine == sel.sLine && r.sPos >= sel.sPos);
    };
    bool cut = false;
    if (dialog)
        for (size_t i = 0; i < gDialog.tokens.size(); ++i)
            if (atOrAfter(gDialog.tokens[i].pos)) {
                gDialog.TruncTokens(i);
                cut = true;
                break;
            }
    for (size_t i = 0; i < arr.size(); ++i)
        if (atOrAfter(arr[i])) {
            arr.resize(i);
            cut = true;
            break;
        }
    if (cut) site.Invalidate();
    return cut;
}

namespace {

// Not in the line-mode editor; Activate shows Deactivate while the spelling object is active; the
// typed-word check needs real-time mode; Real-time Mode is checked by its option; the language
// submenu head needs an active spelling object.
int StateSpelling(const TCmdStateInput& in, uint32_t cmd) {
    const TCmdFacts f(in);
    const unsigned id = cmd & 0xFFFF;
    if (f.S || f.P) return csDisabled;
    if (id == cmdSpellingActivate) return in.spell.exists && in.spell.active ? csAlternate : csEnabled;
    if (id == cmdSpellTypedWord) return TCmdFacts::Dis(!(in.spell.exists && in.spell.active && in.spell.realTime));
    if (id == cmdSpellRealTime) return f.tp && f.tp->spell_real ? csChecked : csEnabled;
    if (id == cmdSpellLanguageMenu && (cmd >> 16) == 0) return TCmdFacts::Dis(!in.spell.exists || !in.spell.active);
    return csEnabled;
}

intptr_t RunSpelling(const TCmdCall& c) {
    ISpellTarget* t = SpellTargetOf(c.host);
    return t ? SpellDoCmd(t->SpellSite(), c.cmd) : c.NotAvailable(c.row.owner);
}

constexpr const wchar_t* kOwner = L"spelling";

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdSpellingMenu, cmdSpellingMenu, kOwner, 0, StateSpelling, nullptr, RunSpelling},
    {cmdSpellingActivate, cmdCheckSpelling, kOwner, prMenuAfter, StateSpelling, nullptr, RunSpelling},
    {cmdSpellTypedWord, cmdSpellTypedWord, kOwner, 0, StateSpelling, nullptr, RunSpelling},
    {cmdSpellSuggestions, cmdSpellLanguageMenu, kOwner, prMenuAfter, StateSpelling, nullptr, RunSpelling},
    {cmdSpellSuggestion, cmdSpellSuggestion, kOwner, 0, StateSpelling, nullptr, RunSpelling},
};

} // namespace

std::span<const TCmdRow> SpellRows() { return kRows; }

int SpellPaneStates(TCmdHost& host) {
    const TSpellState s = SpellStateNow();
    const TTargetPref* tp = host.Pref();
    return tp && tp->spell_real && s.active && s.realTime ? psRealTimeSpelling : 0;
}

} // namespace qv
