#include "attach/CmdDispatch.h"

#include <initializer_list>

#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

bool In(unsigned id, std::initializer_list<unsigned> ids) {
    for (unsigned i : ids)
        if (i == id) return true;
    return false;
}
bool Between(unsigned id, unsigned lo, unsigned hi) { return id >= lo && id <= hi; }

constexpr const wchar_t* kNothingToDo = L"Nothing to do. Please enter or select some SQL code and try again.";

} // namespace

const wchar_t* CmdFeatureName(TCmdFeature f) {
    static const wchar_t* const names[cfFeatureCount] = {L"SQL reference contents",
                                                         L"SQL reference context pane",
                                                         L"code structure pane",
                                                         L"target options dialog",
                                                         L"spelling",
                                                         L"formatting",
                                                         L"formatting with a chosen style",
                                                         L"bird's eye view",
                                                         L"comment commands",
                                                         L"copy SQL",
                                                         L"multi-server execution",
                                                         L"code compare",
                                                         L"SQL schedule",
                                                         L"scheduled tasks",
                                                         L"snippets",
                                                         L"bookmarks",
                                                         L"SQL history pane",
                                                         L"options dialog",
                                                         L"about page",
                                                         L"session kill",
                                                         L"session monitor",
                                                         L"task manager pane",
                                                         L"tab manager pane",
                                                         L"task list pane",
                                                         L"task list",
                                                         L"context search pane",
                                                         L"script revisions",
                                                         L"recent documents",
                                                         L"code repository update",
                                                         L"code visualizer",
                                                         L"database model",
                                                         L"database explorer",
                                                         L"extension manager",
                                                         L"schema compare tree",
                                                         L"application interface",
                                                         L"SQL reference panes",
                                                         L"editor pane tabs",
                                                         L"editor dock panes",
                                                         L"program start"};
    return f < cfFeatureCount ? names[f] : L"";
}

void TCmdHost::Warning(const std::wstring& text) { ShowWarning(text); }

intptr_t TCmdHost::AssistCBack(TCallbackParm, void*, bool, bool& missing) {
    missing = true;
    return 0;
}

void TCmdHost::Missing(uint32_t cmd, const std::wstring& what) {
    Trace(L"Command " + std::to_wstring(cmd & 0xFFFF) + L" not run: " + what + L" is not available");
}

bool CmdTakesPointer(uint32_t cmd) {
    return In(cmd & 0xFFFF,
              {60897, 60922, 60955, 60997, 61049, 60946, 60948, 60985, 60994, 60995, 60999, 61037, 61079});
}

intptr_t TCmdDispatcher::Cb(TCallbackParm code, uint32_t cmd, intptr_t lPar, int msg) {
    TCmdMsg rec;
    rec.msg = msg;
    rec.wPar = uintptr_t(intptr_t(int32_t(cmd))); // the command value, sign-extended
    rec.lPar = lPar;
    rec.trm = &h;
    bool missing = false;
    const intptr_t r = h.AssistCBack(code, &rec, false, missing);
    if (missing) h.Missing(cmd, L"the completion manager");
    return r;
}

intptr_t TCmdDispatcher::Feature(TCmdFeature f, uint32_t cmd, intptr_t lPar) {
    intptr_t result = 0;
    if (!h.Feature(f, cmd, lPar, result)) h.Missing(cmd, CmdFeatureName(f));
    return result;
}

