// The context checks: dotted names and aliases against the cache, the FROM clause's tables and
// their context items, join suggestions on equal column names, and the columns of derived
// tables, temporary tables, table variables and common table expressions. Text from the editor
// is only ever described by the server (prepared, never run) to learn its columns.
#include "assist/cache/AssistUnit.h"

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <algorithm>

namespace qv {

namespace {

// Resolves the name at the caret, or at a given position, into cached objects and turns them into
// lists the assistant can show. CheckTokens is the hub: it reads the parts of a name into the
// shared pointTokens array and walks them down into ad.pobj and ad.qType. CheckContext then turns
// that state into entries of ctxItems, so it has to follow its CheckTokens call before pointTokens
// is overwritten. CheckFromContext runs this pair over the FROM entries and reorders the result,
// and CheckJoinCols adds to the same list. CheckTmpTable and DescribeQuery supply columns for
// names that exist only in the editor text.
bool IsTSqlKind(TDbType t) { return t == dbSqlServer || t == dbSybASE || t == dbSybASA; }

// The dotted name held in pointTokens, first part first.
std::wstring TokensName() {
    // Parts are stored right to left: for a.b.c slot 2 holds a, slot 1 holds b and slot 0 holds c.
    // The highest filled slot is therefore where the name begins.
    int top = -1;
    for (int i = 4; i >= 0; --i)
        if (pointTokens[size_t(i)].len > 0) {
            top = i;
            break;
        }
    std::wstring s;
    for (int i = top; i >= 0; --i) {
        // Empty middle parts are passed over without a dot of their own, so db..t comes out as
        // db.t.
        if (pointTokens[size_t(i)].len <= 0) continue;
        if (!s.empty()) s += L'.';
        s += pointTokens[size_t(i)].Text();
    }
    return s;
}

// Only the start points of the two positions are used, so the token at `to` is left out of the
// text. To include a last token, a caller passes that token's end as the start of `to`, as
// CheckTmpTable does.
std::wstring RangeText(TEditManager& em, TEditPos from, TEditPos to) {
    TEditToken t;
    t.pos = TEditPos{from.sPos, from.sLine, to.sPos, to.sLine};
    em.GetSubstr(t, 0, 0, 1, 0, nullptr);
    return t.Text();
}

bool StartsWithText(const std::wstring& s, const std::wstring& prefix) {
    return s.size() >= prefix.size() && EqualText(s.substr(0, prefix.size()), prefix);
}

} // namespace

// Without `into` a temporary object takes names, types and nullability from the described columns.
// With `into` that object keeps its own column names and receives only types and nullability. Null
// means no connection, an empty text, a failed describe or a text without result columns.
PCacheObject TAssistManager::DescribeQuery(const std::wstring& sql, PCacheObject into) {
    if (!dbm || !dbm->connected || sql.empty()) return nullptr;
    TDescArr desc;
    // Describe prepares the text and reads its result columns; nothing of it runs.
    if (!dbm->Describe(sql, desc) || desc.empty()) return nullptr;
    PCacheObject o = into;
    const bool named = into != nullptr;
    if (!o) o = cache->GetTmpObj(int(desc.size()));
    // The shorter of the two column counts wins: 3 named columns against 5 described ones fill 3,
    // and 5 named against 3 described leave the last two as they were.
    o->typ = otView;
    const int rows = named ? int(cache->obj[o->subId].size()) : int(desc.size());
    for (int i = 0; i < std::min(rows, int(desc.size())); ++i) {
        TCacheRaw* r = o->get_raw(i);
        if (!named) r->SetColName(desc[size_t(i)].colName);
        r->SetColType(desc[size_t(i)].typeName);
        r->col_isnull = desc[size_t(i)].isNull ? 'Y' : 'N';
    }
    return o;
}

// Resolves a name part by part, from its leftmost part down. On success ad.pobj holds the objects
// passed on the way and ad.qType tells which list comes next, such as the columns of a table. With
// `alias` the name is read as an alias, with `cmpltn` its last part may be unfinished, and
// otherwise the name at `pos` is taken as complete.
bool TAssistManager::CheckTokens(TAssistData& ad, bool alias, bool cmpltn, const TEditPos* pos) {
    TEditManager* em = trm ? trm->EditMng() : nullptr;
    if (!em) return false;
    // Slots 0 to 4 hold name parts and slot 5 the alias, so six are needed before any indexing.
    // Slots 1 to 5 are emptied first, since a part left from an earlier name would be read as
    // belonging to this one.
    if (pointTokens.size() < 6) pointTokens.resize(6);
    for (int i = 1; i <= 5; ++i) {
        pointTokens[size_t(i)].len = 0;
        pointTokens[size_t(i)].SetText(L"");
    }
    // n is the slot of the leftmost part: 0 for a single word, 1 for s.t, 2 for d.s.t. Negative
    // values are results of their own: -1 ends the check and -2 stands for a bracketed subquery.
    int n;
    if (alias) {
        n = em->GetAliasTokens(pointTokens, (ad.ctxType == ctxPoint || ad.isDot) && (!pos || ad.isForce));
    } else if (cmpltn) {
        // When the SELECT list is to be expanded, the word counts as complete from here on, so it
        // must match an object exactly instead of serving as a filter.
        ad.isExpand = ad.ctxType == ctxSelect && pref && pref->autoExp;
        n = em->GetComplTokens(pointTokens, ad.isExpand, false);
        if (n >= 0 && ad.isExpand) {
            cmpltn = false;
            ad.isDot = true;
        }
    } else {
        n = em->GetPointTokens(pointTokens, pos);
    }
    if (n == -2) {
        // A bracketed subquery before the caret: its described columns.
        TEditToken sel = pointTokens[0], close = pointTokens[1];
        std::wstring sql = RangeText(*em, sel.pos, close.pos);
        PCacheObject o = DescribeQuery(sql);
        // The result columns do not depend on the WHERE clause, so a text that cannot be described
        // is tried again without it: "select a from t where a =" becomes "select a from t ". The
        // character before the match must not belong to an identifier, so "nowhere" is not taken
        // for the keyword.
        if (!o) {
            size_t w = 0;
            for (; w + 5 <= sql.size(); ++w)
                if (EqualText(sql.substr(w, 5), L"where") && (w == 0 || !IsIdentChar(sql[w - 1]))) break;
            if (w + 5 <= sql.size()) o = DescribeQuery(sql.substr(0, w));
        }
        if (!o) return false;
        // Level 3 is the place of the object whose columns are listed. The other levels are
        // cleared so that nothing from an earlier name remains beside the subquery.
        for (int l = 1; l <= 4; ++l) ad.pobj[l] = nullptr;
        ad.pobj[3] = o;
        ad.qType = qtColumns;
        std::wstring cap = sql;
        const bool noAlias = pointTokens[5].len <= 0;
        // The limit lies above the cut length plus the dots, so a shortened caption never exceeds
        // it. Without an alias 52 characters stay whole and 53 become 48 plus "...", which is 51;
        // with an alias the cut gives 35 against a limit of 36.
        const size_t keep = noAlias ? 48 : 32, limit = noAlias ? 52 : 36;
        if (cap.size() > limit) cap = cap.substr(0, keep) + L"...";
        pointTokens[0].SetText(cap);
        pointTokens[0].len = int(cap.size());
        for (int i = 1; i <= 4; ++i) pointTokens[size_t(i)].len = 0;
        // The value -2 marks a subquery without an alias. CheckContext adds no entry for it.
        if (noAlias) pointTokens[5].len = -2;
        return true;
    }
    if (n == -1) return false;
    // A single word may be an alias, so that reading is tried first through a recursive call,
    // which runs with `alias` set and so cannot recurse again. The call shares pointTokens and ad,
    // and both hold its state afterwards.
    if (n == 0 && !alias && !cmpltn && (ad.key != L'(' || pos) && !ad.isDdl) {
        if (CheckTokens(ad, true, false, pos)) {
            // Behind a dot a table function is wanted for the columns it returns, not for its
            // arguments.
            if (ad.qType == qtArgs && ad.isDot && OTypeOf(ad.pobj[3]) == otTblFunc) ad.qType = qtColumns;
            return true;
        }
        // The alias attempt failed but left a word in slot 5. That word moves to slot 0 and the
        // other slots are emptied, so the loop below looks it up as a plain one-part name; n is
        // still 0.
        if (pointTokens[5].len > 0) {
            pointTokens[0] = pointTokens[5];
            pointTokens[0].SetText(pointTokens[5].Text());
            for (int i = 1; i <= 5; ++i) {
                pointTokens[size_t(i)].len = 0;
                pointTokens[size_t(i)].SetText(L"");
            }
        }
    }
    const int nOrig = n;
    for (int l = 1; l <= 4; ++l) ad.pobj[l] = nullptr;
    // The start level follows the number of parts: t starts at objects (3), s.t at schemas (2),
    // d.s.t at databases (1). Before a dot the word could name any of these, so the search starts
    // at databases and moves down on each miss.
    int start = (n > 1 || (ad.ctxType == ctxPoint && !alias)) ? 1 : (n == 0 ? 3 : 2);
    // Levels the name does not mention are still requested from the cache, and a result of 1 or
    // less, meaning no list, ends the check.
    if (start >= 2) {
        ad.qType = qtDatabases;
        if (CacheGetData(ad) <= 1) return false;
    }
    if (start >= 3) {
        ad.qType = qtSchemas;
        if (CacheGetData(ad) <= 1) return false;
    }
    ad.qType = start == 1 ? qtDatabases : start == 2 ? qtSchemas : qtObjects;
    bool triedDefSchema = false, triedBuiltin = false;
    bool result = false;
    // Each pass looks up part n in the list ad.qType stands for. For s.t, n = 1 finds s among the
    // schemas, then n = 0 finds t among its objects, and n = -1 ends the loop. A miss on databases
    // or schemas keeps n and tries the same part one level lower.
    while (n >= 0) {
        const int arr = CacheGetData(ad);
        // A missing object list does not end the check, because the name may still be a temporary
        // table, a built-in function or the start of a keyword.
        if (arr <= 1 && ad.qType != qtObjects) {
            if (ad.qType == qtDatabases || ad.qType == qtSchemas) {
                // Adding one relies on databases, schemas and objects being consecutive in
                // TQueryType.
                ad.qType = TQueryType(ad.qType + 1);
                continue;
            }
            return false;
        }
        const std::wstring part = pointTokens[size_t(n)].Text();
        const bool objLevel = ad.qType == qtObjects;
        PCacheObject hit = nullptr;
        // Names declared in the editor text win over cached ones, but only for names of at most
        // two parts, as in t or t.col.
        if (objLevel && n <= 1 && nOrig <= 1) hit = CheckTmpTable(ad, part);
        int nearest = -1;
        if (!hit && arr > 1) {
            // The filter holds the object kinds allowed at this place; 0 allows all of them.
            TObjSet filter = 0;
            if (ad.qType == qtSchemas) {
                filter = ObjBit(otSchema);
            } else if (objLevel && ad.dbType == dbDB2) {
                filter = (ad.ctxType == ctxCall || ad.key == L'(')
                             ? ObjBit(otProc) | ObjBit(otFunc) | ObjBit(otPackage)
                             : ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView) | ObjBit(otTblFunc);
            } else if (objLevel && ad.dbType == dbOracle && n < nOrig) {
                // A part with a qualifier in front of it cannot be a public synonym, because those
                // belong to no named schema.
                for (int k = otTable; k <= otTrigger; ++k)
                    if (k != otSynPublic) filter |= ObjBit(TObjType(k));
            }
            auto& objs = cache->obj[size_t(arr)];
            nearest = 0;
            hit = TAssistCache::FindObj_(objs, part.c_str(), nearest, int(objs.size()) - 1);
            // The first match may be of a kind not allowed here while another object has the same
            // name, so the list is searched again with the filter. If that also yields a wrong
            // kind, the part counts as not found.
            if (hit && filter && !(filter & ObjBit(hit->OType()))) hit = cache->FindObjIn(arr, part, filter);
            if (hit && filter && !(filter & ObjBit(hit->OType()))) hit = nullptr;
        }
        // While completing, even an exact match of the last part comes through here: emp may be a
        // whole name and also the start of employees, so it becomes a filter rather than a final
        // object.
        if (!hit || (cmpltn && n == 0)) {
            if (cmpltn && n == 0 && (!ad.filter || !*ad.filter)) {
                // In a list of columns or arguments the typed text is accepted without a test. In
                // other lists some name must start with it: first the entry where the search ended
                // and the one after it are checked, then the names one or two levels up.
                bool accept = ad.qType == qtColumns || ad.qType == qtArgs;
                if (!accept && arr > 1 && nearest >= 0) {
                    auto& objs = cache->obj[size_t(arr)];
                    for (int k = nearest; k <= nearest + 1 && k < int(objs.size()) && !accept; ++k)
                        accept = StartsWithText(objs[size_t(k)].name(), part);
                }
                if (!accept && objLevel) {
                    auto begins = [&](PCacheObject par) {
                        if (!par || par->subId <= 1) return false;
                        for (auto& o : cache->obj[par->subId])
                            if (StartsWithText(o.name(), part)) return true;
                        return false;
                    };
                    // At object level the typed text may also be the start of a name higher up, so
                    // the children of level 1 are tested, and for the T-SQL and PostgreSQL kinds
                    // those of level 0 before them.
                    if (IsTSqlKind(ad.dbType) || IsPgFamily(ad.dbType)) accept = begins(ad.pobj[0]);
                    if (!accept) accept = begins(ad.pobj[1]);
                }
                if (accept) {
                    // ad.filter points into the buffer of the member filterText, so the text has
                    // to be assigned before the pointer is taken. A later assignment to filterText
                    // can leave ad.filter pointing at released memory.
                    filterText = part;
                    ad.filter = filterText.c_str();
                    ad.isDot = nOrig > 0;
                    return true;
                }
                if (objLevel && trm && trm->KwSource()) {
                    // The keyword source is copied so that this editor's ec can be put in without
                    // changing the shared one.
                    TAssistCache::TKwSource s = *trm->KwSource();
                    s.ec = em->ec;
                    filterText = part;
                    PCacheObject kw = cache->GetKwList(ad, pref ? pref->kwShowAfter : 0, filterText.c_str(), s);
                    if (kw) {
                        ad.pobj[2] = kw;
                        ad.qType = qtObjects;
                        ad.ctxType = ctxKwList;
                        return true;
                    }
                }
            }
            if (!hit) {
                if (ad.qType == qtDatabases || ad.qType == qtSchemas) {
                    ad.qType = TQueryType(ad.qType + 1);
                    continue;
                }
                // A name not found in the current schema is tried once more in dbo, or in
                // pg_catalog when it starts with pg_. The same part is repeated with level 2
                // exchanged, and the flag keeps a second miss from looping forever.
                if (objLevel && !triedDefSchema && ad.pobj[1] &&
                    (IsTSqlKind(ad.dbType) || (IsPgFamily(ad.dbType) && StartsWithText(part, L"pg_")))) {
                    triedDefSchema = true;
                    PCacheObject def =
                        cache->FindObj(ad.pobj[1], IsTSqlKind(ad.dbType) ? L"dbo" : L"pg_catalog", ObjBit(otSchema));
                    if (def && def->OType() == otSchema && def != ad.pobj[2]) {
                        ad.pobj[2] = def;
                        continue;
                    }
                }
                // Built-in functions are tried last and only for one-part names without a filter.
                // Their list takes the schema's place at level 2, and the match then goes on like
                // any other object.
                if (objLevel && nOrig == 0 && !triedBuiltin && (!ad.filter || !*ad.filter) && pref) {
                    triedBuiltin = true;
                    PCacheObject bf = cache->GetCustomObj(pref->custom, L"[built-in functions]");
                    if (bf && bf->subId > 1) {
                        PCacheObject f = cache->FindObjIn(bf->subId, part, 0);
                        if (f) {
                            ad.pobj[2] = bf;
                            hit = f;
                        }
                    }
                }
                if (!hit) {
                    // If a filter was already set, a miss still counts as success.
                    result = ad.filter && *ad.filter;
                    return result;
                }
            }
        }
        TQueryType q = hit->QType();
        // Objects without a list below them end the walk. Sequences and triggers are accepted and
        // placed at level 3; any other such kind makes the check fail.
        if (q == qtNone) {
            const TObjType ot = hit->OType();
            if (ot != otSequence && ot != otTrigger) return false;
            ad.pobj[3] = hit;
            n = -1;
            result = true;
            break;
        }
        int lvl = QueryTypeInfo[q].level;
        // If level 3 is already taken by another object, as with a procedure inside a package, the
        // match goes to level 4 so that its owner is kept. The T-SQL and PostgreSQL kinds replace
        // level 3 instead.
        if ((q == qtColumns || q == qtArgs) && lvl == 3 && ad.pobj[3] && ad.pobj[3] != hit && !IsTSqlKind(ad.dbType) &&
            !IsPgFamily(ad.dbType))
            lvl = 4;
        ad.pobj[lvl] = hit;
        ad.qType = q;
        --n;
        result = true;
    }
    // A name that stands for two things: a schema and an object, or a database and a schema.
    if (result && ad.ctxType == ctxPoint &&
        ((ad.qType == qtObjects && nOrig <= 1) || (ad.qType == qtSchemas && nOrig == 0))) {
        CacheGetData(ad);
        TQueryType first = ad.qType;
        // eqvName collects the second meanings: 1 if a database name is also a schema, or an
        // object when no such schema was found, and 2 if a schema name is also an object.
        ad.eqvName = 0;
        const int owner = QueryTypeInfo[first].level;
        // This level holds the object of the first meaning. It is emptied for a one-part name, so
        // that the search for a second meaning does not run inside that object, and is put back
        // afterwards.
        PCacheObject saved = ad.pobj[owner];
        PCacheObject foundSchema = nullptr;
        if (nOrig == 0) ad.pobj[owner] = nullptr;
        const std::wstring word = pointTokens[0].Text();
        if (first == qtSchemas) {
            int arr = CacheGetData(ad);
            PCacheObject h = arr > 1 ? cache->FindObjIn(arr, word, 0) : nullptr;
            if (h && h->QType() == qtObjects) {
                ad.eqvName |= 1;
                foundSchema = h;
                ad.pobj[2] = h;
                first = qtObjects;
            }
            ad.qType = qtObjects;
        }
        int arr = CacheGetData(ad);
        PCacheObject h = arr > 1 ? cache->FindObjIn(arr, word, 0) : nullptr;
        if (h && h->QType() != qtNone) {
            ad.qType = h->QType();
            int lvl = QueryTypeInfo[ad.qType].level;
            if (ad.qType == qtArgs && ad.pobj[lvl]) ++lvl;
            if (lvl <= 4) ad.pobj[lvl] = h;
            // CheckContext serves as a test here: exactly one new entry shows that the second
            // meaning has something to list. The list must be empty beforehand or the count would
            // say nothing.
            ctxItems.clear();
            CheckContext(ad, 0);
            if (ctxItems.size() == 1) ad.eqvName |= uint8_t(first == qtSchemas ? 1 : 2);
        }
        ad.pobj[owner] = saved;
        if (foundSchema) ad.pobj[2] = foundSchema;
        // Without a second meaning the first list type returns and the levels below its owner are
        // cleared, since the attempt may have filled them.
        if (ad.eqvName == 0) {
            ad.qType = first;
            for (int l = owner + 1; l <= 4; ++l) ad.pobj[l] = nullptr;
        }
    }
    return result;
}

