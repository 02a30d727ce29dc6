/*
 * Loads the catalogue trees of a source and an optional target context and merges the target into
 * the source tree, giving nodes a state and a suggested action. InitCompare fixes the root level
 * and builds the roots, which the load needs first; Compare then loads both sides, in parallel
 * where the target can have its own session, and hands the roots to the recursive CompareChildren.
 * Text comparisons go through EqualCode and MapNames, which level out the differences that
 * ignoreFlags permits. Cancelling works by exception: Report throws EAbort when the progress
 * callback returns true, and Compare catches it. The rest parses the flag letters and the ignore
 * list, and collects faults for the error texts.
 */
#include "compare/schema/SchemaCompare.h"

#include "assist/cache/AssistUnit.h"
#include "assist/cache/NameQuote.h"
#include "compare/DataTypeMap.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ToolPrefs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <cwchar>
#include <functional>
#include <span>
#include <stdexcept>
#include <unordered_map>

namespace qv {

namespace {

// The context level of a catalogue query kind: what a compared context of that kind fixes.
int ContextLevel(TQueryType q) {
    switch (q) {
        case qtDatabases:
            return 0;
        case qtSchemas:
            return 1;
        case qtObjects:
            return 2;
        case qtColumns:
        case qtArgs:
        case qtPackage:
        case qtDDL:
        case qtSynonym:
        case qtObjType:
        case qtObjArgs:
            return 3;
        default:
            return 0;
    }
}

bool PlaceholderName(const std::wstring& n) { return EqualText(n, L"noDb") || EqualText(n, L"noSchema"); }

} // namespace

// Appends item unless it already stands as a whole entry between ", " separators. A hit inside a
// longer entry does not count: with the list "ab, c", the item "a" is found at 0 but is followed
// by "b", so the result is "ab, c, a".
void AddOnce(std::wstring& list, const std::wstring& item) {
    std::size_t at = 0;
    while ((at = list.find(item, at)) != std::wstring::npos) {
        const bool starts = at == 0 || list.compare(at - 2, 2, L", ") == 0;
        const std::size_t end = at + item.size();
        if (starts && (end == list.size() || list.compare(end, 2, L", ") == 0)) return;
        at = end;
    }
    if (!list.empty()) list += L", ";
    list += item;
}

void TSchemaCompare::InitCompare() {
    // The wholly ignored types leave their catalogue and table sub-object kinds out.
    objSet = 0;
    // Both sets are bit masks indexed by the type's position: index 37 sets bit 1 of tblObjSet and
    // index 44 bit 8, while index 45 sets bit 2 of objSet. Reordering the type table therefore
    // changes what these masks mean.
    tblObjSet = 0;
    for (const TSchCmpIgnore& i : ignoreTypes) {
        // A type listed with attributes is ignored in part, so its kind must still be loaded.
        if (!i.attributes.empty()) continue;
        const int idx = SchCmpTypeIndex(TrimStr(i.type));
        if (idx >= 37 && idx <= 44)
            tblObjSet |= static_cast<uint16_t>(1u << (idx - 36));
        else if (idx >= 45)
            objSet |= TObjSet(1) << (idx - 43);
    }
    // The compare starts one catalogue kind below the source's context, which relies on the order
    // of the TQueryType values. The source's context decides for both sides.
    qType = static_cast<TQueryType>(objInfo[0].ad.qType + 1);
    const int sides = hasTarget ? 2 : 1;
    if (qType == qtDatabases) {
        bool single = false;
        for (int side = 0; side < sides; ++side) single |= IsTwoPartNaming(SideKind(side));
        // When either side names objects in two parts, the database level is skipped on both, so
        // that the two trees start at the same depth. Each side then stands on the first database
        // its cache lists.
        if (single) {
            for (int side = 0; side < sides; ++side) {
                TSchCmpSide& s = objInfo[side];
                if (!s.am) continue;
                TAssistData ad = s.ad;
                ad.qType = qtDatabases;
                const int arr = s.am->CacheGetData(ad);
                // Points into the manager's cache, not at a copy, so the cached list has to
                // outlive this context.
                if (arr >= 2 && !s.am->cache->obj[static_cast<std::size_t>(arr)].empty())
                    s.ad.pobj[1] = &s.am->cache->obj[static_cast<std::size_t>(arr)].front();
                s.ad.qType = qtDatabases;
            }
            qType = qtSchemas;
        }
    }
    rootLevel = ContextLevel(qType);
    for (int side = 0; side < sides; ++side) {
        TSchCmpSide& s = objInfo[side];
        auto root = std::make_unique<TSchCmpItem>(this);
        PCacheObject ctx = rootLevel > 0 ? s.ad.pobj[rootLevel] : nullptr;
        root->objType = rootLevel == 0 ? L"Server" : ctx ? CacheObjTypeName(*ctx) : std::wstring();
        const std::wstring name = ctx ? ctx->name() : std::wstring();
        // With a target, the root's name is kept as a value per side, because two roots belong
        // together even when their names differ. Compare later copies the target's name over.
        root->linkByVal = hasTarget ? 1 : 0;
        (hasTarget ? root->value[side] : root->objName) = name;
        std::wstring desc;
        if (rootLevel == 0 || (rootLevel == 1 && IsTwoPartNaming(SideKind(side)))) {
            desc = L"server ";
        } else {
            desc = ctx ? LowerStr(CacheObjTypeName(*ctx)) : std::wstring();
            // Builds for example "schema Sales.dbo on Conn", leaving out levels that are empty or
            // hold a placeholder name.
            std::wstring names;
            for (int lv = 1; lv <= rootLevel; ++lv) {
                const std::wstring n = s.ad.pobj[lv] ? s.ad.pobj[lv]->name() : std::wstring();
                if (n.empty() || PlaceholderName(n)) continue;
                names += (names.empty() ? L"" : L".") + n;
            }
            desc += L" " + names + L" on ";
        }
        s.rootName = desc + (s.am ? s.am->GetConnName() : std::wstring());
        s.root = std::move(root);
    }
    if (!hasTarget) objInfo[1].root.reset();
}

// The rule set's kind takes precedence over the connected database's, then the connection's
// settings, and last the kind noted in the context. Name mapping, type mapping and dialect choice
// in the compare depend on this answer.
TDbType TSchemaCompare::SideKind(int side) const {
    const TSchCmpSide& s = objInfo[side];
    if (s.pref) return s.pref->dbType;
    if (s.am && s.am->dbm) return s.am->dbm->dbType;
    if (s.am && s.am->pref) return s.am->pref->dbType;
    return s.ad.dbType;
}

// A true result from the callback means cancel. Whatever calls this, directly or through Tick,
// must therefore leave its data in a state that can be abandoned by an exception.
void TSchemaCompare::Report(const std::wstring& msg, int prg) {
    if (progressProc && progressProc(msg, prg)) throw EAbort();
}

// Reports on each 4096th call to keep the callback cheap. With 20000 nodes the first report is 900
// + 4096 * 400 / 20000 = 981; the cap of 999 leaves 1000 for the end. The 64-bit product avoids
// overflow and the minimum of 1 a division by zero.
void TSchemaCompare::Tick() {
    if (++ticks_ % 4096 != 0) return;
    const int prg = 900 + static_cast<int>(int64_t(ticks_) * 400 / std::max(1, totalNodes_));
    Report(L"", std::min(prg, 999));
}

namespace {

// The context of from found again by its names, level by level, in another manager's catalogue
// cache (a clone's). False when a level is not there.
bool RebindContext(TAssistManager& am, const TAssistData& from, int rootLevel, TAssistData& to) {
    if (!am.InitAssistData(to)) return false;
    for (int lv = 1; lv <= rootLevel; ++lv) {
        const PCacheObject want = from.pobj[lv];
        if (!want) return false;
        TAssistData q = to;
        // This level and the ones below are cleared so that the query depends just on the parents
        // already found again in this cache.
        for (int k = lv; k < 5; ++k) q.pobj[k] = nullptr;
        // Levels beyond 2 would be looked up as schemas too, which is why Start refuses a root
        // level above 2.
        q.qType = lv == 1 ? qtDatabases : qtSchemas;
        const int arr = am.CacheGetData(q);
        PCacheObject found = nullptr;
        if (arr >= 2)
            for (auto& o : am.cache->obj[static_cast<std::size_t>(arr)])
                if (o.name() == want->name() && o.OType() == want->OType()) {
                    found = &o;
                    break;
                }
        if (!found) return false;
        // The pointer belongs to the other manager's cache, so the context must not be used after
        // that manager is gone.
        to.pobj[lv] = found;
    }
    to.qType = from.qType;
    return true;
}

// Nodes point back to their compare. Whenever a tree changes hands between the owner and the side
// load, the whole tree has to be redirected, or its nodes would refer to the wrong compare or to a
// destroyed one.
void SetProject(TSchCmpItem* n, TSchemaCompare* proj) {
    n->proj = proj;
    for (auto& c : n->items) SetProject(c.get(), proj);
}

// Joins whole lists without looking for duplicates, unlike AddOnce.
void AppendList(std::wstring& into, const std::wstring& more) {
    if (more.empty()) return;
    if (!into.empty()) into += L", ";
    into += more;
}

} // namespace

// The target's load beside the source's: a compare of its own (its own error lists and load
// progress) over a session and a catalogue cache of its own, on a worker thread. Progress goes
// to the callback from the calling thread only; a cancel stops both loads.
struct TSchemaCompare::TLoadAside {
    TSchemaCompare& owner;
    // Declared before cmp, which holds a plain pointer to it, so that it is destroyed after cmp.
    std::unique_ptr<TAssistManager> session;
    TSchemaCompare cmp;
    // stop asks the worker to end, which it notices at its next progress call; done is the
    // worker's last write and is what Finish polls.
    std::atomic<bool> stop{false}, done{false};
    std::atomic<int> progress{0}; // per mille of 450
    // Guards msg, which the worker writes and Finish takes.
    std::mutex msgLock;
    std::wstring msg;
    // Written by the worker before it sets done and read after the join, so it needs no lock.
    std::exception_ptr failure;
    std::thread worker;
    TSchCmpProgress ownerProgress;

