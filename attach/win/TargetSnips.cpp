#include "attach/win/TargetSnips.h"
#include "attach/TargetCompletion.h"

#include <lmcons.h>

#include <memory>

#include "aids/Snips.h"
#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "attach/Markers.h"
#include "attach/SmartKeys.h"
#include "attach/SnipPick.h"
#include "attach/win/EditorMarksWin.h"
#include "attach/win/SnipAddForm.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbHelpers.h"
#include "exec/worker/TableShow.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/MySysUtilsWin.h"
#include "options/win/PrefsForm.h"
#include "refactor/FormatFile.h"
#include "refactor/FormatManager.h"
#include "ui/win/PromptDlg.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"

namespace qv {

namespace {

TFormatManager* FormatOf(TTargetManager& trm) {
    return trm.pref && trm.pref->rules ? static_cast<TFormatManager*>(trm.pref->rules->data) : nullptr;
}

static_assert(smShift == hkShift && smCtrl == hkCtrl && smAlt == hkAlt, "one set of modifier flags");

// The snippet engine's view of one target.
class TTargetSnips final : public TSnipCmdTarget {
public:
    explicit TTargetSnips(TTargetManager& trm) : t(trm) {}

    TEditCtrl* Editor() override { return t.edit ? t.edit->ec : nullptr; }
    unsigned Modifiers() override {
        unsigned m = 0;
        if (::GetKeyState(VK_SHIFT) < 0) m |= smShift;
        if (::GetKeyState(VK_CONTROL) < 0) m |= smCtrl;
        if (::GetKeyState(VK_MENU) < 0) m |= smAlt;
        return m;
    }
    bool CompletionVisible() override { return t.isPopVis; }
    bool TabReplace(int& tabSize) override {
        if (!t.pref || !t.pref->tabReplace) return false;
        tabSize = t.pref->tabSize;
        return true;
    }
    bool ConnContext(std::wstring& server, std::wstring& login, std::wstring& db, std::wstring& user) override {
        TDBManager* dbm = Dbm();
        if (!dbm) return false;
        server = dbm->dbConn.srvName;
        login = user = dbm->dbConn.userName;
        db = dbm->dbConn.dbName;
        // The database and schema the connection is in now; on MySQL the database is the schema.
        TAssistManager* am = t.AssistMng();
        TAssistData ctx;
        if (am && am->InitAssistData(ctx)) {
            const std::wstring ctxDb = ctx.GetCtxDB(), ctxSchema = ctx.GetCtxSchema();
            if (!ctxSchema.empty()) user = ctxSchema;
            if (dbm->dbType == dbMySql && !ctxSchema.empty())
                db = ctxSchema;
            else if (!ctxDb.empty() && ctxDb != L"noDB")
                db = ctxDb;
        }
        return true;
    }
    std::wstring TargetCaption() override { return t.pref ? t.pref->Caption() : std::wstring(); }
    std::wstring ProductVersion() override { return SysSeams().moduleVersion(); }
    std::wstring OsUser() override {
        wchar_t buf[UNLEN + 1];
        DWORD n = UNLEN + 1;
        return ::GetUserNameW(buf, &n) ? std::wstring(buf) : std::wstring();
    }
    std::wstring Machine() override {
        wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1];
        DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
        return ::GetComputerNameW(buf, &n) ? std::wstring(buf, n) : std::wstring();
    }
    std::wstring Date() override { return Stamp(true); }
    std::wstring Time() override { return Stamp(false); }
    bool Prompt(std::wstring& value, const std::wstring& prompt, const std::wstring& title, const std::wstring& def,
                const std::wstring& selValues, const std::wstring& selNames) override {
        auto opt = [](const std::wstring& s) { return s.empty() ? nullptr : s.c_str(); };
        return PromptValue(value, prompt.c_str(), title.c_str(), opt(def), opt(selValues), opt(selNames), nullptr);
    }
    void FocusEditor() override { ::SetFocus(t.wnd); }
    bool RunQuery(const std::wstring& sql, int line, bool show, std::wstring& out, bool& failed,
                  bool& refused) override {
        TDBManager* dbm = Dbm();
        if (!dbm) return false;
        if (show) {
            // Into the target's result display, made once per expansion.
            failed = !Display(true).Show(*dbm, sql, L"", L"", 0, line);
            return true;
        }
        const std::wstring q = dbm->dbType == dbOracle ? RemoveCR(sql) : sql;
        TDbLock lock(*dbm);
        TNoLog silent(*dbm);
        dbm->lastError.clear();
        bool ok = dbm->Execute(q, true, dbm->dbType == dbOracle);
        if (ok && dbm->lastError.empty()) {
            bool next = false;
            while (auto table = OpenResultTable(*dbm, next)) {
                next = true;
                // The first rows, then the question when more follow.
                while (table->RowsCnt() < kSnipLargeResultRows && table->Fetch() > 0) {}
                if (table->RowsCnt() >= kSnipLargeResultRows && !table->fetchFailed && table->Fetch() > 0) {
                    if (SysSeams().msgBox(SnipLargeResultQuestion(sql), L"Question",
                                          MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) {
                        out += L"[ignored result set]";
                        refused = true;
                        break;
                    }
                    while (table->Fetch() > 0) {}
                }
                if (table->fetchFailed) ok = false;
                out += table->GetAsString(true);
            }
        }
        ok = ok && dbm->lastError.empty();
        dbm->StmtClose(false);
        while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r')) out.pop_back();
        failed = !ok;
        if (failed) {
            TTableShow& d = Display(false);
            d.AddMsg(line, dbm->lastError.empty() ? L"The statement failed." : dbm->lastError, 0);
            d.AddMsg(line, L"Executing user-defined query in line " + std::to_wstring(line + 1) + L" ... Failed", 0);
        }
        return true;
    }
    void ResultsEnd() override {
        if (display_) display_->ShowEnd(false);
        display_.reset();
    }
    bool FormatText(const std::wstring& style, std::wstring& text) override {
        // A failure goes to the expansion, which tells the user and writes the text as it is.
        return t.pref && FormatWithStyle(t.pref->root, style, t.GetBatchDelim(), text, FormatOf(t));
    }
    void CountInserted(int chars) override {
        if (t.pref && t.pref->statist.active) t.pref->statist.typedQV += chars;
    }
    void CompletionShow() override {
        if (ITargetCompletion* c = t.isPopVis ? t.Assist() : nullptr) c->HideList(t);
    }
    const void* PickOwner() override { return &t; }
    bool ShowPick(const TSnipPickRequest& r) override {
        if (!t.AssistMng()) return false;
        TObjSet kinds = r.kinds;
        const intptr_t lPar = r.request ? r.request : kinds ? reinterpret_cast<intptr_t>(&kinds) : 0;
        TTargetManager* tm = &t;
        auto notify = [tm](PCacheObject obj, int, const std::wstring& selStr, const TSelText& text,
                           const TAPCheckBoxes& checks) {
            // The list belongs to this target's editor while it is open: the target is alive.
            TTargetSnips target(*tm);
            TAssistManager* am = tm->AssistMng();
            TSnipObject o;
            int level = 0;
            if (!am || !SnipObjectOf(*am, obj, selStr, text, o, level, &checks)) {
                TSnips::PopupNotify(target, nullptr, 0);
                return;
            }
            TSnips::PopupNotify(target, &o, level);
        };
        return TargetAssistPick(t, lPar, notify, r.columns);
    }
    // A new snippet from the selection has its own form; the snippets are modified in the
    // options dialog, whose saved sets the running targets take at once.
    bool ShowSnippetOptions(bool owned, const std::wstring* body) override {
        if (!owned) return body && ShowAddSnippet(t, *body);
        TSnipsPref* g = Group();
        if (!g) return false;
        TPrefsShowArgs a;
        a.parent = t.wnd;
        a.mode = pmSnippets;
        a.snips = g;
        a.snipsApplied = [](TPrefsRoot& saved) {
            if (TargetList) TargetList->PrefsReloadSnips(saved);
        };
        return PrefsShow(a);
    }
    TSnipsPref* Group() override { return t.pref ? t.pref->snips : nullptr; }
    std::wstring SelectedText() override {
        TEditCtrl* ec = Editor();
        if (!ec) return {};
        TEditPos sel;
        if (ec->GetCurSel(&sel) < 0) return {};
        OrderPos(sel);
        return sel.IsRange() ? ec->GetSelText(sel) : std::wstring();
    }

private:
    TTargetManager& t;
    std::unique_ptr<TTableShow> display_;

    // The result display of this expansion; its Messages pane is the log until the target has
    // one. The messages of blocks that write text are shown without highlighting.
    TTableShow& Display(bool highlight) {
        if (!display_) {
            display_ = TTableShow::ShowBegin(&t, true, nullptr, true);
            display_->highlight = highlight;
        }
        return *display_;
    }

    TDBManager* Dbm() {
        TAssistManager* am = t.AssistMng();
        return am && am->dbm && am->dbm->connected ? am->dbm.get() : nullptr;
    }
    static std::wstring Stamp(bool date) {
        wchar_t buf[255];
        const int n = date ? ::GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, buf, 255)
                           : ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, buf, 255);
        return n > 0 ? std::wstring(buf) : std::wstring();
    }
};

