#include "attach/CmdDispatch.h"

#include "module/Module.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

constexpr const wchar_t* kNothingToDo = L"Nothing to do. Please enter or select some SQL code and try again.";

// What a custom menu entry does (TCustomMenuPref::mType).
enum TCustomKind { ckProgram = 1, ckTestData = 2, ckUnitTest = 3, ckSnippet = 4, ckCopySql = 5, ckLoadTest = 6 };

} // namespace

TCmdDispatcher::TCmdDispatcher(TTargetHost& host) : reg(ProcessCommands()), h(host) {}

intptr_t TCmdDispatcher::DoCmd(uint32_t cmd, intptr_t lPar) {
    const unsigned id = cmd & 0xFFFF;
    const TCmdRow* row = reg.Find(id);
    const unsigned preps = row ? row->preps : 0;
    if (lPar != 0 && (preps & prPointerArg) && !IsLivePtr(reinterpret_cast<const void*>(lPar), TPtrKind::CommandArg)) {
        NoteRejectedPtr();
        Trace(L"Command " + std::to_wstring(id) + L" ignored: its parameter is no live pointer of this process");
        return 0;
    }
    if (h.State(cmd) == csDisabled || !row) return 0;
    if ((preps & prNeedsText) && h.IsEmptySelText()) {
        h.Warning(kNothingToDo);
        return 0;
    }
    if (preps & prResetIdle) h.ResetIdle();
    if (preps & prStopCheck) h.StopSyntaxCheck(true);
    if (preps & prEditText) {
        h.ResetIdle();
        h.ResetSynArr(true, false);
        h.ResetBrackHili();
    }
    if ((preps & prStopSynThread) && h.HasSyntaxThread()) h.StopSyntaxThread();
    if ((preps & prCloseResults) && h.Pref() && h.Pref()->autoCloseRes) h.CloseResultTabs();
    if (preps & prHideList) h.HideList();
    const TCmdCall call{h, *this, *row, cmd, lPar};
    const intptr_t result = row->run ? row->run(call) : call.NotAvailable(row->owner);
    if ((preps & prMenuAfter) && !h.IsDestroyed()) h.PopupUpdateTopMenu(false, false);
    return result;
}

intptr_t TCmdDispatcher::ExecuteSQL(const std::wstring& sql) {
    TPtrGrant grant(sql.c_str(), TPtrKind::CommandArg);
    return DoCmd(cmdExecute, reinterpret_cast<intptr_t>(sql.c_str()));
}

void TCmdDispatcher::DoCustomCommand(int index) {
    int mType = 0;
    std::wstring name, params;
    if (index < 0 || !h.CustomMenu(index, mType, name, params)) return;
    const intptr_t text = reinterpret_cast<intptr_t>(name.c_str());
    TPtrGrant grant(name.c_str(), TPtrKind::CommandArg);
    switch (mType) {
        case ckProgram:
            if (!h.StartProgram(name, params)) h.Missing(cmdCustomCommand, L"program start");
            break;
        case ckTestData:
            DoCmd(cmdTestDataGenerator, text);
            break;
        case ckUnitTest: {
            struct {
                const wchar_t* name;
                intptr_t kind;
            } rec{name.c_str(), 1};
            TPtrGrant recGrant(&rec, TPtrKind::CommandArg);
            DoCmd(cmdUnitTests, reinterpret_cast<intptr_t>(&rec));
            break;
        }
        case ckSnippet: {
            const int i = h.FindSnippet(name);
            if (i >= 0) DoCmd(CmdValue(cmdRunSnippet, uint32_t(i + 1)), 0);
            break;
        }
        case ckCopySql: {
            const int i = h.FindCopySql(name);
            if (i >= 0) DoCmd(CmdValue(cmdCopySqlAsMenu, uint32_t(i + 1)), 0);
            break;
        }
        case ckLoadTest:
            DoCmd(cmdLoadGenerator, text);
            break;
        default:
            break;
    }
}

} // namespace qv
