// The completion trigger: whether a typed key asks for completion, the context at the caret,
// what the request asks of the cache, and opening the list.
#include "assist/cache/AssistUnit.h"

#include "assist/CommentScan.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ConnectPref.h"

#include <cwchar>

namespace qv {

namespace {

bool IsTSqlKind(TDbType t) { return t == dbSqlServer || t == dbSybASE || t == dbSybASA; }
bool HasDogVars(TDbType t) { return IsTSqlKind(t) || t == dbMySql; }

// The character `offs` places from the caret on its line (-1 the one just left of it); a line
// start reads as a line feed, outside the line as NUL.
wchar_t CharAt(TEditCtrl* ec, int offs) { return ec->GetLineChar(nullptr, offs); }

// The text of the caret's line left of the caret.
std::wstring LineLeft(TEditCtrl* ec) {
    TEditPos c;
    std::wstring s;
    if (!ec->GetCurLine(&c)) return s;
    for (int p = ec->line.pos.sPos; p < c.sPos; ++p) s += ec->GetChar(p);
    return s;
}

// From the caret leftwards: the first token of kind a or b (kwNone at the text start), left
// in ctxKwToken.
TKwType FirstKwLeftOfCaret(TEditManager& em, TKwType a, TKwType b) {
    TEditPos c;
    if (em.ec->GetCurSel(&c) >= 0) ctxKwToken.pos = TEditPos{c.sPos, c.sLine, c.sPos, c.sLine};
    TKwType k;
    int guard = 0;
    do k = em.GetKwL(ctxKwToken, kwNone, true);
    while (k != a && k != b && k != kwNone && ++guard < 100000);
    return k;
}

} // namespace

bool TAssistManager::DbConnect(TAssistTarget* t, bool interceptOnly, bool autoConnect, bool forceChange) {
    if (!t && dbm) return dbm->connected;
    if (!t) return false;
    const bool wasConnected = dbm && dbm->connected;
    const std::wstring oldKey = GetConnKey();
    const std::wstring oldPlace = ConnPlace();
    TConnectPref* stored = t->AutoConn();
    if (!dbm || (!dbm->connected && stored && (dbm->dbType != stored->dbType || dbm->dcType != stored->dcType)))
        dbm = stored ? CreateDBManager(stored->dbType, stored->dcType)
                     : CreateDBManager(pref ? pref->dbType : dbOracle, dcOdbc);
    bool result = dbm && ConnectForTarget(dbm, *t, interceptOnly, autoConnect, forceChange);
    TAssistManager* am = isClone ? this : t->AssistMng();
    if (!am) return result;
    am->trm = t;
    if (!am->dbm) am->dbm = CreateDBManager(am->pref ? am->pref->dbType : dbOracle, dcOdbc);
    if (am != this || am->GetConnKey() != oldKey) am->RebindCache(am == this ? oldKey : L"\x1");
    if (result && dbm && dbm->hasConn) am->connPref = t->AutoConn();
    am->SelectVersionQueries();
    if (result && !wasConnected && am->dbm && (am->dbm->dbType == dbOracle || am->dbm->dbType == dbDB2) && am->pref &&
        (am->pref->paFlags & 4))
        result = am->CheckPlanTables() && result;
    // Connected before and after, but elsewhere now (the host's context moved the document to
    // another server or database): the captions, titles and object trees on it refresh too.
    const bool moved = wasConnected && result && am->ConnPlace() != oldPlace;
    if (wasConnected != result || forceChange || moved) t->NotifyCtxChanged();
    return result;
}

bool TAssistManager::CheckKey(wchar_t key, intptr_t lPar, TAssistTarget* t) {
    bool result = false;
    if (inCheckKey) return false;
    if ((key == 8 || key == 27) && !isPopVis && !isRefVis) return false;
    if (isLocked()) return false;
    TEditManager* em = t ? t->EditMng() : nullptr;
    if (em && em->commState == -1 && pref && !pref->ignoreComm) em->commState = 0;
    const bool reposted = lPar == 65537 && (key == L' ' || key == L'(' || key == L'.');
    bool refConsumed = false;
    // Shift+Enter after a history word opens the history list, also over an open list.
    if (key == L'\r' && !reposted && isPopVis && PopCback && em && ctxSnips && t->ShiftOnlyDown()) {
        const int id = ctxSnips->OnCheckKey(*em, key, true);
        if (id > 0 && CtxTriggerWords[id - 1].ctx == ctxHistory) PAssistList(PopCback)->Show(false);
    }
    if (!reposted) {
        if (isPopVis && PopCback) {
            result = PAssistList(PopCback)->Char(key);
        } else if (isRefVis && RefCback) {
            result = PAssistList(RefCback)->Char(key);
            refConsumed = result;
        }
    }
    bool analyse;
    if (isPopVis)
        analyse = (key && std::wcschr(L"\t #(,.:=@", key)) || lastCtx == ctxKwList;
    else
        analyse = !refConsumed && !(em && (em->commState == 1 || em->isGrantCtx));
    if (!analyse) return result;
    inCheckKey = true;
    if (dbm) dbm->canceled = false;
    // A failed analysis leaves the key to the editor; it is reported when the target asks so.
    GuardBoundaryIf(
        t && t->HandleExc(), false,
        [&] { return L"CheckKey(" + std::to_wstring(int(key)) + L"," + std::to_wstring(lPar) + L")"; },
        [&] {
            keyConsumed_ = false;
            bool r = _CheckKey(key, lPar, t);
            result = result || keyConsumed_;
            if (!r && key == L',' && lPar == 0 && !(dbm && dbm->canceled)) _CheckKey(1, 0, t);
        });
    inCheckKey = false;
    return result;
}

TContextType TAssistManager::GetContext(TAssistData& ad, const TEditPos* pos) {
    TEditManager* em = trm ? trm->EditMng() : nullptr;
    if (!em) return ctxNone;
    if (ad.ctxKw != kwNone) return ad.ctxKw == kwExec ? TContextType(ctxExec) : ad.ctxType;
    ad.ctxKw = em->GetKwContext(ctxKwToken, pos);
    if (ad.ctxKw == kwBrL && ad.isForce) {
        TEditPos p = ctxKwToken.pos;
        ad.ctxKw = em->GetKwContext(ctxKwToken, &p);
    }
    TKwType remembered = kwGrant;
    switch (ad.ctxKw) {
        case kwFrom: {
            TEditToken t = ctxKwToken;
            TEditPos p = ctxKwToken.pos;
            TKwType k = em->GetKwContext(t, &p);
            if (k == kwDelete) {
                TEditToken l = ctxKwToken;
                if (em->PrevKwL(l, true) == kwDelete) return ctxDelete;
            } else if (k == kwOn || k == kwDeny || k == kwRevoke) {
                ad.ctxKw = kwRevoke;
                ad.ctxType = ctxTo;
            } else if (k == kwFetch) {
                return ctxFetch;
            }
            break;
        }
        case kwOn:
        case kwTo: {
            if (ad.ctxType == ctxNone) ad.ctxType = KwContextMap(ad.ctxKw);
            TEditToken t = ctxKwToken;
            for (int guard = 0; guard < 1000; ++guard) {
                TEditPos p = t.pos;
                TKwType k = em->GetKwContext(t, &p);
                if (k == kwNone || k == kwMerge || k == kwGrant || k == kwDeny || k == kwRevoke) {
                    ad.ctxKw = k;
                    break;
                }
                if (k == kwSelect) {
                    if (remembered != kwInsert) remembered = kwSelect;
                } else if (k == kwInsert || k == kwUpdate || k == kwDelete) {
                    remembered = kwInsert;
                } else if (k == kwExec) {
                    remembered = kwExec;
                } else if (k == kwJoin) {
                    return ctxJoinOn;
                } else if (k == kwCreate) {
                    TEditToken r = t;
                    em->GetKwR(r, kwNone, false, false);
                    bool index = r.Eqv(L"index") || r.Eqv(L"unique");
                    if (!index) {
                        em->GetKwR(r, kwNone, false, false);
                        index = r.Eqv(L"index");
                    }
                    if (index) {
                        ad.ctxKw = kwTable;
                        return ctxAlter;
                    }
                }
            }
            break;
        }
        case kwDot:
            if (ad.ctxType == ctxComma) {
                TEditPos p = ctxKwToken.pos;
                ad.ctxKw = em->GetKwContext(ctxKwToken, &p);
            }
            break;
        case kwInto:
            ad.ctxKw = FirstKwLeftOfCaret(*em, kwInto, kwValues);
            return ctxInsert;
        default:
            break;
    }
    TContextType r = ctxNone;
    const TKwType k = ad.ctxKw;
    if ((k >= kwSelect && k <= kwOrder) || (k >= kwExec && k <= kwDeclare))
        r = KwContextMap(k);
    else if (k == kwJoin)
        r = (ad.ctxType == ctxAnd || ad.ctxType == ctxOn || ad.key == L'=') ? ctxJoinOn : ctxJoin;
    else if (k == kwSet)
        r = ctxSet;
    else if (k == kwDot || k == kwBrL)
        r = ctxPoint;
    else if (k == kwGrant || k == kwDeny || k == kwRevoke) {
        if (ad.ctxType == ctxOn) {
            r = ctxGrantOn;
            ad.ctxKw = remembered;
        } else if (ad.ctxType == ctxTo) {
            r = ctxGrantTo;
        }
    } else if ((k >= kwTable && k <= kwLogin) || k == kwTrigger)
        r = ctxAlter;
    else if (k == kwEnd)
        r = ctxGoto;
    else if (k == kwFetch)
        r = ctxFetch;
    if (r == ctxUpdate) ad.ctxKw = FirstKwLeftOfCaret(*em, kwUpdate, kwSet);
    if (r == ctxDeclare && ad.key == L'=') r = ctxSet;
    return r;
}

namespace {

// The declared names of the wanted kind as a temporary object of declaration rows.
PCacheObject DeclaredList(TAssistCache& cache, TMyStringList& vars, int want) {
    // want: 0 variables (all but cursors), 20 cursors, -1 every entry (labels).
    std::vector<TEditVar*> picked;
    for (int i = 0; i < vars.count(); ++i) {
        auto* v = static_cast<TEditVar*>(vars.GetItem(i));
        const bool cursor = v->data == 20;
        if (want == -1 || (want == 20) == cursor) picked.push_back(v);
    }
    if (picked.empty()) return nullptr;
    PCacheObject o = cache.GetTmpObj(int(picked.size()));
    for (size_t i = 0; i < picked.size(); ++i) {
        TCacheRaw* r = o->get_raw(int(i));
        r->SetColName(picked[i]->name);
        if (picked[i]->data != 40) r->SetColType(picked[i]->value);
        r->typW = 0x0A56;
    }
    return o;
}

} // namespace

bool TAssistManager::_CheckKey(wchar_t key, intptr_t lPar, TAssistTarget* t) {
    // Step 1: guards.
    if (!t) return false;
    TEditManager* em = t->EditMng();
    if (!em || !em->ec) return false;
    TEditCtrl* ec = em->ec;
    if (key == L'\t' && t->ModifiersDown()) return false;
    if (ec->IsSelRange() && key != L',') return false;
    trm = t;

    // Step 2: the request.
    TAssistData ad;
    ad.dbType = dbm ? dbm->dbType : (pref ? pref->dbType : dbOracle);
    ad.trm = t;
    ad.key = key;
    const TEditToken* nameTkn = nullptr;
    if (!isPopVis) {
        cache->tmpCnt = 0;
        fromTokens.clear();
        ctxItems.clear();
    }
    bool found = false;
    int look = -1;
    auto trigger = [&](wchar_t ch) {
        ad.ctxId = uint8_t(ctxSnips ? ctxSnips->OnCheckKey(*em, ch, ch == L'\r' && t->ShiftOnlyDown()) : 0);
        if (ad.ctxId > 0) {
            ad.ctxType = CtxTriggerWords[ad.ctxId - 1].ctx;
            if (!(ad.ctxType == ctxComma && ad.ctxId != 7)) ad.ctxType0 = ad.ctxType;
        }
    };

    // Step 3: a typed comma reaches back to the character before it.
    if (key == L',' && lPar == 0) {
        ad.ctxType = ctxComma;
        int offs = -1;
        wchar_t ch;
        while ((ch = CharAt(ec, offs)) == L'\t' || ch == L'\n' || ch == L'\r' || ch == L' ') {
            if (ch == L'\n' && CharAt(ec, offs - 1) == L'\r') break; // the line start
            --offs;
        }
        const bool skipped = offs != -1;
        ad.key = ch;
        ad.isForce = true;
        if (ch == L'(' || ch == L'=') {
            found = true;
        } else if (!skipped &&
                   ((ch == L'@' && HasDogVars(ad.dbType)) || ch == L'.' || (ch == L'#' && IsTSqlKind(ad.dbType)))) {
            found = true;
        }
        if (found) {
            look = offs - 1;
        } else if (skipped && !EqualText(t->HostExe(), L"isqlw.exe") && CharAt(ec, -1) == L' ' && !ec->IsSelRange()) {
            std::wstring left = LineLeft(ec);
            if (!left.empty()) left.pop_back();
            int id = ctxSnips ? ctxSnips->Match(left, int(left.size()), L' ') : 0;
            if (id > 0 && !em->InComment(nullptr) && !em->isGrantCtx) {
                ad.ctxId = uint8_t(id);
                ad.ctxType = CtxTriggerWords[id - 1].ctx;
                if (!(ad.ctxType == ctxComma && id != 7)) ad.ctxType0 = ad.ctxType;
                ad.key = L' ';
                found = true;
            }
        } else if (!skipped && ec->IsSepar(CharAt(ec, 0), false)) {
            int p = -1;
            wchar_t w;
            while ((w = CharAt(ec, p)) != 0 && w != L'#' && w != L'@' && !ec->IsSepar(w, false)) --p;
            if (w == L'@') {
                ad.ctxType = ctxDog;
                found = true;
                look = p - 1;
            } else if (w == L'#') {
                ad.ctxType = ctxSharp;
                found = true;
                look = p - 1;
            }
        }
        if (!found) {
            ad.key = L',';
            look = -1;
        } else if (ad.key == L'#' && CharAt(ec, look) == L'#') {
            --look;
        }
    }

    // Step 4: the key decides.
    const wchar_t prev = CharAt(ec, look);
    const bool prevSep = prev == 0 || ec->IsSepar(prev, false);
    switch (ad.key) {
        case L',':
        case L'=':
            ad.ctxType = ctxComma;
            if (ad.key == L',') ad.ctxType0 = ctxComma;
            if (lPar == 0 && !found) {
                ad.isForce = true;
                ad.key = 0;
            }
            break;
        case 1:
            ad.ctxType = ctxAll;
            if (lPar >= 0 && lPar <= 108)
                ad.ctxKw = TKwType(lPar);
            else
                ad.filterTypes = *reinterpret_cast<const TObjSet*>(lPar);
            break;
        case L'#':
            if (IsTSqlKind(ad.dbType) && prevSep) {
                filterText = L"#";
                ad.filter = filterText.c_str();
                trigger(L'#');
                if (ad.ctxType == ctxNone) ad.ctxType = ctxSharp;
            }
            break;
        case L'(':
        case L'.':
            ad.ctxType = ctxPoint;
            ad.ctxBrace = ad.key == L'(';
            ad.isLevelExp = lPar == 65537;
            if (key == L'(' && GetContext(ad, nullptr) == ctxInsert) {
                if (ad.ctxKw == kwValues && !ad.isForce)
                    ad.ctxKw = kwNone;
                else
                    ad.ctxType = ctxInsert;
            }
            break;
        case L'@':
            if (HasDogVars(ad.dbType)) {
                if (prev == L'@') {
                    if (ad.dbType != dbMySql) ad.ctxType = ctxDog2;
                } else if (prevSep || found) {
                    ad.ctxType = ctxDog;
                }
            }
            break;
        default:
            if (!found) trigger(ad.key);
            break;
    }
    if (ad.ctxType == ctxDog && !ad.isForce) {
        ad.isForce = true;
        GetContext(ad, nullptr);
        ad.isForce = false;
    }
    if (ad.ctxType == ctxNone && (ad.key == L'\t' || ad.key == L' ') && GetContext(ad, nullptr) == ctxExec)
        ad.ctxType = ctxPoint;

    // Step 5: comments.
    if (em->commState == -1 && ad.ctxType != ctxNone && ad.ctxType != ctxAll) em->InComment(nullptr);
    if ((em->commState == 1 || em->isGrantCtx) && ad.ctxType != ctxAll && !found) return false;

    // Step 6: refining by context.
    switch (ad.ctxType) {
        case ctxComma:
        case ctxFrom:
        case ctxAnd:
        case ctxOn:
        case ctxTo: {
            ad.ctxType = GetContext(ad, nullptr);
            if (ad.ctxType == ctxDeclare && (ad.key == L'=' || prev == L'=')) ad.ctxType = ctxSet;
            if (ad.isForce) {
                if ((ad.ctxType == ctxFrom || ad.ctxType == ctxJoin) && pref && pref->autoExp) {
                    pointTokens[0].pos.sPos = -3;
                    if (CheckTokens(ad, true, false, nullptr) && (ad.qType == qtColumns || ad.qType == qtArgs)) {
                        if (OTypeOf(ad.pobj[3]) == otTblFunc) ad.qType = qtColumns;
                        ad.isDot = ad.isExpand = true;
                    } else {
                        ad.qType = qtNone;
                    }
                }
                if (ad.qType == qtNone) {
                    TTokenArr probe(6);
                    if (em->GetPointTokens(probe, nullptr) >= 1) {
                        ad.ctxType = ctxPoint;
                        if (CheckTokens(ad, false, true, nullptr)) {
                            fromTokens.clear();
                            ctxItems.clear();
                            CheckFromContext(ad, false, true);
                        } else {
                            ad.qType = qtNone;
                        }
                    }
                }
                if (ad.qType == qtNone) {
                    std::wstring left = LineLeft(ec);
                    size_t b = left.size();
                    while (b > 0 && !ec->IsSepar(left[b - 1], false)) --b;
                    filterText = left.substr(b);
                    ad.filter = filterText.c_str();
                    if (b > 0 && left[b - 1] == L'.') {
                        ad.ctxType = ctxPoint;
                        TEditPos c;
                        ec->GetCurSel(&c);
                        int dot = c.sPos - int(left.size() - b) - 1;
                        ctxKwToken.pos = TEditPos{dot, c.sLine, dot + 1, c.sLine};
                        ctxKwToken.SetText(L".");
                        ad.key = 0;
                    }
                }
            }
            if (ad.qType == qtNone) {
                if (ad.ctxType == ctxPoint) {
                    ad.ctxBrace = ad.ctxKw == kwBrL;
                    if (ad.key == 0) ad.key = ad.ctxBrace ? L'(' : L'.';
                    nameTkn = &ctxKwToken;
                    ad.ctxKw = kwNone;
                } else if (ad.ctxType == ctxExec) {
                    if (IsTSqlKind(ad.dbType) && ad.key != L'=') {
                        TEditToken e = ctxKwToken;
                        if (em->GetExecToken(e) == 0) {
                            ctxKwToken = e;
                            ad.ctxType = ctxPoint;
                            nameTkn = &ctxKwToken;
                            ad.ctxKw = kwNone;
                        }
                    }
                } else if (ad.ctxType == ctxDeclare && lPar != 0) {
                    ad.ctxType = ctxNone;
                }
            }
            break;
        }
        case ctxOr:
        case ctxSet:
        case ctxUsing:
        case ctxInto:
        case ctxBy:
        case ctxDistinct:
        case ctxAlter: {
            const TContextType trig = ad.ctxType;
            TContextType answer = GetContext(ad, nullptr);
            if (answer == CtxConfirmedBy(trig))
                ad.ctxType = answer;
            else if (trig == ctxInto && (answer == ctxSelect || answer == ctxFetch))
                ad.ctxType = ctxFetch;
            else if (trig == ctxOr && answer == ctxJoinOn)
                ad.ctxType = ctxJoinOn;
            else if (trig == ctxSet && pref && !pref->intelSql)
                ad.ctxType = ctxSet;
            else
                ad.ctxType = ctxNone;
            break;
        }
        case ctxGoto: {
            em->declVars.Clear();
            bool g = false;
            em->IsComment(nullptr, g, em->declVars, 3);
            ad.pobj[3] = DeclaredList(*cache, em->declVars, -1);
            if (ad.pobj[3]) ad.qType = qtColumns;
            break;
        }
        default:
            break;
    }

    // Step 7: database-kind guards.
    if (ad.ctxType == ctxExec && !IsTSqlKind(ad.dbType)) return false;
    if (ad.ctxType == ctxCall && !(ad.dbType == dbOracle || ad.dbType == dbMySql || ad.dbType == dbDB2 ||
                                   ad.dbType == dbSybASE || ad.dbType == dbSybASA || IsPgFamily(ad.dbType)))
        return false;

    // Step 8: what the context asks for.
    bool answered = false;
    auto loadDbSchObj = [&]() -> bool {
        for (int l = 1; l <= 4; ++l) ad.pobj[l] = nullptr;
        ad.qType = qtDatabases;
        if (ad.filterTypes & ObjBit(otDatabase)) {
            ad.ctxType = ctxAlter;
            return true;
        }
        if (CacheGetData(ad) <= 1) return false;
        ad.qType = qtSchemas;
        if (CacheGetData(ad) <= 1) return false;
        ad.qType = qtObjects;
        return true;
    };
    switch (ad.ctxType) {
        case ctxNone:
            if (ad.qType != qtNone || ad.isForce) break;
            if (ad.ctxType0 == ctxSet) {
                ad.pobj[3] = DeclaredList(*cache, em->declVars, 0);
                if (ad.pobj[3]) ad.qType = qtColumns;
            } else if (ad.key > L' ' && !isPopVis) {
                const TAssistCache::TKwSource* src = t->KwSource();
                if (!src) break;
                TAssistCache::TKwSource s = *src;
                s.ec = ec;
                PCacheObject kw = cache->GetKwList(ad, pref ? pref->kwShowAfter : 0, nullptr, s);
                if (!kw) break;
                if (em->InComment(nullptr)) break;
                ad.pobj[2] = kw;
                ad.qType = qtObjects;
                ad.ctxType = ctxKwList;
                if (ad.pobj[4]) {
                    // A word that begins no keyword offers the snippets only at the start of a line.
                    const std::wstring f = ad.filter ? ad.filter : L"";
                    bool begins = false;
                    if (ad.pobj[2] && ad.pobj[2] != ad.pobj[4] && ad.pobj[2]->subId > 1) {
                        auto& arr = cache->obj[ad.pobj[2]->subId];
                        int nearest = 0;
                        TAssistCache::FindObj_(arr, f.c_str(), nearest, int(arr.size()) - 1);
                        if (nearest >= 0 && nearest < int(arr.size()) &&
                            CompareText16(arr[size_t(nearest)].raw->name, f.c_str(), int(f.size())) == 0)
                            begins = true;
                        if (!begins && nearest + 1 < int(arr.size()) &&
                            CompareText16(arr[size_t(nearest) + 1].raw->name, f.c_str(), int(f.size())) == 0)
                            begins = true;
                    }
                    std::wstring left = LineLeft(ec);
                    const size_t wordStart =
                        left.size() >= f.size() - (f.empty() ? 0 : 1) ? left.size() + 1 - f.size() : 0;
                    bool lineStart = true;
                    for (size_t i = 0; i < wordStart && i < left.size(); ++i)
                        if (!IsSpaceOrTab(left[i])) lineStart = false;
                    if (!begins && !lineStart) {
                        if (ad.pobj[2] == ad.pobj[4]) ad.pobj[2] = nullptr;
                        ad.pobj[4] = nullptr;
                    }
                }
                if (ad.pobj[2] && ad.pobj[2] == ad.pobj[4]) ad.pobj[2] = nullptr;
                if (!ad.pobj[2] && !ad.pobj[4]) ad.qType = qtNone;
            } else if ((ad.key == 0 || ad.key == L'\t' || ad.key == L' ') && pref && pref->intelSql) {
                CheckSqlKw(ad);
            }
            break;
        case ctxPoint: {
            if (ad.qType != qtNone) break;
            if (!DbConnect(t, false, true, false)) return false;
            bool ok = CheckTokens(ad, false, false, nameTkn ? &nameTkn->pos : nullptr);
            if (ok && ad.qType == qtSynonym) CacheGetData(ad);
            ad.isDot = true;
            ad.ctxType = GetContext(ad, nameTkn ? &nameTkn->pos : nullptr);
            if (ad.ctxKw == kwValues) {
                // The VALUES list of an INSERT: the columns named in its column list, in their order.
                TEditToken v;
                TEditPos c;
                ec->GetCurSel(&c);
                v.pos = TEditPos{c.sPos, c.sLine, c.sPos, c.sLine};
                int guard = 0;
                TKwType k;
                do k = em->GetKwL(v, kwNone, true);
                while (k != kwValues && k != kwNone && ++guard < 100000);
                std::vector<std::wstring> names;
                if (k == kwValues) {
                    TEditToken b = v;
                    if (em->PrevKwL(b, false) == kwBrR) {
                        for (;;) {
                            TKwType w = em->GetKwL(b, kwNone, false);
                            while (w == kwEol || w == kwCommLine) w = em->GetKwL(b, kwNone, false);
                            if (w != kwUnknown) break;
                            names.insert(names.begin(), b.Text());
                            if (em->PrevKwL(b, false) != kwComma) break;
                        }
                    }
                }
                ok = false;
                if (!names.empty()) {
                    PCacheObject tbl = ad.pobj[3];
                    if (tbl && tbl->subId == 0) {
                        ad.qType = qtColumns;
                        CacheGetData(ad);
                    }
                    PCacheObject o = cache->GetTmpObj(int(names.size()));
                    o->typ = otTable;
                    for (size_t i = 0; i < names.size(); ++i) {
                        TCacheRaw* r = o->get_raw(int(i));
                        r->SetColName(names[i]);
                        r->col_isnull = 'N';
                        PCacheObject col = tbl && tbl->subId > 1 ? cache->FindObjIn(tbl->subId, names[i], 0) : nullptr;
                        if (col) {
                            r->SetColType(col->raw->ColumnType());
                            r->col_isnull = col->raw->col_isnull;
                            r->col_key = col->raw->col_key;
                            r->col_index = col->raw->col_index;
                        }
                    }
                    ad.pobj[3] = o;
                    ad.pobj[4] = nullptr;
                    ad.qType = qtColumns;
                    ok = true;
                }
            }
            if (!ok) return false;
            if ((ad.ctxType == ctxInsert || ad.ctxType == ctxAlter) && ad.qType == qtColumns) {
                if (ad.key == L'.' && ad.eqvName == 0) return false;
                ad.key = L'.';
            }
            if (ad.ctxType == ctxExec && ad.qType == qtArgs && (ad.key == L'(' || ad.key == L'.')) return false;
            if (key != L'.') ad.eqvName = 0;
            if ((ad.qType == qtColumns || ad.qType == qtArgs || ad.qType == qtObjType) &&
                (ad.ctxBrace || ad.ctxKw == kwExec || ad.ctxKw == kwCall || ad.ctxKw == kwBrL) &&
                ad.ctxType != ctxPoint) {
                ad.commas = (key == L'(' && !ad.isForce) ? 0 : em->GetCommaCount();
                if (ad.key == L',' || (key == L',' && ad.ctxType == ctxInsert)) ++ad.commas;
            }
            if (ad.key == L'(' && ad.qType != qtColumns && ad.qType != qtArgs && ad.qType != qtObjType)
                ad.qType = qtNone;
            if (ad.key == L'.' && ad.qType == qtArgs) ad.qType = OTypeOf(ad.pobj[3]) == otTblFunc ? qtColumns : qtNone;
            fromTokens.clear();
            ctxItems.clear();
            if (ad.qType == qtArgs)
                CheckFromContext(ad, true, true);
            else if (ad.qType == qtObjects && (ad.ctxType == ctxFrom || ad.ctxType == ctxJoin))
                CheckFromContext(ad, false, true);
            break;
        }
        case ctxDog:
        case ctxSharp: {
            if (em->declVars.count() > 0) {
                const bool dog = ad.ctxType == ctxDog;
                if (found && look != -1) {
                    std::wstring left = LineLeft(ec);
                    size_t b = left.size();
                    while (b > 0 && left[b - 1] != (dog ? L'@' : L'#')) --b;
                    if (b > 0) {
                        filterText = left.substr(b - 1);
                        ad.filter = filterText.c_str();
                        std::vector<TEditVar*> hits;
                        for (int i = 0; i < em->declVars.count(); ++i) {
                            auto* v = static_cast<TEditVar*>(em->declVars.GetItem(i));
                            if (v->name.size() >= filterText.size() &&
                                EqualIdentText(v->name.substr(0, filterText.size()), filterText))
                                hits.push_back(v);
                        }
                        if (hits.size() == 1) {
                            ec->PutText(hits[0]->name.substr(filterText.size()).c_str());
                            return true;
                        }
                        if (hits.empty()) {
                            t->ShowCaretHint(dog ? L"There are no local variables available"
                                                 : L"There are no temporary tables available");
                            return true;
                        }
                    }
                } else {
                    filterText = ad.key == L'#' ? L"#" : ad.key == L':' ? L":" : L"@";
                    ad.filter = filterText.c_str();
                }
                ad.pobj[3] = DeclaredList(*cache, em->declVars, 0);
                if (ad.pobj[3]) ad.qType = qtColumns;
            } else if (ad.isForce) {
                t->ShowCaretHint(ad.ctxType == ctxDog ? L"There are no local variables available"
                                                      : L"There are no temporary tables available");
                return true;
            }
            break;
        }
        case ctxDog2: {
            PCacheObject o = pref ? cache->GetCustomObj(pref->custom, L"[@@]") : nullptr;
            if (!o) return false;
            ad.pobj[3] = o;
            ad.qType = qtColumns;
            filterText = L"@@";
            ad.filter = filterText.c_str();
            break;
        }
        case ctxSelect:
        case ctxInsert:
        case ctxUpdate:
        case ctxMerge:
        case ctxDelete:
        case ctxFrom:
        case ctxWhere:
        case ctxGroup:
        case ctxJoin:
        case ctxExec:
        case ctxCall:
        case ctxDeclare:
        case ctxJoinOn:
        case ctxGrantOn:
        case ctxGrantTo:
        case ctxAll: {
            if (ad.qType != qtNone && ad.ctxType != ctxSelect && ad.ctxType != ctxWhere && ad.ctxType != ctxGroup) {
                if (ad.qType == qtObjects && (ad.ctxType == ctxFrom || ad.ctxType == ctxJoin)) {
                    if (!DbConnect(t, false, true, false)) return false;
                    CheckFromContext(ad, false, false);
                }
                break;
            }
            if (!DbConnect(t, false, true, false)) return false;
            if (!(ad.ctxType == ctxExec || ad.ctxType == ctxCall || ad.ctxType == ctxDeclare ||
                  ad.ctxType == ctxGrantOn || ad.ctxType == ctxGrantTo || ad.ctxType == ctxAll ||
                  ad.ctxType0 == ctxUsing))
                CheckFromContext(ad, true, false);
            if (ad.ctxType == ctxJoinOn) {
                ad.qType = qtColumns;
                ad.pobj[4] = nullptr;
                const int n = int(ctxItems.size());
                for (int i = n - 2; i >= 0; --i) {
                    TAssistCtxData& it = ctxItems[size_t(i)];
                    if (it.qType != qtJoins) continue;
                    PCacheObject hit =
                        ad.pobj[3] && it.subId > 1 ? cache->FindObjIn(it.subId, ad.pobj[3]->name(), 0) : nullptr;
                    if (hit) {
                        ad.pobj[4] = hit;
                        it.subId = hit->subId;
                        it.caption = L"-- foreign keys columns";
                        const TAssistCtxData& last = ctxItems.back();
                        it.prefix = last.isAlias ? last.alias : last.token + L".";
                        if (last.isAlias && (it.prefix.empty() || it.prefix.back() != L'.')) it.prefix += L".";
                    } else {
                        it.qType = qtNone;
                    }
                }
                CheckJoinCols(ad.pobj[4]);
            } else if (!loadDbSchObj()) {
                return false;
            }
            break;
        }
        case ctxUse:
            for (int l = 1; l <= 4; ++l) ad.pobj[l] = nullptr;
            if (!DbConnect(t, false, true, false)) return false;
            ad.qType = qtDatabases;
            if (CacheGetData(ad) <= 1) return false;
            if (ad.dbType == dbMySql)
                ad.qType = qtSchemas;
            else if (!IsTSqlKind(ad.dbType))
                return false;
            break;
        case ctxSet:
            if (ad.ctxType0 == ctxSet) {
                PCacheObject o = pref ? cache->GetCustomObj(pref->custom, L"[set]") : nullptr;
                if (!o) return false;
                ad.pobj[3] = o;
                ad.qType = qtColumns;
            } else {
                if (!DbConnect(t, false, true, false)) return false;
                if (!loadDbSchObj()) return false;
            }
            break;
        case ctxAlter:
        case ctxSequence: {
            for (int l = 1; l <= 4; ++l) ad.pobj[l] = nullptr;
            if (!DbConnect(t, false, true, false)) return false;
            ad.qType = qtDatabases;
            TKwType k = ad.ctxKw;
            if (k == kwDb && (ad.dbType == dbOracle || ad.dbType == dbMySql || ad.dbType == dbDB2)) k = kwSchema;
            if (k == kwDb) break;
            if (CacheGetData(ad) <= 1) return false;
            ad.qType = qtSchemas;
            if (k == kwSchema || k == kwUser || k == kwRole || k == kwLogin) break;
            if (CacheGetData(ad) <= 1) return false;
            ad.qType = qtObjects;
            break;
        }
        case ctxHistory: {
            if (ad.ctxId > 0) filterText = CtxTriggerWords[ad.ctxId - 1].word;
            ad.filter = filterText.c_str();
            PCacheObject h = t->HistoryObj(*cache, filterText);
            if (!h) return false;
            ad.pobj[3] = h;
            ad.qType = qtColumns;
            break;
        }
        case ctxFetch:
            ad.pobj[3] = DeclaredList(*cache, em->declVars, ad.ctxKw == kwInto ? 0 : 20);
            if (ad.pobj[3]) ad.qType = qtColumns;
            break;
        default:
            break;
    }

    // Step 9: showing.
    if (ad.qType == qtNone) return answered;
    trm = t;
    if (!(ad.ctxType == ctxDog || ad.ctxType == ctxDog2 || ad.ctxType == ctxSharp || ad.ctxType == ctxHistory ||
          ad.ctxType == ctxKwList || ad.ctxType == ctxFetch || ad.ctxType0 == ctxSet || ad.ctxType == ctxGoto))
        CacheGetData(ad);
    if (forcedCtx0_ > 0) ad.ctxType0 = TContextType(forcedCtx0_ - 1);
    PopCback = OwnList();
    if (t->ShowAssistPan(*this, ad)) {
        lastCtx = ad.ctxType;
        // The Shift+Enter that opened the history list is its trigger, not a line break.
        keyConsumed_ = ad.ctxType == ctxHistory && key == L'\r';
        return true;
    }
    if (ad.qType >= qtDatabases && ad.qType <= qtArgs && ad.filter && *ad.filter && ad.ctxType != ctxKwList) {
        t->ShowCaretHint(std::wstring(L"No matching ") + QueryLevelName(ad.qType) +
                         L" names found, this text cannot be completed.");
        return true;
    }
    return false;
}

} // namespace qv