TSnipsManager* SnipsOf(TTargetManager& trm) {
    return trm.pref && trm.pref->snips ? static_cast<TSnipsManager*>(trm.pref->snips->data) : nullptr;
}

} // namespace

int TargetSnipsCheckKey(TTargetManager& trm, WORD key, LPARAM lPar, bool isTyped) {
    TSnipsManager* m = SnipsOf(trm);
    if (!m) return 0;
    // The completion's history words take their key before the snippets do.
    TAssistManager* am = trm.AssistMng();
    if (am && am->ctxSnips && trm.edit)
        if (const int id = am->ctxSnips->OnCheckKey(*trm.edit, static_cast<wchar_t>(key));
            id > 0 && CtxTriggerWords[id - 1].ctx == ctxHistory)
            return 0;
    if (m->SetTargetDefKey(trm.pref->snipChar)) trm.PopupUpdateTopMenu(false, false);
    TTargetSnips target(trm);
    return m->CheckKey(static_cast<wchar_t>(key), lPar, target, isTyped);
}

intptr_t TargetSnipsDoCmd(TTargetManager& trm, uint32_t cmd, intptr_t lPar) {
    // The completion list's snippet rows post the number in the parameter's high word.
    if ((cmd & 0xFFFF) == cmdRunSnippet && (cmd >> 16) == 0) cmd |= uint32_t(lPar) & 0xFFFF0000u;
    TTargetSnips target(trm);
    return SnipsDoCmd(cmd, target) ? 1 : 0;
}

