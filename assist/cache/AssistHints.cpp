// The hint of a database object, column, database or schema.
#include "assist/cache/AssistUnit.h"

#include "assist/CommentScan.h"
#include "edit/EditHighlight.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/NumberText.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

// The attribute text of a column's nullability or an argument's mode.
std::wstring AttrText(char code, bool isArg) {
    if (isArg) {
        switch (code) {
            case 'I':
                return L"in";
            case 'O':
                return L"out";
            case 'U':
                return L"in/out";
            case 'R':
                return L"return";
            default:
                return {};
        }
    }
    switch (code) {
        case 'Y':
            return L"nullable";
        case 'N':
            return L"not null";
        case 'A':
            return L"auto";
        default:
            return {};
    }
}

std::wstring Cut(const std::wstring& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

void Append(std::wstring& col, const std::wstring& line, bool first) {
    if (!first) col += L"\r\n";
    col += line;
}

} // namespace

bool TAssistManager::PrepareHint(TAssistData& ad, TAssistHint& hint, const std::wstring& sTitle) {
    hint = TAssistHint();
    if (ad.pobj[4] && OTypeOf(ad.pobj[3]) == otPackage &&
        (OTypeOf(ad.pobj[4]) >= otPackVar && OTypeOf(ad.pobj[4]) <= otPackCur)) {
        ad.pobj[3] = ad.pobj[4];
        ad.pobj[4] = nullptr;
    }
    const wchar_t addDelim = pref ? pref->addDelim : 0;
    std::wstring title = sTitle;
    if (ad.qType == qtSynonym && ad.pobj[3]) {
        if (title.empty()) title = QualifyPrefix(ad, addDelim, otSynonym, 3, 3) + ad.pobj[3]->name();
        TAssistData syn = ad;
        CacheGetData(syn);
        if (syn.pobj[3] && syn.pobj[3] != ad.pobj[3]) title += L" (" + syn.GetObjName() + L")";
    }
    if (PCacheObject col = ad.pobj[4]) {
        hint.code = 5;
        hint.title = (ad.pobj[3] ? ad.pobj[3]->name() + L"." : L"") + col->name();
        hint.titleIcon = col->DType();
        hint.txt = Cut(col->raw->ColumnType(), 60);
        hint.txtArr[0] = col->raw->col_isnull == 'Y' ? AttrText('Y', false) : L"";
        const char key = col->raw->col_key;
        if (key == 'P' || key == 'U' || key == 'F')
            hint.lineIcons.push_back(key);
        else if (col->raw->col_index == 'I')
            hint.lineIcons.push_back('I');
        hint.ctxObj = col;
        return true;
    }
    if (!ad.pobj[3]) {
        hint.code = 8;
        if (ad.pobj[2]) {
            hint.ctxObj = ad.pobj[2];
            hint.title =
                (ad.pobj[1] && !EqualIdentText(ad.pobj[1]->name(), L"noDb") ? ad.pobj[1]->name() + L"." : L"") +
                ad.pobj[2]->name();
            hint.titleIcon = otSchema;
        } else if (ad.pobj[1]) {
            hint.ctxObj = ad.pobj[1];
            hint.title = ad.pobj[1]->name();
            hint.titleIcon = otDatabase;
        } else {
            hint.code = 0;
            return false;
        }
        if (!sTitle.empty()) hint.title = sTitle;
        // The object counts per kind of the levels loaded already; without them the menu offers
        // to count.
        TAssistData counted = ad;
        hint.txt = CalcDbOrSchemaObjects(counted, L"\t", false);
        if (hint.txt.empty()) {
            hint.txt = L" ";
            hint.txtMenu.push_back({L"Count database objects...", cmdCountObjects});
        }
        hint.txtMenu.insert(hint.txtMenu.end(), {{L"-", 0},
                                                 {L"Script table data...", cmdScriptData},
                                                 {L"Count rows in all tables...", cmdCountRows},
                                                 {L"-", 0},
                                                 {L"Show change history...", cmdScsHistory},
                                                 {L"Update repository", cmdUpdateRepository},
                                                 {L"Update from repository", cmdUpdateFromRepository},
                                                 {L"Schedule repository updates...", cmdScheduleRepositoryUpdates}});
        return true;
    }
    PCacheObject obj = ad.pobj[3];
    const TObjType ot = obj->OType();
    const TQueryType q = obj->QType();
    if (!(q == qtColumns || q == qtArgs || q == qtPackage || ot == otSequence || ot == otTrigger ||
          ad.qType == qtSynonym))
        return false;
    hint.code = 5;
    hint.ctxObj = hint.pRefObj = obj;
    hint.title = !title.empty() ? title : QualifyPrefix(ad, addDelim, ot, 3, 3) + obj->name();
    hint.titleIcon = ad.qType == qtSynonym ? otSynonym : ot;
    if (ot == otTable) {
        TAssistData rows = ad;
        if (const int64_t n = GetRecCount(rows, 0); n != -1)
            hint.title2 = L"Est. " + ThousandsText(double(n)) + (n == 1 ? L" row" : L" rows");
    }
    const TObjType k = ad.qType == qtSynonym ? SynTypeOf(obj) : ot;
    auto in = [&](std::initializer_list<TObjType> set) {
        for (TObjType t : set)
            if (t == k || t == ot) return true;
        return false;
    };
    hint.cmdLinks[0].enabled = in({otTable, otView, otMView, otSynonym, otSynPublic});
    hint.cmdLinks[1].enabled = in({otTable, otView, otMView, otProc, otFunc, otTblFunc, otSynonym, otSynPublic,
                                   otSequence, otPackage, otTrigger});
    std::wstring infoQ;
    hint.cmdLinks[2].enabled = k == otTable && GetQuery(qtObjInfo, infoQ) != nullptr;
    hint.cmdLinks[3].enabled = in({otView, otMView, otProc, otFunc, otTblFunc});
    if (q != qtNone) {
        TAssistData load = ad;
        load.qType = q;
        load.pobj[4] = nullptr;
        const int arr = CacheGetData(load);
        if (arr > 1) {
            const bool isArgs = q == qtArgs;
            bool anyIcon = false;
            bool first = true;
            for (auto& c : cache->obj[size_t(arr)]) {
                Append(hint.txt, Cut(c.name(), 64), first);
                const std::wstring type = Cut(c.raw->ColumnType(), 60);
                const char code = isArgs ? c.raw->arg_inout : c.raw->col_isnull;
                const std::wstring attr = code == 'Y' ? L"" : AttrText(code, isArgs);
                Append(isArgs ? hint.txtArr[1] : hint.txtArr[0], type, first);
                Append(isArgs ? hint.txtArr[0] : hint.txtArr[1], attr, first);
                int icon = 0;
                if (q == qtColumns) {
                    const char key = c.raw->col_key;
                    if (key == 'P' || key == 'U' || key == 'F')
                        icon = key;
                    else if (c.raw->col_index == 'I')
                        icon = 'I';
                } else if (q == qtPackage) {
                    icon = 256 + int(c.OType());
                }
                anyIcon = anyIcon || icon != 0;
                hint.lineIcons.push_back(icon);
                first = false;
            }
            if (!anyIcon) hint.lineIcons.clear();
        }
    }
    if (ot == otBuiltFunc && obj->raw && obj->raw->IsComments()) hint.txtArr[2] = obj->GetComment();
    return true;
}

