// The facts most command state rules are made of, read once from a target's state input: a
// rule says which facts disable its command. Beside the options because the facts are read
// from them; every subsystem's rules share these, so they never drift apart.
#pragma once
#include "foundation/CmdTarget.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

struct TCmdFacts {
    const TCmdStateInput& in;
    const TTargetPref* tp;
    bool S;        // suspended, or the DDL view
    bool noAssist; // no completion manager with assistance options
    bool A;        // S or noAssist
    bool R;        // A, or no refactoring rules
    int aKind;     // the assistance database kind; -1 without options
    bool RS;       // the database (of the assistance, else of the target) is Redshift
    bool P;        // the line-mode editor
    bool noRules;  // no formatting style

    explicit TCmdFacts(const TCmdStateInput& input)
        : in(input),
          tp(input.pref),
          S(input.suspended || input.code == tmDdlView),
          noAssist(!input.hasManager || !input.assist),
          A(S || noAssist),
          R(A || !tp || !tp->rfPrefs || tp->rfPrefs->Count() == 0),
          aKind(input.assist ? int(input.assist->dbType) : -1),
          RS((input.assist ? int(input.assist->dbType) : (tp ? tp->DbType() : -1)) == dbRedshift),
          P(input.code == tmSqlPlus),
          noRules(!tp || !tp->rules) {}
    bool SqlRef() const { return in.hasSqlReference && in.hasSqlReference(); }
    static int Dis(bool when) { return when ? csDisabled : csEnabled; }
};

// State rules many owners share, named by what disables the command.
inline int StateActive(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(TCmdFacts(in).S); }
inline int StateAssist(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(TCmdFacts(in).A); }
inline int StateAssistEditor(const TCmdStateInput& in, uint32_t) { // and not the line-mode editor
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.A || f.P);
}
inline int StateEditor(const TCmdStateInput& in, uint32_t) { // active, not the line-mode editor
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.S || f.P);
}
// Suspension disables, the DDL view does not; no completion manager disables.
inline int StateCatalogue(const TCmdStateInput& in, uint32_t) {
    return TCmdFacts::Dis(in.suspended || TCmdFacts(in).noAssist);
}
inline int StateRefactor(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(TCmdFacts(in).R); }

} // namespace qv
