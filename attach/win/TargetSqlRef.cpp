/*
 * Maps a target's saved reference id and database type to a catalogue index, and from there to
 * rule sets, panes and keyword names. Most calls begin with TargetSqlRefIndex, which fills the
 * shared SqlRefList on demand; where its result is used, a negative index ends the call with an
 * empty result. The pane calls go through Manager, which keeps one TSqlRefManager per target in
 * trm.srm, while the keyword look-up reads the rules directly and needs no manager.
 */
#include "attach/win/TargetSqlRef.h"

#include "aids/SqlRefList.h"
#include "aids/SqlRefMatch.h"
#include "aids/win/SqlRefUnit.h"
#include "assist/EditUnit.h"
#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/prefs/PrefTypes.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

// The header only forward-declares TSqlRefManager, so the delete stands here, where the type is
// complete and its destructor runs.
void DeleteSqlRefManager(TSqlRefManager* m) { delete m; }

int TargetSqlRefIndex(TTargetManager& trm) {
    if (!trm.pref) return -1;
    // The catalogue is read once; attached hosts have it beside their program.
    static bool catalogueTried = false;
    // The flag is set before the load, so a load that leaves the list empty is not repeated on
    // later calls.
    if (SqlRefList.empty() && !catalogueTried) {
        catalogueTried = true;
        LoadSqlRefList();
    }
    return SqlRefIndexFor(trm.pref->sqlRef, trm.GetdbType(), 0);
}

bool TargetHasSqlReference(TTargetManager& trm) {
    const int index = TargetSqlRefIndex(trm);
    if (index < 0) return false;
    try {
        // The rules are fetched only to learn whether they load; an ESqlRefError is reported and
        // counts as no reference.
        return GetSqlRefRules(index) != nullptr;
    } catch (const ESqlRefError&) {
        ReportCaught(L"SQL reference rule file");
        return false;
    }
}

bool TargetSelectSqlRef(TTargetManager& trm, int n) {
    // Called for its side effect: the catalogue must be filled before n is checked against its
    // size.
    TargetSqlRefIndex(trm);
    if (!trm.pref || n < 1 || size_t(n) > SqlRefList.size()) return false;
    // With three entries, n = 3 stores the id of entry 2 and retypes to 2; n = 4 has already
    // returned false with the preference untouched.
    trm.pref->sqlRef = SqlRefList[size_t(n) - 1].id;
    if (trm.srm) trm.srm->SetRefType(n - 1);
    return true;
}

namespace {
// The target's reference manager, made or retyped; null without an editor or a reference.
TSqlRefManager* Manager(TTargetManager& trm) {
    if (!trm.edit || !trm.edit->ec) return nullptr;
    const int index = TargetSqlRefIndex(trm);
    if (index < 0) return nullptr;
    // A later call retypes the existing manager when the index differs, so a changed preference or
    // database type takes effect here.
    if (!trm.srm)
        trm.srm.reset(new TSqlRefManager(*trm.edit->ec, index));
    else if (trm.srm->refType != index)
        trm.srm->SetRefType(index);
    return trm.srm.get();
}
} // namespace

intptr_t TargetShowSqlReference(TTargetManager& trm, intptr_t lPar) {
    TSqlRefManager* m = Manager(trm);
    if (!m) return 0;
    try {
        if (lPar == -1) return m->ShowTocPan() ? 1 : 0;
        return m->ShowCtxRulePan(false) ? 1 : 0;
    } catch (...) {
        ReportCaught(L"SQL reference pane");
        return 0;
    }
}

intptr_t TargetShowCodeStructure(TTargetManager& trm) {
    TSqlRefManager* m = Manager(trm);
    if (!m) return 0;
    try {
        return m->ShowIdxPan() ? 1 : 0;
    } catch (...) {
        ReportCaught(L"SQL code structure pane");
        return 0;
    }
}

void TargetHideSqlRefPanes(TTargetManager& trm) {
    if (trm.srm) trm.srm->Hide();
}

int TargetSqlRefPaneBits(TTargetManager& trm) {
    // Asking for the state does not make a manager.
    if (!trm.srm) return 0;
    return (trm.srm->IdxShowing() ? psCodeStructure : 0) | (trm.srm->TocShowing() ? psRefContents : 0);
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

std::wstring TargetSqlRefKeywordAt(TTargetManager& trm, const TEditPos& pos) {
    if (!trm.edit || !trm.edit->ec) return {};
    const int index = TargetSqlRefIndex(trm);
    if (index < 0) return {};
    TRules* rules = nullptr;
    try {
        rules = GetSqlRefRules(index);
    } catch (const ESqlRefError&) {
        ReportCaught(L"SQL reference rule file");
        return {};
    }
    if (!rules) return {};
    TPosRefReader rd(*trm.edit->ec, rules, pos);
    TMatchGuardSearch guard;
    TRNToken* chain = nullptr;
    const TRNode* n = FindRuleNodeAtCaret(chain, rd, false);
    // The name is copied out before the chain is freed.
    std::wstring name = n ? n->txt : std::wstring();
    TRNToken::FreeChain(chain);
    return name;
}

} // namespace qv