namespace {

// The word at or around pos on its line (quoted names not joined); false when there is none.
bool WordAt(TEditCtrl& ec, const TEditPos& pos, TEditToken& token) {
    TEditPos p = pos;
    ec.GetLine(&p);
    if (ec.line.pos.sLine != pos.sLine) return false;
    int s = pos.sPos, e = pos.sPos;
    auto word = [&](int at) {
        return at >= ec.line.pos.sPos && at < ec.line.pos.ePos && !ec.IsSepar(ec.GetChar(at), false);
    };
    while (word(s - 1)) --s;
    while (word(e)) ++e;
    if (s == e) return false;
    token.pos = TEditPos{s, pos.sLine, e, pos.sLine};
    token.SetText(std::wstring(ec.GetPChar(s), size_t(e - s)));
    token.len = e - s;
    return true;
}

bool NeedsNoName(int cmd) {
    static const int cmds[] = {cmdExportTo,          cmdScriptData,  cmdCodeSearch,    cmdDataSearch, cmdShowReferences,
                               cmdTestDataGenerator, cmdUnitTests,   cmdScsGetLatest,  cmdScriptDdl,  cmdCodeGenerator,
                               cmdTransferData,      cmdCompareData, cmdCompareSchema, cmdCompareJobs};
    for (int c : cmds)
        if (c == cmd) return true;
    return false;
}

} // namespace