    explicit TLoadAside(TSchemaCompare& o) : owner(o) {}
    // Also runs when the source's load throws. The worker uses the members of this object, so it
    // has to be stopped and joined before they are destroyed.
    ~TLoadAside() {
        stop = true;
        if (worker.joinable()) worker.join();
        owner.progressProc = ownerProgress;
    }

    // False (nothing started) when the target cannot have a session of its own.
    bool Start() {
        TSchCmpSide& t = owner.objInfo[1];
        if (!owner.objInfo[0].am || !t.am || !t.am->dbm || !t.am->dbm->connected || owner.rootLevel > 2) return false;
        session = t.am->Clone(true);
        if (!session || !session->dbm || !session->dbm->connected) return false;
        TAssistData ad;
        if (!RebindContext(*session, t.ad, owner.rootLevel, ad)) return false;
        // The settings are copied instead of calling InitCompare, because the owner has already
        // worked them out and built the target's root.
        cmp.objSet = owner.objSet;
        cmp.tblObjSet = owner.tblObjSet;
        cmp.qType = owner.qType;
        cmp.rootLevel = owner.rootLevel;
        cmp.hasTarget = true;
        cmp.ignoreFlags = owner.ignoreFlags;
        cmp.ignoreTypes = owner.ignoreTypes;
        // The source's rules and names only: its session and cache are the calling thread's.
        cmp.objInfo[0].pref = owner.objInfo[0].pref;
        cmp.objInfo[0].srvVer = owner.objInfo[0].srvVer;
        cmp.objInfo[0].rootName = owner.objInfo[0].rootName;
        TSchCmpSide& s = cmp.objInfo[1];
        s.am = session.get();
        s.ad = ad;
        s.pref = t.pref;
        s.srvVer = t.srvVer;
        s.rootName = t.rootName;
        // From here until Finish the owner has no target root. The checks that can return false
        // all come before this move, so a refused start leaves the root in place for loading one
        // side after the other.
        s.root = std::move(t.root);
        SetProject(s.root.get(), &cmp);
        cmp.loadingSide_ = 1;
        // Runs on the worker thread, so it stores values and never calls the owner's callback.
        // Progress from 450 to 900 becomes 0 to 450: 675 is stored as 225. Returning true makes
        // Report throw EAbort inside the worker.
        cmp.progressProc = [this](const std::wstring& m, int prg) {
            progress = std::clamp(prg - 450, 0, 450);
            if (!m.empty()) {
                std::lock_guard<std::mutex> lock(msgLock);
                msg = m;
            }
            return stop.load();
        };
        ownerProgress = owner.progressProc;
        if (ownerProgress)
            owner.progressProc = [this](const std::wstring& m, int prg) {
                // Adds both loads into one scale up to 900: the source at 300 and the target at
                // 225 show as 525.
                return ownerProgress(m, std::min(prg, 450) + progress.load());
            };
        // Started last, when everything the worker reads has been set.
        worker = std::thread([this] {
            try {
                cmp.LoadTree(cmp.objInfo[1].root.get(), 1);
            } catch (const EAbort&) {
                stop = true; // cancelled: the owner throws away what was loaded
            } catch (...) {
                // An exception leaving a thread function would end the process, so it is kept and
                // thrown again by Finish on the calling thread.
                failure = std::current_exception();
            }
            done = true;
        });
        return true;
    }

