#include "attach/win/DcCmdTask.h"

#include "assist/cache/AssistUnit.h"
#include "attach/win/MultiConnManager.h"
#include "compare/data/DataCompare.h"
#include "db/DbUnit.h"

namespace qv {

int DataCompareFromCmdLine(const TDcTaskArgs& a, const TCmdOutput& o) {
    TMultiConnManager* mc = MultiConnManager();
    TDcCmdEnv env;
    env.findConnection = [mc](const std::wstring& name) -> TAssistManager* {
        const int idx = mc ? mc->FindConnection(name) : -1;
        if (idx < 0) return nullptr;
        TAssistManager* am = mc->GetConn(idx);
        if (am && am->dbm && !am->dbm->connected) am->DbConnect(am->trm, false, true, false);
        return am;
    };
    env.log = [&o](const std::wstring& text, int type) {
        if (type == 5) return; // progress lines replace each other in a window; the console skips them
        if (type == 2) {
            if (o.err) o.err(text);
        } else if (o.out) {
            o.out(text);
        }
    };
    return DataCompareExecFromCmdLine(a.srcConn, a.dstConn, a.srcName, a.dstName, a.outFile, a.flags, env);
}

} // namespace qv