bool TAssistManager::ResolveToken(TAssistTarget* t, const TEditToken& token, bool columns, TAssistData& ad,
                                  bool& isParam) {
    TEditCtrl& ec = *t->EditMng()->ec;
    const std::wstring name = token.Text();
    ad.dbType = dbm ? dbm->dbType : (pref ? pref->dbType : dbOracle);
    ad.trm = t;
    cache->tmpCnt = 0;
    const TEditPos end{token.pos.ePos, token.pos.sLine, token.pos.ePos, token.pos.sLine};
    ad.ctxType = GetContext(ad, &end);
    bool found = false;
    if (ad.ctxType != ctxFrom && ad.ctxType != ctxJoin) found = CheckColumn(ad, &end, columns);
    if (!found) {
        TAssistData plain = ad;
        plain.ctxType = ctxNone;
        found = CheckTokens(plain, false, false, &end) && (plain.pobj[3] || plain.pobj[2]);
        if (found) ad = plain;
    }
    if (!found && ec.GetChar(token.pos.ePos) == L'.') {
        // A schema named before a point.
        TAssistData sch = ad;
        for (int l = 1; l <= 4; ++l) sch.pobj[l] = nullptr;
        sch.qType = qtDatabases;
        if (CacheGetData(sch) > 1) {
            sch.qType = qtSchemas;
            const int arr = CacheGetData(sch);
            PCacheObject s = arr > 1 ? cache->FindObjIn(arr, name, ObjBit(otSchema)) : nullptr;
            if (s && s->OType() == otSchema) {
                ad = sch;
                ad.pobj[2] = s;
                found = true;
            }
        }
    }
    // An argument of the routine call the name stands in: its hint, and the routine's DDL.
    isParam = false;
    if (!found || !ad.pobj[3]) {
        TAssistData param;
        if (CheckProcParam(t, token, param)) {
            ad = param;
            found = isParam = true;
        }
    }
    return found;
}

bool TAssistManager::CaretObject(TAssistTarget& t, TAssistData& ad) {
    TEditManager* em = t.EditMng();
    if (!em || !em->ec) return false;
    TEditPos at;
    TEditToken token;
    if (em->ec->GetCurSel(&at) < 0 || !WordAt(*em->ec, at, token)) return false;
    if (!DbConnect(&t, true, true, false)) return false;
    trm = &t;
    bool isParam = false;
    return ResolveToken(&t, token, false, ad, isParam) && (ad.pobj[3] || ad.pobj[2] || ad.pobj[1]);
}