    // After the source's load: waits for the target's, reporting its progress; the target's tree
    // and errors go back to the owner. A cancel throws EAbort, a failure of the load passes on.
    void Finish() {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::wstring m;
            {
                std::lock_guard<std::mutex> lock(msgLock);
                // Swapping with an empty string delivers a message at most once; one that is
                // replaced before this poll is not shown. The lock is released before the callback
                // runs, so a slow callback does not hold up the worker.
                m.swap(msg);
            }
            // The source's 450 are complete here, so just the target's share moves. Throwing
            // leaves the worker running for a moment; the destructor stops and joins it.
            if (ownerProgress && ownerProgress(m, 450 + progress.load())) throw EAbort();
        }
        worker.join();
        owner.progressProc = ownerProgress;
        // Comes before the tree is handed back: after a failed load the owner's target root stays
        // empty and the exception leaves Compare, which catches EAbort alone.
        if (failure) std::rethrow_exception(failure);
        TSchCmpSide& t = owner.objInfo[1];
        t.root = std::move(cmp.objInfo[1].root);
        SetProject(t.root.get(), &owner);
        AppendList(owner.loadErrors, cmp.loadErrors);
        AppendList(owner.ruleErrors, cmp.ruleErrors);
        AppendList(owner.genErrors, cmp.genErrors);
        // When both sides had load errors, the target's last one wins.
        if (!cmp.lastLoadError.empty()) owner.lastLoadError = cmp.lastLoadError;
    }
};

