#include "attach/win/ScsCmdTask.h"

#include "attach/win/MultiConnManager.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"
#include "scs/ScsJob.h"
#include "scs/ScsProject.h"
#include "scs/win/ScsWin.h"

namespace qv {

int ScsJobFromCmdLine(const TCmdText& cmd, const TCmdOutput& o) {
    InstallScsWin();
    TMultiConnManager* mc = MultiConnManager();
    TPrefsRoot* root = mc ? mc->GetPrefsRoot() : nullptr;
    const std::wstring name = cmd.MainValue();
    auto* pref = root && root->scsPrj ? dynamic_cast<TSCSProjectPref*>(root->scsPrj->FindKid(name)) : nullptr;
    if (!pref) {
        o.err(L"Source control project " + name + L" not found.");
        return 20;
    }
    std::unique_ptr<IScsDatabase> db;
    const std::wstring conn = cmd.Param(L"conn");
    if (!conn.empty()) {
        const int idx = mc->FindConnection(conn);
        if (idx < 0) {
            o.err(L"Connection " + conn + L" not found.");
            return 12;
        }
        TAssistManager* am = mc->GetConn(idx);
        if (!am || !mc->IsConnected(idx)) {
            o.err(L"Connection " + conn + L" failed.");
            return 13;
        }
        db = ScsAssistDatabase(am);
    }
    std::vector<TScsJobLine> lines;
    for (const TCmdLine& l : cmd.Lines()) {
        static const wchar_t* const keys[] = {L"rw", L"dw", L"wr", L"wd", L"rd", L"dr"};
        for (const wchar_t* k : keys)
            if (EqualAsciiText(l.name, k)) lines.push_back({l.name, l.value});
    }
    o.out(L"Source control project " + name);
    return RunScsJob(std::move(db), *pref, lines);
}

} // namespace qv