int TAssistManager::ShowDDL(TAssistTarget* t, const TEditPos* pos, int isTbl, TAssistHint* hint) {
    TEditManager* em = t ? t->EditMng() : nullptr;
    if (!em || !em->ec) return 0;
    trm = t;
    TEditCtrl& ec = *em->ec;
    TEditPos at;
    if (pos)
        at = *pos;
    else if (ec.GetCurSel(&at) < 0)
        return 0;
    TEditToken token;
    if (!WordAt(ec, at, token)) {
        if (isTbl == -1) return 1;
        if (isTbl > 0 && NeedsNoName(isTbl)) {
            // The export commands and the code generator open their dialog with nothing chosen; the other commands
            // of the list belong to windows this build does not carry.
            if (isTbl == cmdExportTo || isTbl == cmdScriptData || isTbl == cmdScriptDdl || isTbl == cmdCodeGenerator ||
                ObjectToolOpener(isTbl)) {
                TAssistData none;
                none.dbType = dbm ? dbm->dbType : (pref ? pref->dbType : dbOracle);
                ExecuteQVCommand(t, isTbl, none, at.sLine);
                return 1;
            }
            LogWrite(L"Context command " + std::to_wstring(isTbl) + L": not available in this build");
            return 0;
        }
        if (!hint) ShowInfo(L"Nothing is selected.");
        return 0;
    }
    const std::wstring name = token.Text();
    const bool qualified = ec.GetChar(token.pos.sPos - 1) == L'.';
    // Declarations of the script: variables, cursors, labels.
    if ((hint || isTbl == 0) && !qualified) {
        TEditVar* decl = nullptr;
        for (int pass = 0; pass < 2 && !decl; ++pass) {
            if (pass == 1 || em->declVars.count() == 0) {
                bool g = false;
                em->declVars.Clear();
                TEditPos p = token.pos;
                em->IsComment(&p, g, em->declVars, 0);
            }
            for (int i = 0; i < em->declVars.count() && !decl; ++i) {
                auto* v = static_cast<TEditVar*>(em->declVars.GetItem(i));
                if (EqualIdentText(v->name, name) &&
                    !(v->tknPos.sPos == token.pos.sPos && v->tknPos.sLine == token.pos.sLine))
                    decl = v;
            }
        }
        if (decl) {
            const bool label = decl->data == 40;
            if (hint) {
                *hint = TAssistHint();
                hint->code = 4;
                hint->title = label || decl->value.empty() ? decl->name : decl->name + L" " + decl->value;
                hint->txt = label ? L"Click here to jump to label position" : L"Click here to jump to declaration";
                hint->tokenPos = decl->tknPos;
            } else {
                TEditPos p = decl->tknPos;
                ec.SetCurSel(&p);
            }
            return 1;
        }
    }
    if ((hint || isTbl == -1) && !DbConnect(t, true, true, false)) return 0;
    TAssistData ad;
    bool isParam = false;
    const bool found = ResolveToken(t, token, hint || isTbl == 0, ad, isParam);
    if (hint) return found && PrepareHint(ad, *hint, name) ? 1 : 0;
    if (isTbl == -1) {
        if (!found) return 0;
        int code = 0;
        if (OTypeOf(ad.pobj[3]) == otSynonym || OTypeOf(ad.pobj[3]) == otSynPublic) code += 64;
        if (ad.pobj[3]) {
            const TObjType k = code ? ad.pobj[3]->SynType() : ad.pobj[3]->OType();
            code += k == otTable                      ? 4
                    : (k == otView || k == otMView)   ? 5
                    : (k == otFunc || k == otTblFunc) ? 7
                    : k == otSequence                 ? 8
                                                      : 6;
            if (ad.pobj[4]) code += ad.qType == qtArgs ? 32 : 16;
        } else {
            code = ad.pobj[2] ? 3 : 1;
        }
        return code;
    }
    if (isTbl == 0) {
        // The Ctrl+click action: a column's data, an object's DDL, a database's or schema's
        // information; a name the catalogue does not know is said so in the DDL pane.
        int cmd = 0;
        if (isParam) {
            cmd = cmdShowObjectDdl;
        } else if (found && ad.pobj[3]) {
            TAssistData syn = ad;
            if (ad.qType == qtSynonym) CacheGetData(syn);
            cmd = syn.pobj[4] ? cmdShowData : cmdShowObjectDdl;
        } else if (found && (ad.pobj[2] || ad.pobj[1])) {
            cmd = cmdObjectInfo;
        }
        if (!cmd && t->ShowSqlRefKeyword(name)) return 1; // a keyword of the SQL reference
        if (!cmd) {
            const std::wstring text =
                L"/*\r\n'" + name + L"' is not recognized as a valid object name in the current database.\r\n*/";
            if (!t->ShowDdlView(text, name)) LogWrite(L"DDL view: " + text);
            return 0;
        }
        ExecuteQVCommand(t, cmd, ad, token.pos.sLine);
        return 1;
    }
    if (!found) {
        LogWrite(L"Context command " + std::to_wstring(isTbl) + L": " + name + L" is no known object");
        return 0;
    }
    ExecuteQVCommand(t, isTbl, ad, token.pos.sLine);
    return 1;
}