void TSchemaCompare::Compare() {
    diffCount = 0;
    loadErrors.clear();
    lastLoadError.clear();
    // A compare with a target releases the target's root at the end, so repeating it builds both
    // roots anew.
    if (!CmpRoot() || (hasTarget && !objInfo[1].root)) InitCompare();
    // Frees the target's tree on exceptions that the handler below does not catch, too. What the
    // result needs from it has been moved into the source tree by then.
    struct TFreeTarget {
        TSchemaCompare& c;
        ~TFreeTarget() { c.objInfo[1].root.reset(); }
    } freeTarget{*this};
    try {
        // Both sides load at once when the target can have a session of its own.
        std::unique_ptr<TLoadAside> aside;
        if (hasTarget) {
            aside = std::make_unique<TLoadAside>(*this);
            // No separate session was possible: the empty pointer selects the sequential load
            // below.
            if (!aside->Start()) aside.reset();
        }
        // Set before each load to the side being loaded; the side load sets its own copy to 1.
        loadingSide_ = 0;
        LoadTree(CmpRoot(), 0);
        if (hasTarget) {
            if (aside) {
                aside->Finish();
                aside.reset();
            } else {
                loadingSide_ = 1;
                LoadTree(objInfo[1].root.get(), 1);
            }
            TSchCmpItem* src = CmpRoot();
            TSchCmpItem* trg = objInfo[1].root.get();
            src->value[1] = trg->value[1];
            src->trgAction = 2;
            Report(L"Comparing...", 900);
            ticks_ = 0;
            // Taken before the merge, so it counts the source's nodes without those moved over
            // from the target. It scales the progress in Tick.
            totalNodes_ = src->TotalCount();
            TCmpObjState r = CompareChildren(src, trg);
            // The roots are matched by value: a root is never new on one side.
            if (r == coNewInSource || r == coNewInTarget) r = coDifferent;
            src->state = r;
        }
    } catch (const EAbort&) {
        // seam-check: allow empty-catch — cancelled from the progress callback: the tree keeps what was done
    }
    objInfo[1].root.reset();
    // The answer is ignored, since there is nothing left to cancel.
    if (progressProc) (void)progressProc(L"Building Tree...", 1000);
}

namespace {

// Both value slots are looked at because the node may come from either side's tree.
bool IsIgnoredSystem(const TSchCmpItem& n, int32_t flags) {
    if (!(flags & kIgnoreSystem)) return false;
    const TSchCmpItem* a = n.FindAttribute(L"IsSystemObject");
    return a && (a->value[0] == L"1" || a->value[1] == L"1");
}

} // namespace