// Collects the FROM entries and, with `checkTkns`, builds one or more ctxItems for each entry that
// resolves. With `newAd` the work is done on a copy and the caller's ad stays as it was; otherwise
// ad keeps the state of the entry handled last.
void TAssistManager::CheckFromContext(TAssistData& ad, bool checkTkns, bool newAd) {
    TEditManager* em = trm ? trm->EditMng() : nullptr;
    fromTokens.clear();
    ctxItems.clear();
    if (!em || (!checkTkns && pref && pref->addAlias == 0)) return;
    em->GetFromTokens(fromTokens, nullptr, nullptr, !pref || pref->addAlias != 0);
    // The first fromCount entries move behind the others. With fromCount 2, [a b c] becomes [c a
    // b], and the loop below, which runs from the end, handles b, a and then c.
    if (em->fromCount > 0 && int(fromTokens.size()) > em->fromCount)
        std::rotate(fromTokens.begin(), fromTokens.begin() + em->fromCount, fromTokens.end());
    if (!checkTkns) return;
    TAssistData copy = ad;
    TAssistData& a = newAd ? copy : ad;
    const TTokenArr froms = fromTokens;
    for (int i = int(froms.size()) - 1; i >= 0; --i) {
        const TEditToken& e = froms[size_t(i)];
        if (e.pos.sPos < 0) continue;
        // A position of zero width at the entry's end makes CheckTokens read the name that ends
        // there.
        TEditPos p{e.pos.ePos, e.pos.eLine, e.pos.ePos, e.pos.eLine};
        const TContextType keep = a.ctxType;
        const TQueryType keepQ = a.qType;
        if (CheckTokens(a, false, false, &p)) CheckContext(a, i);
        a.ctxType = keep;
        if (!newAd && a.qType == qtNone) a.qType = keepQ;
    }
    // UPDATE: the table that comes first is the updated one; it goes last (shown first).
    if (ad.ctxType == ctxUpdate && ctxItems.size() > 1 && pref && pref->ctxOrder == 0 && !froms.empty()) {
        const std::wstring first = froms[0].Text();
        for (size_t i = 0; i < ctxItems.size(); ++i) {
            TAssistCtxData& it = ctxItems[i];
            std::wstring al = it.alias;
            // Join entries carry their alias with a dot, as in "e.", which has to go before it can
            // be compared with the plain name.
            if (!al.empty() && al.back() == L'.') al.pop_back();
            if (!EqualIdentText(al, first) && !EqualIdentText(it.token, first)) continue;
            // The entry is copied because erasing it from the list ends the life of the reference.
            // Its caption is turned round as well: "e -- alias for emp" becomes "emp AS e --
            // updated table".
            TAssistCtxData moved = it;
            const std::wstring tag = L" -- alias for ";
            size_t at = moved.caption.find(tag);
            if (at != std::wstring::npos)
                moved.caption = moved.caption.substr(at + tag.size()) + L" AS " + moved.caption.substr(0, at) +
                                L" -- updated table";
            else
                moved.caption += L" -- updated table";
            ctxItems.erase(ctxItems.begin() + long(i));
            ctxItems.push_back(moved);
            break;
        }
    }
    // After SET, or a comma in an UPDATE, only the last entry stays.
    if (ad.ctxType == ctxUpdate && (ad.ctxType0 == ctxComma || ad.ctxType0 == ctxSet) && ctxItems.size() > 1)
        ctxItems.erase(ctxItems.begin(), ctxItems.end() - 1);
    // DELETE t FROM t ...: the repeated target is dropped.
    if (ctxItems.size() > 1 && ctxItems.back().subId > 1 && !froms.empty()) {
        bool dup = false;
        for (size_t i = 0; i + 1 < ctxItems.size(); ++i) dup = dup || ctxItems[i].subId == ctxItems.back().subId;
        if (dup) {
            TEditToken t = froms.back();
            int fromsSeen = 0;
            // Scans left from the last FROM entry over names, dots and the first FROM. In DELETE t
            // FROM t this reaches DELETE, and the last entry is removed; any other keyword ends
            // the scan with the list unchanged. The guard limits it to 64 steps.
            for (int guard = 0; guard < 64; ++guard) {
                TKwType k = em->PrevKwL(t, true);
                if (k == kwUnknown || k == kwDot) continue;
                if (k == kwFrom && fromsSeen++ == 0) continue;
                if (k == kwDelete) ctxItems.pop_back();
                break;
            }
        }
    }
    // The order is left alone in a join condition, where the last entry has a meaning of its own:
    // CheckJoinCols takes it as the joined table.
    if (ad.ctxType == ctxJoinOn || !pref) return;
    const int order = pref->ctxOrder;
    if (order == 2) {
        std::reverse(ctxItems.begin(), ctxItems.end());
    } else if (order == 3 || order == 4) {
        // Order 3 sorts by the whole caption, order 4 by the table behind the alias: "e -- alias
        // for emp" sorts under e in the first and under emp in the second. The 14 is the length of
        // the text " -- alias for ".
        auto key = [order](const TAssistCtxData& d) {
            if (order == 4) {
                size_t at = d.caption.find(L" -- alias for ");
                if (at != std::wstring::npos) return d.caption.substr(at + 14);
            }
            return d.caption;
        };
        // Held in the reverse of the shown order: the list shows the last item first.
        std::stable_sort(ctxItems.begin(), ctxItems.end(), [&](const TAssistCtxData& x, const TAssistCtxData& y) {
            return CompareIdentText(key(x), key(y)) > 0;
        });
    }
}