bool TargetInsertSnip(TTargetManager& trm, const std::wstring& snipBody, const TGetCustomMacro& getMacro, int action) {
    TTargetSnips target(trm);
    return InsertSnip(target, snipBody, getMacro, action);
}

bool TargetFormatCheckKey(TTargetManager& trm, WORD key, LPARAM lPar) {
    TFormatManager* m = FormatOf(trm);
    TAssistManager* am = trm.AssistMng();
    const int autoComm = am && am->pref ? am->pref->autoComm : 0;
    if (!m) return false;
    const bool done = m->CheckKey(static_cast<wchar_t>(key), lPar, trm.edit.get(), autoComm);
    // SQL*Plus draws its open completion list over the word: the word is read again.
    if (m->KwConverted() && trm.code == tmSqlPlus && trm.isPopVis && trm.edit && trm.edit->ec)
        trm.edit->ec->Refresh(128);
    return done;
}

namespace {

// The target as its format manager sees it: the editor, the batch delimiter, the bookmarks, the
// header's macros (the values the snippets have; the connection asked once) and the tab options.
class TFormatTrmOf final : public IFormatTrm {
public:
    explicit TFormatTrmOf(TTargetManager& trm) : t_(trm), snips_(trm) {}
    TEditManager* EditMng() override { return t_.edit.get(); }
    std::wstring BatchDelim() override { return t_.GetBatchDelim(); }
    int BookmarkCount() override {
        TBookmarksList* bm = t_.Bookmarks(false);
        return bm ? bm->Count() : 0;
    }
    void ClearBookmarks() override { BookmarksDoCmd(t_, cmdClearBookmarks, 0); }
    bool HeaderMacro(const std::wstring& name, std::wstring& v) override {
        if (name == L"$DATE$")
            v = snips_.Date();
        else if (name == L"$TIME$")
            v = snips_.Time();
        else if (name == L"$OSUSER$")
            v = snips_.OsUser();
        else if (name == L"$MACHINE$")
            v = snips_.Machine();
        else if (name == L"$QV_TARGET$")
            v = snips_.TargetCaption();
        else if (name == L"$QV_VERSION$")
            v = snips_.ProductVersion();
        else {
            if (conn_ < 0) conn_ = snips_.ConnContext(server_, login_, db_, user_) ? 1 : 0;
            if (!conn_) return false;
            v = name == L"$SERVER$" ? server_ : name == L"$LOGIN$" ? login_ : name == L"$DB$" ? db_ : user_;
        }
        return true;
    }
    void ReplaceTabs(std::wstring& text) override {
        if (t_.pref) qv::ReplaceTabs(text, *t_.pref, t_.Suspended());
    }
    void SetBusy(bool on) override { SetWaitCursor(on); }

private:
    TTargetManager& t_;
    TTargetSnips snips_;
    int conn_ = -1;
    std::wstring server_, login_, db_, user_;
};

} // namespace

const void* TTargetManager::FormatCBack(TCallbackParm cpId, TCallbackMsg* cpVal) {
    TFormatManager* m = FormatOf(*this);
    if (!m) return nullptr;
    try {
        return m->Callback(cpId, cpVal);
    } catch (const std::exception& e) {
        // The format command is the user's: the user is told why nothing changed. The questions of
        // completion answer "none".
        if (cpId == cpFormat)
            ShowError(L"Code formatting failed: " + ExceptionText(e));
        else
            ReportCaught(L"formatting request");
        return nullptr;
    }
}

bool TargetFormat(TTargetManager& trm, uint32_t cmd, intptr_t) {
    if (!FormatOf(trm) || !trm.edit) return false;
    TFormatTrmOf target(trm);
    TCallbackMsg rec;
    rec.wPar = cmdFormat | (cmd & 0xFFFF0000u);
    rec.trm = static_cast<IFormatTrm*>(&target);
    trm.FormatCBack(cpFormat, &rec);
    return rec.lPar != 0;
}

void* CreateSnipsManager(TSnipsPref* group) {
    auto* m = new TSnipsManager(group);
    group->data = m;
    return m;
}

void* CreateFormatManager(TFormatRulesPref* rules) {
    auto* m = new TFormatManager(rules);
    rules->data = m;
    return m;
}

void DeleteSnipsManager(TSnipsPref* group) {
    delete static_cast<TSnipsManager*>(group->data);
    group->data = nullptr;
}

void DeleteFormatManager(TFormatRulesPref* rules) {
    delete static_cast<TFormatManager*>(rules->data);
    rules->data = nullptr;
}

} // namespace qv