TCmpObjState TSchemaCompare::CompareChildren(TSchCmpItem* src, TSchCmpItem* trg) {
    // Merges trg's children into src and returns their combined state, coUnknown when there is
    // none that counts. During this, coDifferent on a target node means "already matched", not a
    // result, so nodes left without that mark are the ones new in the target.
    Tick();
    // The target's children as FindItem reaches them (folders looked through, attributes and
    // folders only directly), keyed by type and name under the compare's name rule; a key's
    // candidates in FindItem's order. Of several, the first not yet matched is taken, so
    // same-named nodes pair off in order.
    const bool foldCase = (ignoreFlags & kIgnoreCase) != 0;
    // The separator keeps type and name from running into each other. Types and attribute names
    // ignore case regardless of the flag; other names do so under kIgnoreCase, without which
    // "Orders" and "ORDERS" are two objects.
    auto key = [foldCase](const TSchCmpItem& n) {
        const bool attr = n.IsAttribute();
        return UpperStr(n.objType) + L'\x01' + (attr || foldCase ? UpperStr(n.objName) : n.objName);
    };
    std::unordered_map<std::wstring, std::vector<TSchCmpItem*>> cands;
    std::function<void(TSchCmpItem*, bool)> collect = [&](TSchCmpItem* n, bool direct) {
        for (auto& c : n->items) {
            if (!c) continue;
            // A folder's contents count as children of the folder's parent, so an object is found
            // whether or not the target's tree groups it. The folder itself can be matched at its
            // own level alone.
            if (c->IsFolder()) {
                if (direct) cands[key(*c)].push_back(c.get());
                collect(c.get(), false);
            } else if (!c->IsAttribute() || direct) {
                cands[key(*c)].push_back(c.get());
            }
        }
    };
    collect(trg, true);
    // A system object of either side leaves both trees (flag s).
    std::unordered_map<std::wstring, bool> system;
    // The keys are gathered from both sides before anything is removed: an object marked as system
    // on one side must vanish from the other as well, or it would appear as new there.
    if (ignoreFlags & kIgnoreSystem) {
        for (int i = 0; i <= src->Last(); ++i)
            if (IsIgnoredSystem(*src->Item(i), ignoreFlags)) system[key(*src->Item(i))] = true;
        for (const auto& [k, list] : cands)
            for (TSchCmpItem* x : list)
                if (IsIgnoredSystem(*x, ignoreFlags)) system[k] = true;
        for (int i = src->Last(); i >= 0; --i)
            if (system.count(key(*src->Item(i)))) src->Release(i);
        // Release leaves an empty slot, which keeps the indexes valid during the loop; the slots
        // have to go before the compare loop, which uses each item without a check.
        src->Compact();
    }
    TCmpObjState agg = coUnknown;
    const TDbType srcKind = SideKind(0), trgKind = SideKind(1);
    for (int i = 0; i <= src->Last(); ++i) {
        TSchCmpItem* c = src->Item(i);
        TSchCmpItem* m = nullptr;
        if (auto it = cands.find(key(*c)); it != cands.end())
            for (TSchCmpItem* x : it->second)
                if (x->state != coDifferent) {
                    m = x;
                    break;
                }
        if (m) {
            Tick();
            c->state = coEqual;
            c->value[1] = m->value[1];
            if (c->DDLLoaded == 1) c->DDL[1] = m->DDL[1];
            if (!c->isCode) {
                if (c->DDLLoaded == 1) {
                    if (!EqualCode(c->DDL)) c->state = coDifferent;
                } else if (c->linkByVal != 1) {
                    // Between different database kinds a type counts as equal when mapping it in
                    // either direction gives the other side's type, since the mapping need not be
                    // reversible.
                    if (EqualText(c->objName, L"Type") && c->IsAttribute() && srcKind != trgKind) {
                        const std::wstring a = MapDataType(srcKind, trgKind, c->value[0]);
                        const std::wstring b = MapDataType(trgKind, srcKind, c->value[1]);
                        if (!EqualText(a, c->value[1]) && !EqualText(b, c->value[0])) c->state = coDifferent;
                    } else if (!(c->linkByVal == 2 && (c->IsSystemNamed() || (ignoreFlags & kIgnoreRename)))) {
                        const std::wstring v = c->hasNames ? MapNames(c->value[0], false, c) : c->value[0];
                        if (!EqualNames(v, c->value[1])) c->state = coDifferent;
                    }
                }
            } else {
                const std::wstring texts[2] = {c->value[0], c->value[1]};
                if (!EqualCode(texts)) c->state = coDifferent;
            }
            // Descends even when the node already differs, because the recursion also brings the
            // target's missing children into the tree and sets their states.
            const TCmpObjState r = CompareChildren(c, m);
            // The children's state replaces equality only; a difference of the node itself is
            // kept.
            if (r != coUnknown && r != c->state && c->state == coEqual) c->state = r;
            // Matched: whatever its children, never new on one side.
            if (c->state == coNewInSource || c->state == coNewInTarget) c->state = coDifferent;
            m->state = coDifferent; // the match's mark
        } else {
            MarkSubtree(c, coNewInSource);
        }
        AggregateChildState(c, agg);
    }
    // Unmatched target nodes move into the source tree. This must follow the source loop, which
    // would otherwise take the appended nodes for source nodes.
    for (int i = 0; i <= trg->Last(); ++i) {
        TSchCmpItem* t = trg->Item(i);
        if (!t || t->state == coDifferent || system.count(key(*t))) continue;
        // Ownership passes to src, and the parent pointer has to follow, as the target's tree is
        // freed after the compare. The emptied slot stays until Compact so that i keeps its
        // meaning.
        std::unique_ptr<TSchCmpItem> moved = trg->Release(i);
        MarkSubtree(moved.get(), coNewInTarget);
        moved->parent = src;
        src->items.push_back(std::move(moved));
        AggregateChildState(src->items.back().get(), agg);
    }
    trg->Compact();
    // Counts nodes with some difference among their children, not single differences: five changed
    // columns of one table add 1 here. The comparison relies on the order of the state values.
    if (agg > coEqual) ++diffCount;
    return agg;
}