intptr_t TCmdDispatcher::DoCmd(uint32_t cmd, intptr_t lPar) {
    const unsigned id = cmd & 0xFFFF;
    if (lPar != 0 && CmdTakesPointer(cmd) && !IsLivePtr(reinterpret_cast<const void*>(lPar), TPtrKind::CommandArg)) {
        NoteRejectedPtr();
        Trace(L"Command " + std::to_wstring(id) + L" ignored: its parameter is no live pointer of this process");
        return 0;
    }
    if (h.State(cmd) == 3) return 0;
    if (In(id, {60897, 60915, 60922, 60997}) && h.IsEmptySelText()) {
        h.Warning(kNothingToDo);
        return 0;
    }
    if (id == 60894) h.ResetIdle();
    if (In(id, {60897, 60903, 60921, 60922, 60997})) h.StopSyntaxCheck(true);
    if (id == 60915 || Between(id, 60924, 60929) || id == 60963) {
        h.ResetIdle();
        h.ResetSynArr(true, false);
        h.ResetBrackHili();
    }
    if (id == 61043 && h.HasSyntaxThread()) h.StopSyntaxThread();
    if (id == 60922 && h.Pref() && h.Pref()->autoCloseRes) h.CloseResultTabs();
    const intptr_t result = Run(cmd, lPar);
    if (!h.IsDestroyed() && (Between(id, 60899, 60902) || In(id, {60906, 60907, 60916, 60935, 60936, 60956, 60957}) ||
                             Between(id, 60909, 60912)))
        h.PopupUpdateTopMenu(false, false);
    return result;
}

intptr_t TCmdDispatcher::ExecuteSQL(const std::wstring& sql) {
    TPtrGrant grant(sql.c_str(), TPtrKind::CommandArg);
    return DoCmd(60922, reinterpret_cast<intptr_t>(sql.c_str()));
}

