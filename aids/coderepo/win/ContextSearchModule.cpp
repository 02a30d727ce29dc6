/*
 * Runs a code repository search from an attached editor. One handler serves the three command
 * rows: it finds or makes the editor's pane, then either refreshes the repository or searches at
 * the caret. The search reads lines from the edit control, cuts out the selection and hands both
 * to ContextSearchAtCaret with a word filter built from the preferences. The pane's callbacks hold
 * the window handle, not the host.
 */
#include "aids/coderepo/win/ContextSearchModule.h"

#include <windows.h>

#include <algorithm>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/win/ContextSearchForm.h"
#include "assist/cache/AssistUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

// Null when the host has no target preferences or these have no root, so callers supply their own
// defaults. The cast relies on the root being a TPrefsRoot, and the pointer stays owned by that
// root.
const TOptionsPref* OptionsOf(TCmdHost& host) {
    const TTargetPref* tp = host.Pref();
    return tp && tp->root ? static_cast<TPrefsRoot*>(tp->root)->options.get() : nullptr;
}

// The database kind of the target's connection, else of its options.
int DbTypeOf(TCmdHost& host) {
    if (const TAssistPref* ap = host.AssistOptions()) return ap->dbType;
    return host.Pref() ? host.Pref()->DbType() : 0;
}

} // namespace

void ContextSearchAtHostCaret(TCmdHost& host, TfrmContextSearch& form, bool explicitMode) {
    TEditCtrl* edit = host.Editor();
    if (!CodeRepository() || !edit) return;
    // A search that was not asked for explicitly runs only while the pane's Auto mode is on.
    if (!explicitMode && !form.AutoMode()) return;
    TEditCtrl& ec = *edit;
    TEditPos sel{};
    if (ec.GetCurSel(&sel) < 0) return;
    const TOptionsPref* o = OptionsOf(host);
    const TKeyCheckHelper filter =
        TKeyCheckHelper::ForDbType(o ? o->aiMinLength : 3, o ? o->aiIgnoreLst : std::wstring(), DbTypeOf(host));
    // Explicit mode takes the whole text; Auto mode takes only the lines the selection spans, so
    // indexes into lines are relative to from.
    const int from = explicitMode ? 0 : sel.sLine;
    const int to = explicitMode ? ec.GetLineCount() - 1 : sel.eLine;
    std::vector<std::wstring> lines;
    // The flag is switched on only while the lines are read, and the user's value is put back
    // afterwards.
    const bool was = ec.hideCommOff;
    ec.hideCommOff = true;
    for (int i = from; i <= to; ++i) {
        const int start = ec.GetLinePos(i);
        TEditPos p{start, i, start, i};
        ec.GetLine(&p);
        lines.emplace_back(ec.line.txt.data() + 2, size_t(std::max(0, ec.line.len)));
    }
    ec.hideCommOff = was;
    std::wstring selected;
    if (sel.IsRange()) {
        for (int i = sel.sLine; i <= sel.eLine && size_t(i - from) < lines.size(); ++i) {
            const std::wstring& l = lines[size_t(i - from)];
            const size_t a = i == sel.sLine ? std::min(l.size(), size_t(sel.sPos)) : 0;
            const size_t b = i == sel.eLine ? std::min(l.size(), size_t(sel.ePos)) : l.size();
            selected += l.substr(a, b > a ? b - a : 0) + (i < sel.eLine ? L"\r\n" : L"");
        }
    }
    ContextSearchAtCaret(form, lines, sel.sLine - from, sel.sPos, selected, explicitMode, filter,
                         o && o->aiSmartMax > 0 ? o->aiSmartMax : 20);
}

namespace {

intptr_t RunContextSearch(const TCmdCall& c) {
    const uintptr_t wnd = c.host.Window();
    if (!wnd) return c.NotAvailable(c.row.owner);
    TContextSearchSite site;
    site.editor = HWND(wnd);
    site.assist = [wnd]() -> TAssistManager* {
        TCmdHost* h = CmdHostOf(wnd);
        return h ? TAssistManager::OfSession(h->Session()) : nullptr;
    };
    site.openCode = [wnd](const std::wstring& code, const std::wstring& file, const std::wstring& db) {
        if (TCmdHost* h = CmdHostOf(wnd)) h->OpenDocument({.text = code, .fileName = file, .db = db});
    };
    TContextHelpPan* pan = ShowContextSearchPan(site);
    if (!pan || !pan->form) return 0;
    if (c.Id() == cmdUpdateCodeRepository) {
        pan->form->UpdateCodeRepository();
        return 1;
    }
    // Auto mode must be on before the call below, which otherwise returns without searching.
    if (c.Id() == cmdContextSearch) pan->form->SetAutoMode(true);
    ContextSearchAtHostCaret(c.host, *pan->form, c.Id() == cmdContextSearchPane);
    return 1;
}

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdContextSearch, cmdContextSearch, L"context search pane", 0, nullptr, nullptr, RunContextSearch},
    {cmdContextSearchPane, cmdContextSearchPane, L"context search pane", 0, nullptr, nullptr, RunContextSearch},
    {cmdUpdateCodeRepository, cmdUpdateCodeRepository, L"code repository update", 0, nullptr, nullptr,
     RunContextSearch},
};

} // namespace

const TModule ContextSearchModule{.name = L"context search", .rows = kRows};

} // namespace qv