// Folds one child into the running state a and sets the child's action. The result must not depend
// on the children's order: "equal, new in source" and "new in source, equal" both give
// coDifferent. Children excluded from comparing change neither the state nor their action.
void TSchemaCompare::AggregateChildState(TSchCmpItem* child, TCmpObjState& a) {
    if (child->noCompare()) return;
    const TCmpObjState s = child->state;
    if (s == coEqual) {
        if (a == coUnknown)
            a = coEqual;
        else if (a == coNewInSource || a == coNewInTarget)
            a = coDifferent; // equal beside one-sided: the same as the other order gives
    } else if ((child->SyncFlags() & sfPart) && (a == coUnknown || a == coEqual || a == coDifferentChildren)) {
        a = coDifferentChildren;
    } else if (a == coUnknown) {
        a = s;
    } else if (a != s) {
        a = coDifferent;
    }
    if (s == coNewInSource || s == coDifferent || s == coDifferentChildren) {
        child->trgAction = 1;
        // Action 2 marks a mixed subtree: something below exists in the target alone or is mixed
        // itself. Looking one level down is enough, because the children's own actions were set
        // when their parent was compared.
        for (const auto& g : child->items)
            if (g->trgAction == 2 || (!g->noCompare() && g->state == coNewInTarget)) {
                child->trgAction = 2;
                break;
            }
    }
}

// Nodes new in the source are marked for action and counted as progress. For nodes new in the
// target trgAction stays untouched, and no tick is due since the total does not include them.
void TSchemaCompare::MarkSubtree(TSchCmpItem* node, TCmpObjState state) {
    node->state = state;
    if (state == coNewInSource) {
        node->trgAction = 1;
        Tick();
    }
    for (auto& c : node->items) MarkSubtree(c.get(), state);
}

bool TSchemaCompare::EqualNames(const std::wstring& a, const std::wstring& b) const {
    return (ignoreFlags & kIgnoreCase) ? EqualText(a, b) : a == b;
}

namespace {

// The text without its comments ("--" up to the line end, which stays; "/*" through "*/"),
// strings and quoted names left as they are.
std::wstring StripSqlComments(const std::wstring& text, TDbType db) {
    const unsigned flags = SqlDialectFlags(db);
    std::wstring out;
    const wchar_t* p = text.c_str();
    const wchar_t* end = p + text.size();
    wchar_t prev = 0;
    while (p < end) {
        const wchar_t* after = nullptr;
        const TSqlSpan span = SqlSpanAt(p, end, prev, flags, &after);
        if (span == ssLineComment || span == ssBlockComment) {
            p = after;
            // A blank stands in for the comment as the previous character, so that the text before
            // it does not affect how the next span is recognised.
            prev = L' ';
            continue;
        }
        // Strings and quoted names are copied whole, so the "--" in 'a--b' is not taken for a
        // comment. Requiring after to lie beyond p guarantees that the loop advances.
        if (span != ssNone && after && after > p) {
            out.append(p, after);
            prev = after[-1];
            p = after;
            continue;
        }
        prev = *p;
        out += *p++;
    }
    return out;
}

// Quoted identifiers of the kind lose their first and last character.
std::wstring StripDelimiters(const std::wstring& text, TDbType db) {
    const unsigned flags = SqlDialectFlags(db);
    const wchar_t open = GetDelimChar(db);
    std::wstring out;
    const wchar_t* p = text.c_str();
    const wchar_t* end = p + text.size();
    wchar_t prev = 0;
    while (p < end) {
        const wchar_t* after = nullptr;
        const TSqlSpan span = SqlSpanAt(p, end, prev, flags, &after);
        // Only the kind's own delimiter is removed, as in "[Name]" giving "Name"; names quoted in
        // another way are copied with their quotes.
        if (span == ssQuotedName && *p == open && after - p >= 2) {
            out.append(p + 1, after - 1);
        } else if (span != ssNone && after && after > p) {
            out.append(p, after);
        } else {
            prev = *p;
            out += *p++;
            continue;
        }
        prev = after[-1];
        p = after;
    }
    return out;
}

} // namespace

bool TSchemaCompare::EqualCode(const std::wstring texts[2]) const {
    // Both texts are read in the target's dialect, since the source's names have been mapped to
    // the target's by then.
    const TDbType db = SideKind(1);
    std::wstring t[2] = {TrimStr(texts[0]), TrimStr(texts[1])};
    t[0] = MapNames(t[0], false, nullptr);
    for (std::wstring& x : t) {
        if (ignoreFlags & kIgnoreNewlines) FixLineBreaks(x);
        if (ignoreFlags & kIgnoreDelimiters) x = StripDelimiters(x, db);
        if (ignoreFlags & kIgnoreComments) x = StripSqlComments(x, db);
        // Has to follow the removal of comments, which leaves the blanks from both sides of a
        // comment next to each other.
        if (ignoreFlags & kIgnoreBlanks) CompactBlanks(x);
        x = TrimStr(x);
    }
    return EqualNames(t[0], t[1]);
}