intptr_t TCmdDispatcher::Run(uint32_t cmd, intptr_t lPar) {
    const unsigned id = cmd & 0xFFFF, par = cmd >> 16;
    TTargetPref* tp = h.Pref();
    bool missing = false;
    auto hideList = [&] { h.AssistCBack(cpShow, nullptr, true, missing); };

    if (id == 60894) {
        if (lPar == 1) h.RenewIndependentAssistant();
        TCmdMsg rec;
        rec.wPar = lPar == 0 ? 44 : uintptr_t(lPar);
        rec.trm = &h;
        const intptr_t r = h.AssistCBack(cpShowPopup, &rec, false, missing);
        if (missing) h.Missing(cmd, L"the completion manager");
        return r;
    }
    if (id == 60895) {
        if (lPar >= 1 && h.SelectSqlRef(int(lPar))) {
            h.SavePrefs();
            return 0;
        }
        hideList();
        if (h.HasSqlReference()) return Feature(lPar == -1 ? cfSqlRefToc : cfSqlRefContext, cmd, lPar);
        return 0;
    }
    if (id == 60896) {
        hideList();
        return Feature(cfCodeStructure, cmd, lPar);
    }
    if (In(id, {60897, 60922, 60955, 60997})) {
        if (id != 60955) hideList();
        const intptr_t r = Cb(cpSynCheck, cmd, lPar);
        if (id == 60922 && lPar == 0) h.AddExecItem(false);
        return r;
    }
    if (id == 60898) return Feature(cfTargetOptions, cmd, lPar);
    if (id == 60899) {
        if (h.ResumeThisTarget()) {
            bool m = false;
            h.AssistCBack(cpConnect, nullptr, false, m); // the host passes its manager
        } else {
            h.ToggleAllSuspended();
        }
        h.Invalidate();
        return 0;
    }
    if (id == 60900) {
        h.StopSyntaxCheck(true);
        const intptr_t r = h.AssistCBack(cpConnect, nullptr, false, missing); // the host passes its manager
        if (missing) h.Missing(cmd, L"the completion manager");
        return r;
    }
    if (id == 60901) {
        bool m = false;
        h.AssistCBack(cpCacheClear, nullptr, false, m);
        if (m) h.Missing(cmd, L"the completion manager");
        if (h.IsScrivlet()) h.PostConnChanged();
        return 0;
    }
    if (In(id, {60903, 60921, 60989, 61035}) || Between(id, 60978, 60983) || Between(id, 61004, 61008) ||
        Between(id, 61016, 61018))
        return Cb(cpCtxCommand, cmd, 0);
    if (id == 60904) {
        h.InsertProductMenu(lPar);
        return 0;
    }
    if (Between(id, 60905, 60913)) return Feature(cfSpelling, cmd, lPar);
    if (id == 60915) return Feature(cfFormat, cmd, lPar);
    if (id == 60916) {
        if (par > 0 && tp && tp->rules && h.SelectFormatStyle(int(par) - 1)) {
            h.SavePrefs();
            if (h.HasSelection()) h.PostCmd(60915, 0);
        }
        return 0;
    }
    if (id == 60917) return Feature(cfFormatWithStyle, cmd, lPar);
    if (id == 60919 || id == 61085) {
        TCmdMsg rec;
        rec.msg = 786;
        rec.wPar = id == 60919 ? 0 : 2;
        rec.trm = &h;
        bool m = false;
        h.AssistCBack(cpHiLiBrackets, &rec, false, m);
        if (m) h.Missing(cmd, L"the completion manager");
        return 0;
    }
    if (id == 60920) {
        intptr_t r = 0;
        h.Feature(cfSqlRefHide, cmd, lPar, r);
        Cb(cpShowPopup, cmd, 0, 16);
        if (lPar != 1)
            Feature(cfClosePaneTabs, cmd, lPar);
        else
            Feature(cfCloseDockPans, cmd, lPar);
        return 0;
    }
    if (id == 60923) return Feature(cfBirdView, cmd, lPar);
    if (Between(id, 60924, 60929)) return Feature(cfComment, cmd, lPar);
    if (id == 60931 || id == 60932) return Feature(cfCopySql, cmd, lPar);
    if (id == 60935 && tp) {
        tp->statist.active = !tp->statist.active;
        h.SavePrefs();
        return 0;
    }
    if (id == 60936 && tp) {
        tp->statist.typedUser = tp->statist.typedQV = tp->statist.totalUser = tp->statist.totalQV = 0;
        tp->statist.totalMin = 0;
        h.SavePrefs();
        return 0;
    }
    if (In(id, {60946, 60948, 60985, 60994, 60995, 60999, 61037})) return Cb(cpCommand, cmd, lPar);
    if (id == 60947) return h.SelectStmt() ? 1 : 0;
    if (id == 60949) return Feature(cfExecOnServers, cmd, lPar);
    if (id == 60951) return Feature(cfCompareCode, cmd, lPar);
    if (id == 60952) {
        const int pin = int((cmd >> 16) & 0xFF), action = int(cmd >> 24);
        if (!tp) return 0;
        if (action != 0) {
            tp->SetPin(pin, action == 1);
            return 0;
        }
        return tp->GetPin(pin) ? 1 : 0;
    }
    if (id == 60953) {
        int bits = 0;
        if (!h.PanesState(bits)) h.Missing(cmd, L"the pane layer");
        return bits;
    }
    if (id == 60956) {
        TAssistPref* ap = h.AssistOptions();
        if (par == 0 || !h.HasAssist() || !ap) return 0;
        static const int idle[5] = {0, 3, 5, 7, 9};
        if (par >= 6) {
            ap->paFlags ^= 1;
        } else {
            h.SetSynOff(false);
            ap->synCheck = idle[par - 1];
            if (ap->synCheck == 0) {
                h.SyntaxTimer(false);
                h.ShowSynBar(false);
                h.MarkersClear();
                h.Invalidate();
            } else {
                h.SyntaxTimer(true);
            }
        }
        h.SavePrefs();
        return 0;
    }
    if (id == 60957 && tp) {
        tp->synBar = !tp->synBar;
        if (tp->synBar) h.ResetSynArr(false, true);
        h.ShowSynBar(tp->synBar);
        h.SavePrefs();
        return 0;
    }
    if (Between(id, 60960, 60963)) return Feature(cfSnippets, cmd, lPar);
    if (Between(id, 60964, 60969)) return Feature(cfBookmarks, cmd, lPar);
    if (Between(id, 60975, 60977) || Between(id, 61045, 61047)) return Cb(cpCommand, cmd, 0);
    if (In(id, {60986, 60987, 61048}) || Between(id, 61069, 61071)) {
        if (h.HasAssist()) return Cb(cpCtxMSCommand, cmd, 0);
        return Feature(cfExecCommand, cmd, lPar);
    }
    if (id == 60996) return Feature(cfScheduleSql, cmd, lPar);
    if (id == 60998) {
        DoCustomCommand(int(par));
        return 0;
    }
    if (id == 61000) return Feature(cfScheduledTasks, cmd, lPar);
    if (id == 61015 || id == 61019) return Cb(cpSCS, cmd, 0);
    if (id == 61036) return Feature(cfSqlHistory, cmd, lPar);
    if (id == 61039) return Feature(cfOptions, cmd, lPar);
    if (id == 61040) return Feature(cfAbout, cmd, lPar);
    if (id == 61049) return Feature(cfKillSession, cmd, lPar);
    if (id == 61050) return Feature(cfSessionMonitor, cmd, lPar);
    if (id == 61051) return Feature(cfTaskManager, cmd, lPar);
    if (id == 61052) return Feature(cfTabManager, cmd, lPar);
    if (id == 61055) return Feature(cfTaskListShow, cmd, lPar);
    if (Between(id, 61056, 61060)) return Feature(cfTaskList, cmd, lPar);
    if (id == 61064 || id == 61067) return Feature(cfContextSearch, cmd, lPar);
    if (id == 61065) return Feature(cfCompareRevisions, cmd, lPar);
    if (id == 61066) return Feature(cfRecentDocuments, cmd, lPar);
    if (id == 61068) return Feature(cfRepositoryUpdate, cmd, lPar);
    if (id == 61072) return Feature(cfCodeVisualizer, cmd, lPar);
    if (id == 61073) return Feature(cfDatabaseModel, cmd, lPar);
    if (id == 61079) {
        DoCmd(60947, lPar);
        return DoCmd(60922, lPar);
    }
    if (id == 61080) return Feature(cfDatabaseExplorer, cmd, lPar);
    if (id == 61082) return Feature(cfReloadExtensions, cmd, lPar);
    if (id == 61083) return Feature(cfSchemaCompareTree, cmd, lPar);
    return 0;
}

