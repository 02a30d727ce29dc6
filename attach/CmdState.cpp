#include "attach/CmdState.h"

#include <initializer_list>

#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

namespace {

bool In(unsigned id, std::initializer_list<unsigned> ids) {
    for (unsigned i : ids)
        if (i == id) return true;
    return false;
}
bool Between(unsigned id, unsigned lo, unsigned hi) { return id >= lo && id <= hi; }
bool Empty(const TPrefGroup* g) { return !g || g->Count() == 0; }

int ContextState(const TCmdStateInput& in, unsigned id) {
    const uint8_t b = in.ctxObjType, cls = b & 15;
    const bool mark = (b & ctxProbeMark) != 0;
    bool ok = true;
    if (id == 60903 || id == 60983)
        ok = b >= 4;
    else if (id == 60921)
        ok = cls == 4 || cls == 5;
    else if (id == 60979 || id == 61008)
        ok = cls >= 4;
    else if (id == 60981)
        ok = (cls == 4 || cls == 5) && mark;
    else if (id == 60982 || id == 61006 || id == 61007)
        ok = (cls == 6 || cls == 7) && mark;
    else if (id == 61004 || id == 61005)
        ok = cls == 4 && mark;
    return ok ? csEnabled : csDisabled;
}

} // namespace

int CommandState(const TCmdStateInput& in, uint32_t cmd, bool checkCtx) {
    const unsigned id = cmd & 0xFFFF, par = cmd >> 16;
    const TTargetPref* tp = in.pref;
    const bool S = in.suspended || in.code == tmDdlView;
    const bool noAssist = !in.hasManager || !in.assist; // no manager with assistance options
    const bool A = S || noAssist;
    const bool R = A || !tp || Empty(tp->rfPrefs);
    const int dbKind = in.assist ? in.assist->dbType : (tp ? tp->DbType() : -1);
    const int aKind = in.assist ? int(in.assist->dbType) : -1; // the assistance database kind
    const bool RS = dbKind == dbRedshift;
    const bool P = in.code == tmSqlPlus;
    auto sqlRef = [&] { return in.hasSqlReference && in.hasSqlReference(); };
    const bool noRules = !tp || !tp->rules;

    int st = csEnabled;
    auto dis = [&](bool when) { st = when ? csDisabled : csEnabled; };
    if (id == 60894)
        dis(A || in.ignoreUvPa);
    else if (id == 60895)
        dis(S || !sqlRef());
    else if (id == 60896)
        dis(S || P || !sqlRef());
    else if (In(id, {60897, 60922, 60954, 61043}))
        dis(A || P);
    else if (In(id, {60898, 60949, 60960, 60984, 60986, 60987, 61000, 61014, 61034, 61044, 61048, 61050, 61051, 61075,
                     61080}) ||
             Between(id, 61054, 61060) || Between(id, 61069, 61073))
        dis(S);
    else if (id == 60899)
        st = in.suspended ? csAlternate : csEnabled;
    else if (id == 60900)
        dis(A || (in.code == tmApiEditor && in.hostConnHandle));
    else if (id == 60901 || id == 61079)
        dis(A);
    else if (id == 60903)
        dis(in.suspended || noAssist || aKind == dbAccess);
    else if (Between(id, 60905, 60913)) {
        if (S || P)
            st = csDisabled;
        else if (id == 60906)
            st = in.spell.exists && in.spell.active ? csAlternate : csEnabled;
        else if (id == 60908)
            dis(!(in.spell.exists && in.spell.active && in.spell.realTime));
        else if (id == 60911)
            st = tp && tp->spell_real ? csChecked : csEnabled;
        else if (id == 60912 && par == 0)
            dis(!in.spell.exists || !in.spell.active);
    } else if (Between(id, 60914, 60917))
        dis(S || noRules || P);
    else if (In(id, {60919, 60923, 60931, 60947, 61085}) || Between(id, 60924, 60929))
        dis(S || P);
    else if (In(id, {60921, 60946, 60948, 60994, 60995, 60999, 61035, 61047, 61074}))
        dis(in.suspended || noAssist);
    else if (id == 60935)
        st = tp && tp->statist.active ? csChecked : csEnabled;
    else if (Between(id, 60936, 60943))
        dis(!tp || !tp->statist.active);
    else if (id == 60951)
        dis(in.suspended);
    else if (id == 60956) {
        static const int idle[5] = {0, 3, 5, 7, 9};
        if (par == 0)
            st = csEnabled;
        else if (par <= 5) {
            bool current = par == 1 && in.synOff;
            if (!in.synOff) current = in.assist && in.assist->synCheck == idle[par - 1];
            st = current ? csChecked : csEnabled;
        } else if (noAssist)
            st = csDisabled;
        else
            st = (in.assist->paFlags & 1) ? csChecked : csEnabled;
    } else if (id == 60957)
        st = tp && tp->synBar ? csChecked : csEnabled;
    else if (id == 60962)
        dis(!tp || Empty(tp->snips));
    else if (Between(id, 60964, 60969))
        dis(in.suspended || P || (id == 60968 && in.bookmarkCount == 0));
    else if (In(id, {60974, 60979, 60981, 60983, 60989, 61004, 61005, 61008}))
        dis(R);
    else if (id == 60975)
        dis(R || P);
    else if (id == 60976)
        dis(R || !in.hasSelection);
    else if (id == 60977)
        dis(R || !in.hasSelection || RS);
    else if (id == 60978)
        dis(R || RS || aKind == dbPostgre || aKind == dbRedshift || aKind == dbGreenplum);
    else if (id == 60980)
        dis(R || !tp->rfPrefs->FindKid(L"schema rename"));
    else if (In(id, {60982, 61006, 61007, 60985}))
        dis(R || RS);
    else if (id == 60996)
        dis(S);
    else if (id == 60997)
        dis(A || P || aKind == dbAccess || aKind == dbSqlite);
    else if (Between(id, 61015, 61019) || id == 61045 || id == 61046)
        dis(A);
    else if (id == 61036)
        dis(A || in.assist->sqlHistCount <= 0);
    else if (id == 61037)
        dis(A || !in.hasCodeGenTemplate || !in.hasCodeGenTemplate(aKind));
    else if (id == 61052 || id == 61066)
        dis(S || !in.docManagerActive);
    else if (id == 61065)
        dis(S || !in.hasSrcFile);

    if (checkCtx && in.ctxObjType != 0 && st == csEnabled) st = ContextState(in, id);
    return st;
}

} // namespace qv
