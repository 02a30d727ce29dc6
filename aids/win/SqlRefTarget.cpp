#include "aids/win/SqlRefTarget.h"

#include <memory>

#include "aids/SqlRefList.h"
#include "aids/SqlRefMatch.h"
#include "aids/win/SqlRefUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/PrefTypes.h"
#include "foundation/prefs/TargetPref.h"
#include "module/Module.h"

namespace qv {

extern const TModule SqlRefModule; // aids/win/SqlRefModule.cpp

namespace {

// The module's state of a target: its reference manager, once a command needs one.
struct TSqlRefState : TModuleState {
    explicit TSqlRefState(TCmdHost&) {}
    std::unique_ptr<TSqlRefManager> srm;
};

// The database kind the target's reference is chosen for: its connection's, else its options'.
int DbTypeOf(TCmdHost& host) {
    if (const TAssistPref* ap = host.AssistOptions()) return ap->dbType;
    return host.Pref() ? host.Pref()->DbType() : 0;
}

} // namespace

TSqlRefManager* TargetSqlRefManager(TCmdHost& host) {
    TSqlRefState* s = FindStateOf<TSqlRefState>(host, SqlRefModule);
    return s ? s->srm.get() : nullptr;
}

int TargetSqlRefIndex(TCmdHost& host) {
    TTargetPref* pref = host.Pref();
    if (!pref) return -1;
    // The catalogue is read once; attached hosts have it beside their program.
    static bool catalogueTried = false;
    if (SqlRefList.empty() && !catalogueTried) {
        catalogueTried = true;
        LoadSqlRefList();
    }
    return SqlRefIndexFor(pref->sqlRef, DbTypeOf(host), 0);
}

bool TargetHasSqlReference(TCmdHost& host) {
    const int index = TargetSqlRefIndex(host);
    if (index < 0) return false;
    try {
        return GetSqlRefRules(index) != nullptr;
    } catch (const ESqlRefError&) {
        ReportCaught(L"SQL reference rule file");
        return false;
    }
}

bool TargetSelectSqlRef(TCmdHost& host, int n) {
    TargetSqlRefIndex(host);
    if (!host.Pref() || n < 1 || size_t(n) > SqlRefList.size()) return false;
    host.Pref()->sqlRef = SqlRefList[size_t(n) - 1].id;
    if (TSqlRefManager* m = TargetSqlRefManager(host)) m->SetRefType(n - 1);
    return true;
}

namespace {
// The target's reference manager, made or retyped; null without an editor or a reference.
TSqlRefManager* Manager(TCmdHost& host) {
    TEditCtrl* ec = host.Editor();
    if (!ec) return nullptr;
    const int index = TargetSqlRefIndex(host);
    if (index < 0) return nullptr;
    std::unique_ptr<TSqlRefManager>& srm = StateOf<TSqlRefState>(host, SqlRefModule).srm;
    if (!srm)
        srm = std::make_unique<TSqlRefManager>(*ec, index);
    else if (srm->refType != index)
        srm->SetRefType(index);
    return srm.get();
}
} // namespace

intptr_t TargetShowSqlReference(TCmdHost& host, intptr_t lPar) {
    TSqlRefManager* m = Manager(host);
    if (!m) return 0;
    try {
        if (lPar == -1) return m->ShowTocPan() ? 1 : 0;
        return m->ShowCtxRulePan(false) ? 1 : 0;
    } catch (...) {
        ReportCaught(L"SQL reference pane");
        return 0;
    }
}

bool TargetShowSqlRefKeyword(TCmdHost& host, const std::wstring& word, TSqlRefCallback cback) {
    TSqlRefManager* m = Manager(host);
    if (!m || word.empty()) return false;
    try {
        return m->ShowCtxKwRef(word, std::move(cback));
    } catch (...) {
        ReportCaught(L"SQL reference keyword");
        return false;
    }
}

intptr_t TargetShowCodeStructure(TCmdHost& host) {
    TSqlRefManager* m = Manager(host);
    if (!m) return 0;
    try {
        return m->ShowIdxPan() ? 1 : 0;
    } catch (...) {
        ReportCaught(L"SQL code structure pane");
        return 0;
    }
}

void TargetHideSqlRefPanes(TCmdHost& host) {
    if (TSqlRefManager* m = TargetSqlRefManager(host)) m->Hide();
}

int TargetSqlRefPaneBits(TCmdHost& host) {
    TSqlRefManager* m = TargetSqlRefManager(host);
    if (!m) return 0;
    return (m->IdxShowing() ? psCodeStructure : 0) | (m->TocShowing() ? psRefContents : 0);
}

} // namespace qv

namespace qv {

namespace {

// The editor's tokens, read as if the caret stood at a given position.
class TPosRefReader : public TEditRefReader {
public:
    TPosRefReader(TEditCtrl& ec, TRules* rules, const TEditPos& at) : TEditRefReader(ec, rules), at_(at) {}
    bool GetCaret(int& line, int& linePos) override {
        line = at_.sLine;
        linePos = at_.sPos;
        return true;
    }

private:
    TEditPos at_;
};

} // namespace

std::wstring TargetSqlRefKeywordAt(TCmdHost& host, const TEditPos& pos) {
    TEditCtrl* ec = host.Editor();
    if (!ec) return {};
    const int index = TargetSqlRefIndex(host);
    if (index < 0) return {};
    TRules* rules = nullptr;
    try {
        rules = GetSqlRefRules(index);
    } catch (const ESqlRefError&) {
        ReportCaught(L"SQL reference rule file");
        return {};
    }
    if (!rules) return {};
    TPosRefReader rd(*ec, rules, pos);
    TMatchGuardSearch guard;
    TRNToken* chain = nullptr;
    const TRNode* n = FindRuleNodeAtCaret(chain, rd, false);
    std::wstring name = n ? n->txt : std::wstring();
    TRNToken::FreeChain(chain);
    return name;
}

} // namespace qv