// Replaces the source's context names with the target's, so that code differing just in its
// database or schema name compares equal. The text is split into tokens, edits are collected by
// position and applied at the end. With item given, an unqualified name after CREATE may also
// receive a schema.
std::wstring TSchemaCompare::MapNames(const std::wstring& text, bool quote, const TSchCmpItem* item) const {
    if (!(ignoreFlags & kIgnoreMapNames) || text.empty() || !hasTarget) return text;
    const TDbType db = SideKind(1);
    struct TTok {
        std::size_t at, len;
        TTokenType type;
        std::wstring word; // an identifier's name without its quotes
    };
    std::vector<TTok> toks;
    TToken t;
    t.Init(text.c_str(), db);
    for (TTokenType k = t.Next(); k != ttEof; k = t.Next())
        toks.push_back({static_cast<std::size_t>(t.p - text.c_str()), t.len, k,
                        k == ttIdent || k == ttDelimIdent ? t.Text() : std::wstring()});
    auto isIdent = [&](std::size_t i) { return toks[i].type == ttIdent || toks[i].type == ttDelimIdent; };
    auto isDot = [&](std::size_t i) {
        return toks[i].type == ttSymbol && toks[i].len == 1 && text[toks[i].at] == L'.';
    };
    std::vector<int> place(toks.size(), 0);
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (!isIdent(i)) continue;
        int pairs = 0;
        for (std::size_t k = i + 1; k + 1 < toks.size() && isDot(k) && isIdent(k + 1); k += 2) ++pairs;
        // The level follows from the number of names after the dot: in db.dbo.Orders the parts
        // have 2, 1 and 0 followers and get levels 1, 2 and 3. A fourth part in front gets 0 and
        // is left alone.
        place[i] = 3 - pairs;
        // A kind without database level names schema, object, column: its three-part name begins
        // with the schema.
        if (IsTwoPartNaming(db) && place[i] < 2) place[i] = 2;
    }
    auto nameOf = [&](int side, int level) {
        const PCacheObject o = level >= 1 && level < 5 ? objInfo[side].ad.pobj[level] : nullptr;
        return o ? o->name() : std::wstring();
    };
    struct TEdit {
        std::size_t at, len;
        std::wstring by;
    };
    std::vector<TEdit> edits;
    if (item) {
        int ancestors = 0;
        for (const TSchCmpItem* a = item->parent; a; a = a->parent)
            if (!a->IsFolder()) ++ancestors;
        std::size_t i = 0;
        while (i < toks.size() && !(toks[i].type == ttIdent && EqualText(toks[i].word, L"CREATE"))) ++i;
        // True for items below the schema level: an object directly under a schema root has
        // rootLevel 2 and one ancestor, which makes 3. A schema under a database root gives 2 and
        // is skipped.
        if (i < toks.size() && rootLevel + ancestors > 2) {
            std::size_t k = i + 1;
            if (k + 1 < toks.size() && EqualText(toks[k].word, L"OR") && EqualText(toks[k + 1].word, L"REPLACE"))
                k += 2;
            static const wchar_t* const kKinds[] = {L"FUNCTION", L"PROCEDURE", L"PACKAGE",
                                                    L"TYPE",     L"TRIGGER",   L"VIEW"};
            // A trigger of the PostgreSQL family belongs to its table: its name takes no schema.
            const bool pgTrigger = (db == dbPostgre || db == dbRedshift || db == dbGreenplum) && k < toks.size() &&
                                   EqualText(toks[k].word, L"TRIGGER");
            if (k < toks.size() && toks[k].type == ttIdent && !pgTrigger &&
                IndexOfText(toks[k].word, std::span<const wchar_t* const>(kKinds)) >= 0) {
                ++k;
                if (k < toks.size() && EqualText(toks[k].word, L"BODY")) ++k;
                const std::wstring schema = LevelName(item, 1, true, 2);
                // Level 3 means that no other name follows, and as the first name after the kind
                // it is unqualified: "CREATE VIEW v" becomes "CREATE VIEW dbo.v" for the schema
                // dbo. A length of 0 makes the edit an insertion.
                if (k < toks.size() && isIdent(k) && place[k] == 3 && !schema.empty())
                    edits.push_back({toks[k].at, 0, DelimName(schema, db) + L"."});
            }
        }
    }
    for (std::size_t i = 0; i < toks.size(); ++i) {
        const int j = place[i];
        // Only levels up to the root differ by context; names below it are what is being compared
        // and must stay as written.
        if (!isIdent(i) || j <= 0 || j > rootLevel) continue;
        const std::wstring from = nameOf(0, j), to = nameOf(1, j);
        if (from.empty() || to.empty() || !EqualText(toks[i].word, from) || EqualText(from, to)) continue;
        // Written for a statement, the name is always quoted; for a compare, a quoted name is
        // quoted as the target's own catalogue text has it: where the kind needs it, and always
        // on MySQL, whose catalogue quotes every name.
        std::wstring by = to;
        if (quote || (toks[i].type == ttDelimIdent && db == dbMySql)) {
            by = DelimName(to, db);
        } else if (toks[i].type == ttDelimIdent) {
            TNameQuoting q;
            q.dbType = db;
            by = QuoteNameFor(q, to, 1);
        }
        edits.push_back({toks[i].at, toks[i].len, by});
    }
    if (edits.empty()) return text;
    // Applied from the end of the text to its start, so that a replacement of another length does
    // not shift the positions still to come.
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.at > b.at; });
    std::wstring out = text;
    for (const TEdit& e : edits) out.replace(e.at, e.len, e.by);
    return out;
}