bool TAssistManager::HotTrack(TAssistTarget* t) {
    if (!t || !t->HotTrackOn()) return false;
    TEditManager* em = t->EditMng();
    TAssistTarget::THotMouse m;
    if (!em || !em->ec || !t->HotMouse(m)) return false;
    TEditCtrl& ec = *em->ec;
    TEditToken token;
    TRect r;
    bool inSel = false;
    if (ec.GetCoordToken(m.x, m.y, token, r)) {
        TEditPos sel;
        if (ec.GetCurSel(&sel) >= 0 && (sel.sPos != sel.ePos || sel.sLine != sel.eLine)) {
            ec.NormalizePos(&sel);
            auto before = [](int l1, int p1, int l2, int p2) { return l1 < l2 || (l1 == l2 && p1 <= p2); };
            inSel = before(sel.sLine, sel.sPos, token.pos.sLine, token.pos.sPos) &&
                    before(token.pos.eLine, token.pos.ePos, sel.eLine, sel.ePos);
        }
    } else {
        token.pos.sLine = -1;
    }
    if (token.pos.sLine < 0 || inSel) {
        t->HotRestore();
        return false;
    }
    if (m.msg == 513) { // WM_LBUTTONDOWN: the Ctrl+click
        t->HotRestore();
        const TEditPos end{token.pos.ePos, token.pos.eLine, token.pos.ePos, token.pos.eLine};
        ShowDDL(t, &end, 0, nullptr);
        return true;
    }
    if (m.lastKey != 17 && t->HasFocus()) return false; // not started by the Ctrl key
    if (ec.UseAdornments()) {
        EditHighlight(ec, nullptr, nullptr);
        ec.AddAdornment(3, 0xFF0000, &token.pos, true);
    } else {
        t->HotUnderline(r);
    }
    if (!t->VarHintOn()) return false;
    if (t->HintShowsRect(r)) return false;
    if (t->HasFocus() || t->IsDdlView()) {
        TAssistHint hint;
        if (ShowDDL(t, &token.pos, cmdShowObjectDdl, &hint) && hint.code) {
            t->ShowHint(hint, m.x, r.bottom - 5, r);
            return false;
        }
    }
    t->HideHint();
    return false;
}

namespace {

// The editor window the context hint was shown for last (one hint for the process).
uintptr_t ctxHintWindow = 0;

// The record of a window-position change as the window procedure gets it.
struct TWindowPosRec {
    void* wnd;
    void* insertAfter;
    int x, y, cx, cy;
    unsigned flags; // 1 no size, 2 no move, ...
};

} // namespace

void ContextHintForget(uintptr_t window) {
    if (window && window == ctxHintWindow) ctxHintWindow = 0;
}

std::wstring ContextHintText(const TCacheObject& ctx, const std::wstring& recordServer) {
    std::wstring s;
    if (!EqualText(ctx.server(), L"noSrv"))
        s = L"Server: " + ctx.server() + L"\r\n";
    else if (!recordServer.empty())
        s = L"Server: " + recordServer + L"\r\n";
    else
        s = L"Login: " + ctx.login() + L"\r\n";
    if (!EqualIdentText(ctx.database(), L"noDB"))
        s += L"Database: " + ctx.database();
    else
        s += L"Schema: " + ctx.schema();
    return s;
}

bool TAssistManager::ShowContext(const TAssistMsg* m) {
    if (!m || !m->trm || !dbm || !dbm->connected || dbm->intercepted || dbm->dbType == dbAccess) return false;
    TAssistTarget* t = m->trm;
    switch (m->msg) {
        case 7: { // WM_SETFOCUS; wPar the window that lost the focus
            if (t->CtxHintShown()) return true;
            // The focus coming back from a window of the same program to the editor the hint
            // was shown for: once is enough.
            if (m->wPar && t->WindowId() == ctxHintWindow) return false;
            if (t->Suspended() || isRefVis) return false;
            TAssistData ad;
            if (!InitAssistData(ad) || !ad.ctxSrv) return false;
            const std::wstring text = ContextHintText(*ad.ctxSrv, dbm->dbConn.srvName);
            t->ShowCtxHint(text, connPref ? uint32_t(connPref->hiliColor) : 0, t->CtxHintTimeout());
            ctxHintWindow = t->WindowId();
            return true;
        }
        case 8: // WM_KILLFOCUS; wPar the window that gains it
            if (!m->wPar) ctxHintWindow = 0;
            break;
        case 70: { // WM_WINDOWPOSCHANGING: a change that neither sizes nor moves keeps the hint
            const auto* wp = reinterpret_cast<const TWindowPosRec*>(m->lPar);
            if (wp && (wp->flags & 3) == 3) return false;
            break;
        }
        default:
            break;
    }
    if (t->CtxHintShown()) t->HideCtxHint();
    return false;
}

} // namespace qv