// Returns the number of a new temporary list that carries the alias names. If no bracketed list
// follows, if it is malformed or if it names more columns than the table has, the given list is
// returned unchanged.
int TAssistManager::PgColumnAliases(int arr) {
    // t(a, b): the table's first columns under the listed names.
    TEditManager* em = trm ? trm->EditMng() : nullptr;
    if (!em || pointTokens[5].len <= 0) return arr;
    TEditToken t = pointTokens[5];
    t.pos.sPos = t.pos.ePos;
    if (em->GetKwR(t, kwNone, false, false) != kwBrL) return arr;
    std::vector<std::wstring> names;
    for (;;) {
        TKwType k = em->GetKwR(t, kwNone, false, false);
        while (k == kwEol) k = em->GetKwR(t, kwNone, false, false);
        if (k != kwUnknown) return arr;
        names.push_back(t.Text());
        k = em->GetKwR(t, kwNone, false, false);
        while (k == kwEol) k = em->GetKwR(t, kwNone, false, false);
        if (k == kwBrR) break;
        if (k != kwComma) return arr;
    }
    if (names.empty() || int(cache->obj[size_t(arr)].size()) < int(names.size())) return arr;
    PCacheObject o = cache->GetTmpObj(int(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        // The whole row is copied first and renamed second; the other way round the copy would
        // overwrite the new name. For t(a, b) over id, name and created the result is a and b with
        // the data of id and name.
        TCacheRaw* r = o->get_raw(int(i));
        *r = *cache->obj[size_t(arr)][i].raw;
        r->SetColName(names[i]);
    }
    return o->subId;
}

// Relies on pointTokens and ad as the preceding CheckTokens left them. Only names that lead to
// columns or to a synonym produce entries; all others return without adding anything.
void TAssistManager::CheckContext(TAssistData& ad, int ctxId) {
    (void)ctxId;
    if (ad.qType == qtArgs || ad.qType == qtSynonym) {
        PCacheObject o = ad.pobj[3];
        if (OTypeOf(o) == otTblFunc || SynTypeOf(o) == otTblFunc) {
            // The synonym's data is requested while qType still says qtSynonym; after the switch
            // the call would ask for columns instead.
            if (ad.qType == qtSynonym) CacheGetData(ad);
            ad.qType = qtColumns;
        }
    }
    if (ad.qType != qtColumns && ad.qType != qtSynonym) return;
    const TQueryType saved = ad.qType;
    const std::wstring alias = pointTokens[5].len > 0 ? pointTokens[5].Text() : L"";
    const bool isAlias = !alias.empty();
    const std::wstring token = TokensName();
    auto add = [&](const std::wstring& caption, const std::wstring& tok, const std::wstring& prefix,
                   const std::wstring& al) {
        const int arr = CacheGetData(ad);
        if (arr <= 1 || pointTokens[5].len == -2) return;
        TAssistCtxData it;
        it.subId = arr;
        // Renamed columns apply only to the entry listed under the alias itself, so a join entry,
        // which is listed under the table name, normally keeps the table's own columns.
        if (isAlias && ad.qType == qtColumns && IsPgFamily(ad.dbType) && tok == alias) it.subId = PgColumnAliases(arr);
        it.qType = ad.qType;
        it.token = tok;
        it.caption = caption;
        it.prefix = prefix;
        it.alias = al;
        it.isAlias = isAlias;
        ctxItems.push_back(it);
    };
    // After FROM and JOIN only the join entry is added, because qType stays at qtJoins and the
    // block below is passed over. In a join condition qType is set back, so the join entry is
    // followed by one for the columns.
    if (ad.ctxType == ctxFrom || ad.ctxType == ctxJoin || ad.ctxType == ctxJoinOn) {
        ad.qType = qtJoins;
        add(token + L" -- joins", token, token + L".", isAlias ? alias + L"." : token + L".");
        if (ad.ctxType == ctxJoinOn) ad.qType = saved;
    }
    if (ad.qType != qtJoins) {
        // Columns of a table function without an alias are offered without the function's name in
        // front.
        const bool noPrefix = pointTokens[5].len == -2 || OTypeOf(ad.pobj[3]) == otTblFunc;
        if (isAlias)
            add(alias + L" -- alias for " + token, alias, alias + L".", alias);
        else
            add(token, token, noPrefix ? L"" : token + L".", L"");
    }
}

// Compares the last table of the list with each earlier one and adds a join entry for every table
// that shares column names with it. With fewer than two entries, or if the last one has no column
// list, nothing is added.
int TAssistManager::CheckJoinCols(PCacheObject joinObj) {
    if (ctxItems.size() < 2) return 0;
    // The entry and its columns are held as copies, because the loop adds to ctxItems and creates
    // new temporary lists, either of which could move what a reference points to.
    const TAssistCtxData last = ctxItems.back();
    if (last.qType != qtColumns || last.subId <= 1) return 0;
    const auto joinedCols = cache->obj[size_t(last.subId)];
    // The start index is fixed before anything is added, so the new join entries are not visited
    // themselves.
    for (int i = int(ctxItems.size()) - 2; i >= 0; --i) {
        const TAssistCtxData it = ctxItems[size_t(i)];
        if (it.qType != qtColumns || it.subId <= 1) continue;
        std::vector<std::wstring> cols;
        for (auto& c : cache->obj[size_t(it.subId)]) {
            const std::wstring name = c.name();
            bool inJoined = false;
            for (auto& j : joinedCols) inJoined = inJoined || EqualIdentText(j.name(), name);
            if (!inJoined) continue;
            // A column that one of the joins in joinObj already uses is left out, so the same pair
            // is not suggested twice.
            bool fk = false;
            if (joinObj && joinObj->subId > 1)
                for (auto& r : cache->obj[joinObj->subId]) fk = fk || EqualIdentText(r.join_col(), name);
            if (!fk) cols.push_back(name);
        }
        if (cols.empty()) continue;
        // A join takes three rows: referenced table, the column pair, the join kind.
        PCacheObject o = cache->GetTmpObj(int(cols.size()) * 3);
        auto& kids = cache->obj[o->subId];
        kids.resize(cols.size());
        for (size_t k = 0; k < cols.size(); ++k) {
            // Child k starts at row 3k and its column pair lies in the second of its three rows.
            // Two shared columns need 6 rows, with children at rows 0 and 3 and the pairs in rows
            // 1 and 4.
            kids[k].raw = o->raw + 3 * k;
            kids[k].typ = otJoinColM;
            Copy16(kids[k].raw[1].join_refcol, cols[k], 71);
            Copy16(kids[k].raw[1].join_col, cols[k], 63);
        }
        // The new entry starts as a copy of the joined table's and is then relabelled: with d
        // joined to e, the prefix is "d.", the alias "e." and the caption "e -- column name
        // matches".
        TAssistCtxData add = last;
        add.prefix = last.token + L".";
        add.alias = it.token + L".";
        add.qType = qtJoins;
        add.subId = o->subId;
        add.caption = it.token + L" -- column name matches";
        ctxItems.push_back(add);
    }
    return 0;
}

// Finds the first matching declaration among the editor's variables and works out its columns from
// the text that follows or surrounds it. Null means that the name is not declared or its
// definition cannot be read.
PCacheObject TAssistManager::CheckTmpTable(TAssistData& ad, const std::wstring& varName) {
    TEditManager* em = trm ? trm->EditMng() : nullptr;
    if (!em) return nullptr;
    TEditVar* decl = nullptr;
    for (int i = 0; i < em->declVars.count() && !decl; ++i) {
        auto* v = static_cast<TEditVar*>(em->declVars.GetItem(i));
        const int k = int(v->data);
        if ((k == 7 || k == 8 || k == 11 || k == 12 || k == 30 || k == 31) && EqualIdentText(v->name, varName))
            decl = v;
    }
    if (!decl) return nullptr;
    // The kind decides where the columns come from: 7 is a name inside SELECT ... INTO, 8 a name
    // followed by a SELECT, 31 a query in brackets. 30 is a bracketed list that may be followed by
    // AS and a query, and the others are plain column definitions in brackets.
    int kind = int(decl->data);
    std::wstring query;
    PCacheObject parsed = nullptr;
    TEditPos caret;
    if (em->ec->GetCurSel(&caret) < 0) return nullptr;
    // The declared name itself (the scanner's position may run on past it).
    TEditToken at;
    at.pos =
        TEditPos{decl->tknPos.sPos, decl->tknPos.sLine, decl->tknPos.sPos + int(decl->name.size()), decl->tknPos.sLine};
    auto stretch = [&](TEditToken from) {
        // From `from` on over the words and joins of a FROM clause: its text.
        TEditToken t = from, end = from;
        // The scan stops at the first keyword outside the list, such as WHERE, or when it no
        // longer moves forward. Line ends are crossed but do not extend the result, so trailing
        // ones are left out.
        for (int guard = 0; guard < 10000; ++guard) {
            TEditToken n = t;
            TKwType k = em->GetKwR(n, kwNone, true, false);
            if (!(k == kwUnknown || k == kwNoname || k == kwFrom || k == kwJoin || k == kwOn || k == kwAs ||
                  k == kwEol || k == kwDot || k == kwComma || k == kwOr || k == kwAnd || k == kwDelim || k == kwInner ||
                  k == kwBrL))
                break;
            if (n.pos.ePos == t.pos.ePos && n.pos.eLine == t.pos.eLine) break;
            t = n;
            if (k != kwEol) end = n;
        }
        // RangeText stops at the start of its second position, so the end of the last token is
        // passed as that start to keep the token in the text.
        return RangeText(*em, from.pos, TEditPos{end.pos.ePos, end.pos.eLine, end.pos.ePos, end.pos.eLine});
    };
    if (kind == 7) {
        TEditToken sel = at;
        if (em->GetKwL(sel, kwSelect, true) != kwSelect) return nullptr;
        TEditToken into = sel;
        if (em->GetKwR(into, kwInto, true, false) != kwInto) return nullptr;
        std::wstring list = RangeText(*em, TEditPos{sel.pos.ePos, sel.pos.eLine, 0, 0}, into.pos);
        TEditToken from = at;
        if (em->GetKwR(from, kwFrom, true, false) != kwFrom) return nullptr;
        // The query is put together without its INTO part: "SELECT a INTO #t FROM x" is described
        // as a plain SELECT of a from x.
        query = L"SELECT " + list + L" " + stretch(from);
    } else if (kind == 8) {
        TEditToken sel = at;
        if (em->GetKwR(sel, kwSelect, true, false) != kwSelect) return nullptr;
        query = stretch(sel);
    } else {
        TEditToken br = at;
        TKwType k;
        do k = em->GetKwR(br, kwNone, false, false);
        while (k == kwEol || k == kwUnknown || (kind == 31 && k == kwAs));
        if (k != kwBrL) return nullptr;
        TEditToken close = br;
        if (em->GetKwR(close, kwBrR, true, false) != kwBrR) return nullptr;
        // A definition whose bracket closes after the caret is not used, since the caret is then
        // still inside or before it.
        if (ComparePos(close.pos.ePoint(), caret.sPoint()) > 0) return nullptr;
        std::wstring inner = RangeText(*em, TEditPos{br.pos.ePos, br.pos.eLine, 0, 0}, close.pos);
        if (kind == 30) {
            TEditToken as = close;
            if (em->GetKwR(as, kwNone, false, false) == kwAs) {
                TEditToken br2 = as;
                TEditToken close2;
                if (em->GetKwR(br2, kwNone, false, false) == kwBrL) {
                    close2 = br2;
                    if (em->GetKwR(close2, kwBrR, true, false) == kwBrR &&
                        ComparePos(close2.pos.ePoint(), caret.sPoint()) <= 0) {
                        // Named columns first, then the query that gives their types.
                        std::vector<wchar_t> buf(inner.begin(), inner.end());
                        buf.push_back(0);
                        parsed = cache->ParseColumns(buf.data(), pref ? pref->dbType : ad.dbType, false);
                        // Changing the kind to 31 keeps the branch below from parsing the same
                        // bracket again as plain column definitions.
                        kind = 31;
                        query = RangeText(*em, TEditPos{br2.pos.ePos, br2.pos.eLine, 0, 0}, close2.pos);
                    }
                }
            }
            if (kind == 30) {
                std::vector<wchar_t> buf(inner.begin(), inner.end());
                buf.push_back(0);
                parsed = cache->ParseColumns(buf.data(), pref ? pref->dbType : ad.dbType, false);
                if (!parsed) return nullptr;
            }
        } else if (kind == 31) {
            query = inner;
        } else {
            std::vector<wchar_t> buf(inner.begin(), inner.end());
            buf.push_back(0);
            parsed = cache->ParseColumns(buf.data(), pref ? pref->dbType : ad.dbType, false);
            if (!parsed) return nullptr;
        }
    }
    if (query.empty()) return parsed;
    // If the list gave names, the description fills in only their types: c(a) AS (SELECT id ...)
    // yields a with the type of id. When the query cannot be described, the parsed names still
    // serve.
    PCacheObject o =
        DescribeQuery(query, parsed && parsed->subId > 1 && !cache->obj[parsed->subId].empty() ? parsed : nullptr);
    return o ? o : parsed;
}

// Looks for the column at `pos` in the tables of the FROM clause. On success ad points to table
// and column. `tableOnMiss` receives the first table whose columns were read but lack the name,
// provided its level 3 was still empty.
bool TAssistManager::CheckColumn(TAssistData& ad, const TEditPos* pos, bool bFindSynRef, TAssistData* tableOnMiss) {
    TEditManager* em = trm ? trm->EditMng() : nullptr;
    if (!em) return false;
    for (int i = 1; i <= 5; ++i) pointTokens[size_t(i)].len = 0;
    int n = em->GetPointTokens(pointTokens, pos);
    if (n < 0) return false;
    const std::wstring column = pointTokens[0].Text();
    const std::wstring qualifier = n >= 1 ? pointTokens[1].Text() : L"";
    TTokenArr froms;
    em->GetFromTokens(froms, &pointTokens[0].pos, nullptr, true);
    // Each table tried overwrites pointTokens, so the column's own tokens are kept here and put
    // back before returning.
    const TTokenArr keep = pointTokens;
    auto check = [&](const TEditToken& e) {
        // The table behind an alias is the word left of the entry, else the entry itself.
        TEditToken w = e;
        TKwType k;
        do k = em->GetKwL(w, kwNone, true);
        while (k == kwAs || k == kwEol);
        const TEditToken& tbl = k == kwUnknown ? w : e;
        TEditPos p{tbl.pos.ePos, tbl.pos.eLine, tbl.pos.ePos, tbl.pos.eLine};
        // CheckTokens does not try a word as an alias while isDdl is set, so the flag is off while
        // the copy is made and the table looked up.
        const bool ddl = ad.isDdl;
        ad.isDdl = false;
        TAssistData a = ad;
        a.ctxType = ctxNone;
        bool ok = CheckTokens(a, false, false, &p);
        ad.isDdl = ddl;
        if (!ok) return false;
        // Following the synonym comes before the kind is read below, so that the test sees the
        // state after the lookup.
        if (bFindSynRef && (OTypeOf(a.pobj[3]) == otSynonym || OTypeOf(a.pobj[3]) == otSynPublic)) {
            a.qType = qtSynonym;
            CacheGetData(a);
        }
        const TObjType ot = OTypeOf(a.pobj[3]);
        if (ot != otTable && ot != otView && ot != otMView && ot != otTblFunc) return false;
        a.qType = qtColumns;
        int arr = CacheGetData(a);
        PCacheObject col = arr > 1 ? cache->FindObjIn(arr, column, 0) : nullptr;
        if (!col) {
            // The first table whose columns lack the name: the one a correction searches.
            if (tableOnMiss && !tableOnMiss->pobj[3] && arr > 1) *tableOnMiss = a;
            return false;
        }
        a.pobj[4] = col;
        ad = a;
        return true;
    };
    bool ok = false;
    // A qualified column is searched only in entries equal to its qualifier, from the last one
    // back; a bare column takes the first table that has it. Names of more than two parts are not
    // searched and give false.
    if (n == 1) {
        for (int i = int(froms.size()) - 1; i >= 0 && !ok; --i)
            if (froms[size_t(i)].pos.sPos >= 0 && froms[size_t(i)].Eqv(qualifier)) ok = check(froms[size_t(i)]);
    } else if (n == 0) {
        for (size_t i = 0; i < froms.size() && !ok; ++i)
            if (froms[i].pos.sPos >= 0) ok = check(froms[i]);
    }
    pointTokens = keep;
    return ok;
}

// Offers the words that can follow at the caret, from the formatter's list if it applies and
// otherwise from the SQL reference. ad is changed only when there is something to offer, apart
// from the context that GetContext may fill in.
void TAssistManager::CheckSqlKw(TAssistData& ad) {
    TEditManager* em = trm ? trm->EditMng() : nullptr;
    if (!em || !trm) return;
    if (ad.ctxKw == kwNone) GetContext(ad, nullptr);
    // A reference row names keywords and, between them, placeholders and literals ("<name>",
    // "'text'", "(n)"): such a row is drawn from its parts, keywords in the keyword colour. The
    // parts follow those of the list already open, else start anew.
    int chain = lastCtx == ctxKwList ? int(paintChains.size()) : 0;
    if (chain == 0) paintChains.clear();
    auto parts = [&](TCacheRaw* r, const std::wstring& text) {
        std::vector<std::pair<std::wstring, bool>> pieces; // text, is a keyword
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find(L' ', at);
            // Each word keeps its trailing space, so the pieces drawn one after another give the
            // original text. "AS <name>" makes two pieces, while "GROUP BY" stays one because
            // neighbours of the same kind are joined.
            end = end == std::wstring::npos ? text.size() : end + 1;
            const std::wstring word = text.substr(at, end - at);
            bool kw = !word.empty();
            for (wchar_t c : word)
                if (!(IsIdentChar(c) || c == L' ')) kw = false;
            if (!pieces.empty() && pieces.back().second == kw)
                pieces.back().first += word;
            else
                pieces.emplace_back(word, kw);
            at = end;
        }
        // A row of a single kind needs no chain, only the type that matches it.
        if (pieces.size() < 2) {
            r->typW = pieces.empty() || pieces[0].second ? 0x014B : 0x034B;
            return;
        }
        r->typW = kKwChainRow;
        // The row stores the index of its first piece and their number. With chain at 0, a row of
        // two pieces stores 0 and 2 and takes slots 0 and 1, and the next such row starts at 2.
        r->objId = chain;
        r->subId = uint16_t(pieces.size());
        for (const auto& [txt, kw] : pieces)
            SetPaintChain(chain++, txt.c_str(), int(txt.size()), kw ? 0xFF0000 : 0x404040);
    };
    auto offer = [&](const std::vector<std::wstring>& words, bool fromReference) {
        PCacheObject o = cache->GetTmpObj(int(words.size()));
        for (size_t i = 0; i < words.size(); ++i) {
            TCacheRaw* r = o->get_raw(int(i));
            r->SetName(words[i].substr(0, 131));
            r->typW = 0x014B;
            // Has to run after the name and the default type are set, because it may replace that
            // type.
            if (fromReference) parts(r, words[i].substr(0, 131));
        }
        // The words take the place of a schema's objects at level 2, the same shape CheckTokens
        // uses for its keyword list.
        ad.pobj[2] = o;
        ad.qType = qtObjects;
        ad.ctxType = ctxKwList;
    };
    // The formatter's follow-up words of the governing keyword (after SELECT only behind "*").
    const std::vector<std::wstring>* words = trm->KwDefaults(KwTypeName(ad.ctxKw));
    if (words && !words->empty()) {
        bool use = true;
        if (ad.ctxKw == kwSelect) {
            TEditToken t;
            TEditPos c;
            if (em->ec->GetCurSel(&c) < 0) return;
            t.pos = TEditPos{c.sPos, c.sLine, c.sPos, c.sLine};
            em->GetKwL(t, kwNone, true);
            // Looks at the token left of the caret. If it is not "*", the formatter's words are
            // passed over and the reference grammar below decides.
            use = t.Text() == L"*";
        }
        if (use) {
            offer(*words, false);
            return;
        }
    }
    // Otherwise the grammar of the target's SQL reference.
    const std::vector<std::wstring> next = trm->SqlRefNextWords(ad.key != 0);
    if (next.empty()) return;
    TEditPos c;
    // Inside a comment no words are offered from the reference.
    if (em->ec->GetCurSel(&c) >= 0 && em->InComment(&c)) return;
    offer(next, true);
}

} // namespace qv