// Each letter sets the bit of its position in kLetters, in either case: "NS" gives 1 + 4 = 5.
// Blank text yields the default 157, the same as "nsfcl" (1 + 4 + 8 + 16 + 128). Unknown letters
// are skipped, so "z" gives 0 and not the default.
int32_t TSchemaCompare::ParseFlagLetters(const std::wstring& letters) {
    if (TrimStr(letters).empty()) return 157;
    static const wchar_t kLetters[] = L"nrsfcwxld";
    int32_t flags = 0;
    for (wchar_t c : letters)
        if (const wchar_t* at = std::wcschr(kLetters, AsciiLower(c)); at && c) flags |= 1 << (at - kLetters);
    return flags;
}

// Reads a list such as "Index, Table(Owner, Comment); View" into Index and View without
// attributes, meaning wholly ignored, and Table with two. Names are trimmed and empty ones
// dropped. Inside brackets a semicolon is part of the name, as only commas separate there.
void TSchemaCompare::ParseIgnoreTypes(const std::wstring& text) {
    ClearIgnoreTypes();
    std::wstring name;
    TSchCmpIgnore* open = nullptr;
    auto flush = [&](bool attribute) {
        const std::wstring n = TrimStr(name);
        name.clear();
        if (n.empty()) return;
        if (attribute && open) {
            open->attributes.push_back(n);
        } else if (!attribute) {
            ignoreTypes.push_back({n, {}});
        }
    };
    bool inBrackets = false;
    for (wchar_t c : text) {
        if (!inBrackets && c == L'(') {
            const std::wstring n = TrimStr(name);
            name.clear();
            inBrackets = true;
            // Brackets without a type name before them are read to their end, but their attributes
            // are dropped, since open is empty.
            if (n.empty()) {
                open = nullptr;
                continue;
            }
            ignoreTypes.push_back({n, {}});
            // Points into the vector and stays valid while the brackets are open, because no type
            // is added until they close.
            open = &ignoreTypes.back();
        } else if (inBrackets && c == L')') {
            flush(true);
            inBrackets = false;
            // A type whose brackets named no attribute is ignored wholly.
            open = nullptr;
        } else if (inBrackets && c == L',') {
            flush(true);
        } else if (!inBrackets && (c == L',' || c == L';')) {
            flush(false);
        } else {
            name += c;
        }
    }
    // A missing closing bracket at the end of the text is accepted, and the last attribute still
    // counts.
    if (inBrackets)
        flush(true);
    else
        flush(false);
}

// Folders do not count as levels. The root gives n = 1 and so rootLevel itself; an object under a
// schema root (level 2) gives 2 - 1 + 2 = 3.
int TSchemaCompare::DbLevel(const TSchCmpItem* item) const {
    int n = 0;
    for (const TSchCmpItem* i = item; i; i = i->parent)
        if (!i->IsFolder()) ++n;
    return rootLevel - 1 + n;
}

// The first entry for the type decides, so a later entry of the same name has no effect. An entry
// with attributes means the type is compared without them.
bool TSchemaCompare::WhollyIgnored(const std::wstring& type) const {
    for (const TSchCmpIgnore& i : ignoreTypes)
        if (EqualText(i.type, TrimStr(type))) return i.attributes.empty();
    return false;
}

// Goes through AddOnce, so a rule failing in the same way for many nodes is listed once.
void TSchemaCompare::RuleFault(const TSchemaCompareQueryPref& rule, const std::wstring& what) {
    AddOnce(ruleErrors, L"\"" + rule.Caption() + L"\": " + what);
}

} // namespace qv