void TCmdDispatcher::DoCustomCommand(int index) {
    int mType = 0;
    std::wstring name, params;
    if (index < 0 || !h.CustomMenu(index, mType, name, params)) return;
    const intptr_t text = reinterpret_cast<intptr_t>(name.c_str());
    TPtrGrant grant(name.c_str(), TPtrKind::CommandArg);
    switch (mType) {
        case 1: {
            intptr_t r = 0;
            TCustomRun run{name, params};
            if (!h.Feature(cfShellExecute, CmdValue(60998, uint32_t(index)), reinterpret_cast<intptr_t>(&run), r))
                h.Missing(60998, CmdFeatureName(cfShellExecute));
            break;
        }
        case 2:
            DoCmd(60994, text);
            break;
        case 3: {
            struct {
                const wchar_t* name;
                intptr_t kind;
            } rec{name.c_str(), 1};
            TPtrGrant recGrant(&rec, TPtrKind::CommandArg);
            DoCmd(60995, reinterpret_cast<intptr_t>(&rec));
            break;
        }
        case 4: {
            const int i = h.FindSnippet(name);
            if (i >= 0) DoCmd(60963 + uint32_t(i + 1) * 65536u, 0);
            break;
        }
        case 5: {
            const int i = h.FindCopySql(name);
            if (i >= 0) DoCmd(60931 + uint32_t(i + 1) * 65536u, 0);
            break;
        }
        case 6:
            DoCmd(60999, text);
            break;
        default:
            break;
    }
}

} // namespace qv
