/*
 * Keeps the preference nodes as a tree and moves them between memory and the raw section list of
 * the options file. The root creates the raw list, lets the nodes read or write their sections
 * through it, and drops it when a load or save ends. Groups number their kids' sections and own
 * the kids unless the list is shared. Damage noted during a load is reported after it and makes
 * Save refuse to write, whereas SaveChange writes regardless.
 */
#include "foundation/prefs/PrefTree.h"

#include "foundation/FsPath.h"
#include "foundation/UserFile.h"
#include "foundation/prefs/DamagedFile.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsLog.h"
#include "foundation/prefs/PrefsPlatform.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <typeinfo>

// ---- TPrefList ----

namespace qv {

int TPrefList::IndexOf(const TPref* p) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == p) return static_cast<int>(i);
    return -1;
}

// Positions out of range are clamped: with three items, -1 inserts at the front and 10 appends.
void TPrefList::Insert(int i, TPref* p) {
    if (i < 0) i = 0;
    if (i > Count()) i = Count();
    items_.insert(items_.begin() + i, p);
}

// Takes the item out without deleting it, so the caller becomes responsible for it; an unknown
// item is ignored.
void TPrefList::Extract(TPref* p) {
    auto it = std::find(items_.begin(), items_.end(), p);
    if (it != items_.end()) items_.erase(it);
}

// The target index counts after the removal: moving 0 to 2 in A, B, C gives B, C, A. Invalid
// indexes change nothing.
void TPrefList::Move(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
    TPref* p = items_[static_cast<size_t>(from)];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, p);
}

void TPrefList::Clear() {
    // Take the items out first: a kid's destructor may look at the list it leaves.
    std::vector<TPref*> old;
    old.swap(items_);
    for (TPref* p : old) delete p;
}

// ---- TPref ----

TPref::TPref(TPref* parent_) : parent(parent_) {
    // A node made without a parent has to be given its root separately, as TPrefRoot::AddKid does.
    if (parent_) root = parent_->root;
}

std::wstring TPref::Caption() const { return FCaption.empty() ? DefaultCaption() : FCaption; }

// True when the shown caption comes from DefaultCaption and not from a stored text.
bool TPref::IsCaptionAuto() const { return FCaption.empty() && !DefaultCaption().empty(); }

TMyPrefList* TPref::RawList() const { return root ? root->raw_list.get() : nullptr; }

bool TPref::Exporting() const { return root && root->doExport; }

// A missing section still resets these three fields to their defaults, and the null result tells
// the overrides that there is nothing more to read.
TMyPrefList* TPref::Load(const std::wstring& name) {
    TMyPrefList* raw = RawList();
    TMyPrefList* l = raw ? raw->GetList(L"[" + name + L"]") : nullptr;
    const TMyPrefList& L = TMyPrefList::Of(l);
    enabled = L.GetBool("enabled", true);
    FCaption = L.GetHexStr("caption", L"");
    exportCode = static_cast<uint8_t>(L.GetInt("export", 0));
    return l;
}

TMyPrefList* TPref::Save(const std::wstring& name) {
    TMyPrefList* raw = RawList();
    if (!raw) return nullptr;
    TMyPrefList* l = raw->NewSection(L"[" + name + L"]");
    l->SetBool("enabled", enabled);
    l->SetHexStr("caption", FCaption, true);
    // Ordinary saves leave the code out, so it reads back as 0.
    if (Exporting() && exportCode != 0) l->SetInt("export", exportCode);
    return l;
}

void TPref::Merge(TPref* old) {
    if (!old) return;
    enabled = old->enabled;
    FCaption = old->FCaption;
}

TPref* TPref::Clone(TPref* newParent) const { return CloneOf<TPref>(newParent); }

// Sets the links only; adding the clone to the parent's list is left to the caller.
void TPref::BindClone(TPref* newParent) {
    parent = newParent;
    if (newParent) root = newParent->root;
}

// The group deletes this very object, so it must not be used after the call. Without a group as
// parent nothing happens.
void TPref::Delete() {
    if (auto* g = dynamic_cast<TPrefGroup*>(parent)) g->DelKid(this);
}

// If the parent is no group, the clone is in no list and the caller has to keep it.
TPref* TPref::CloneToParent() {
    TPref* c = Clone(parent);
    if (auto* g = dynamic_cast<TPrefGroup*>(parent)) g->AddKid(c);
    return c;
}

// Copies content but not the place in the tree: parent and root stay as they are.
TPref& TPref::operator=(const TPref& o) {
    FCaption = o.FCaption;
    data = o.data;
    enabled = o.enabled;
    exportCode = o.exportCode;
    return *this;
}

// Swaps two nodes in place, so that pointers to them stay valid. Both must have exactly the same
// class; exchanging a node with itself succeeds without doing anything.
bool TPref::Exchange(TPref* other) {
    if (!other || typeid(*this) != typeid(*other)) return false;
    if (other == this) return true;
    auto* ga = dynamic_cast<TPrefGroup*>(this);
    auto* gb = dynamic_cast<TPrefGroup*>(other);
    // A shared list belongs to another group: trading it for an owned one would hand that
    // group's kids to a node that frees them.
    if (ga && gb && ga->isRefPrefs != gb->isRefPrefs) return false;
    // The kid lists are swapped only after the content exchange has succeeded.
    if (!ExchangeContent(*other)) return false;
    ExchangeOwned(*other);
    return true;
}

// A node without a root counts as version 0, the oldest.
int TPref::MergeVersion(const TPref* old) { return (old && old->root) ? old->root->OptionsVersion() : 0; }

// ---- TPrefInline ----

TMyPrefList* TPrefInline::Load(const std::wstring& name) {
    // An inline kid has no section of its own: its caption is one entry in the parent's section,
    // with the kid's number as the key. The group must therefore set prefsList before it loads its
    // kids.
    auto* g = dynamic_cast<TPrefGroup*>(parent);
    FCaption = TMyPrefList::Of(g ? g->prefsList : nullptr).GetHexStr(PrefAnsiEncode(name), L"");
    return g ? g->prefsList : nullptr;
}

TMyPrefList* TPrefInline::Save(const std::wstring& name) {
    auto* g = dynamic_cast<TPrefGroup*>(parent);
    if (!g || !g->prefsList) return nullptr;
    // Stores the shown caption, so a default one is written out too, unlike in TPref::Save.
    g->prefsList->SetHexStr(PrefAnsiEncode(name), Caption(), true);
    return g->prefsList;
}

// ---- TPrefGroup ----

TPrefGroup::TPrefGroup(TPref* parent_, TPrefClass kidClass)
    : TPref(parent_), prefs(new TPrefList), prefsClass(kidClass) {}

// The copy starts with an empty list of its own, even if the source shares one; CloneKidsFrom
// brings the kids over.
TPrefGroup::TPrefGroup(const TPrefGroup& o)
    : TPref(o),
      prefs(new TPrefList),
      prefsClass(o.prefsClass),
      prefsList(nullptr),
      isRefPrefs(false),
      isOrdered(o.isOrdered) {}

TPrefGroup& TPrefGroup::operator=(const TPrefGroup& o) {
    TPref::operator=(o);
    prefsClass = o.prefsClass;
    prefsList = o.prefsList;
    isOrdered = o.isOrdered;
    return *this;
}

// The cast relies on Exchange having checked that both classes are equal. After the pointers are
// swapped, owned kids still name their former group, so their parent links are set anew.
void TPrefGroup::ExchangeOwned(TPref& other) {
    auto& o = static_cast<TPrefGroup&>(other);
    std::swap(prefs, o.prefs);
    // Both lists are shared or both owned (Exchange refuses a mix); shared kids keep the
    // parent that owns them.
    if (isRefPrefs) return;
    for (int i = 0; i < Count(); ++i) Kid(i)->parent = this;
    for (int i = 0; i < o.Count(); ++i) o.Kid(i)->parent = &o;
}

TPrefGroup::~TPrefGroup() {
    if (!isRefPrefs) delete prefs;
}

// Frees the group's own list and borrows the other, which must outlive this group. From then on
// Load, Save and Merge leave the kids alone.
void TPrefGroup::ShareKids(TPrefList* other) {
    if (!isRefPrefs) delete prefs;
    prefs = other;
    isRefPrefs = true;
}

// Each clone gets this group as its parent. A source with a shared list contributes nothing, since
// its kids belong elsewhere.
void TPrefGroup::CloneKidsFrom(const TPrefGroup& src) {
    if (src.isRefPrefs) return;
    for (int i = 0; i < src.Count(); ++i) prefs->Add(src.Kid(i)->Clone(this));
}

// A count of 1000000 in a file with 40 sections becomes 40; zero or less gives 0. Inline kids are
// measured against the entries of the group's own section.
int TPrefGroup::BoundCount(int count, bool inlineKids) const {
    if (count <= 0) return 0;
    // A file holds at most one section (or, for inline kids, one key) per kid it stores;
    // beyond that a count only asks for default kids, which a foreign file could inflate
    // without limit.
    int limit = inlineKids ? TMyPrefList::Of(prefsList).Count() : (RawList() ? RawList()->Count() : 0);
    if (count > limit) {
        PrefsReport(pmLogWarning, L"Options file: count " + std::to_wstring(count) + L" exceeds the stored items (" +
                                      std::to_wstring(limit) + L"); limited.");
        return limit;
    }
    return count;
}

// Replaces the kids with those the file holds. If the section is missing or the list is shared,
// the present kids stay.
TMyPrefList* TPrefGroup::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    // Set before the kids load, because inline kids read through it. It points into the root's raw
    // list and is of use only while that list exists.
    prefsList = l;
    if (!l || isRefPrefs) return l;
    prefs->Clear();
    isOrdered = false;
    int n = l->GetInt("count", 0);
    const int declared = n;
    // Whether kids are inline depends on their class, so one is created just to find out and
    // dropped before the real ones are made.
    std::unique_ptr<TPref> probe(prefsClass(this));
    bool inlineKids = dynamic_cast<TPrefInline*>(probe.get()) != nullptr;
    probe.reset();
    n = BoundCount(n, inlineKids);
    int missing = 0;
    for (int i = 1; i <= n; ++i) {
        // The third kid is read from key "3" if inline, otherwise from the section "name.3".
        const std::wstring kidName = inlineKids ? std::to_wstring(i) : name + L"." + std::to_wstring(i);
        // A kid the count promises but the file does not hold: the file was cut or damaged, and
        // no made-up kid stands in for it (the factory settings may complete the group).
        if (inlineKids ? !l->FindPref(PrefAnsiEncode(kidName)) : !RawList()->GetList(L"[" + kidName + L"]")) {
            ++missing;
            continue;
        }
        TPref* kid = prefsClass(this);
        prefs->Add(kid);
        kid->Load(kidName);
    }
    // With a count of 5 and sections 1, 2 and 4 present, three kids load and the note says that 5
    // are promised and 3 stored.
    if ((missing || n < declared) && root)
        root->NoteDamage(L"[" + name + L"] promises " + std::to_wstring(declared) + L" items, " +
                         std::to_wstring(n - missing) + L" are stored");
    prefsList = l;
    return l;
}

TMyPrefList* TPrefGroup::Save(const std::wstring& name) {
    if (Exporting() && exportCode == 0) return nullptr;
    TMyPrefList* l = TPref::Save(name);
    // Inline kids write into this list, so it has to be set before the loop below.
    prefsList = l;
    if (!l || isRefPrefs) return l;
    bool exporting = Exporting();
    // Must equal the last number given out below, because Load looks for the kids 1 to count.
    l->SetInt("count", exporting ? ExportCount() : Count());
    int number = 0;
    for (int i = 0; i < Count(); ++i) {
        TPref* kid = Kid(i);
        if (exporting && kid->exportCode == 0) continue;
        // Skipped kids use up no number: if the first of three is not exported, the others become
        // 1 and 2.
        ++number;
        if (dynamic_cast<TPrefInline*>(kid))
            kid->Save(std::to_wstring(number));
        else
            kid->Save(name + L"." + std::to_wstring(number));
    }
    prefsList = l;
    return l;
}

// Kids matching an old one merge with it, unmatched old ones are appended as clones, and own kids
// without a counterpart stay.
void TPrefGroup::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TPrefGroup*>(old);
    if (!o || isRefPrefs) return;
    // Code 2 makes the old group replace this one: with the own kids gone, the old ones come in as
    // clones.
    if (o->exportCode == 2) prefs->Clear();
    for (int i = 0; i < o->Count(); ++i) {
        TPref* ok = o->Kid(i);
        TPref* mine = nullptr;
        // The search includes clones added in earlier rounds, so a later old kid that matches such
        // a clone merges into it instead of being added again.
        for (int k = 0; k < Count() && !mine; ++k)
            if (Kid(k)->MergesWith(*ok)) mine = Kid(k);
        if (mine)
            mine->Merge(ok);
        else
            AddClone(ok);
    }
}

// The list takes over the kid but its parent link is not set here; create it with this group as
// parent. The new kid may break the caption order, hence the cleared flag.
TPref* TPrefGroup::AddKid(TPref* kid) {
    prefs->Add(kid);
    isOrdered = false;
    return kid;
}

// Deletes the kid only if it is in this list, and takes it out first so that its destructor no
// longer finds itself there.
void TPrefGroup::DelKid(TPref* kid) {
    if (prefs->IndexOf(kid) < 0) return;
    prefs->Extract(kid);
    delete kid;
}

TPref* TPrefGroup::AddKid() { return AddKid(prefsClass(this)); }

TPref* TPrefGroup::AddClone(const TPref* pref) { return AddKid(pref->Clone(this)); }

TPref* TPrefGroup::InsKid(TPref* kid, int position) {
    prefs->Insert(position, kid);
    isOrdered = false;
    return kid;
}

TPref* TPrefGroup::InsKid(int position) { return InsKid(prefsClass(this), position); }

TPref* TPrefGroup::FindKid(const std::wstring& caption) const {
    int i = FindKidIndex(caption);
    return i < 0 ? nullptr : Kid(i);
}

// Compares exactly, case included, and gives the first match; FindKidO and UniqueCaption ignore
// ASCII case.
int TPrefGroup::FindKidIndex(const std::wstring& caption) const {
    for (int i = 0; i < Count(); ++i)
        if (Kid(i)->Caption() == caption) return i;
    return -1;
}

// The pointer is looked up before it is used, so a kid that has left the list gives the default
// without being read.
std::wstring TPrefGroup::FindCaption(const TPref* kid, const std::wstring& def) const {
    return (kid && prefs->IndexOf(kid) >= 0) ? kid->Caption() : def;
}

// Kids whose captions differ only in case keep their relative order.
void TPrefGroup::OrderCaptions() {
    if (isOrdered) return;
    isOrdered = true;
    auto& v = prefs->Items();
    if (v.size() < 2) return;
    std::stable_sort(v.begin(), v.end(),
                     [](TPref* a, TPref* b) { return PrefCompareText(a->Caption(), b->Caption()) < 0; });
}

// Needs the order made by OrderCaptions. On a miss, nearest is the index probed last, or -1 in an
// empty group: searching "Beta" in Alpha, Delta, Zeta probes 1, then 0, and leaves 0.
TPref* TPrefGroup::FindKidO(const std::wstring& text, int& nearest) const {
    nearest = -1;
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        nearest = mid;
        int c = PrefCompareText(Kid(mid)->Caption(), text);
        if (c == 0) return Kid(mid);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

namespace {
// "Style 3" -> "Style 4"; anything else gets " 1".
std::wstring NextCandidate(const std::wstring& s) {
    size_t e = s.size();
    size_t d = e;
    while (d > 0 && s[d - 1] >= L'0' && s[d - 1] <= L'9') --d;
    // The digits count only after a space and with text before it: "Style3" becomes "Style3 1".
    if (d < e && d > 0 && s[d - 1] == L' ') {
        std::wstring digits = s.substr(d);
        // Count up in decimal text so very long numbers cannot overflow.
        int k = static_cast<int>(digits.size()) - 1;
        while (k >= 0 && digits[static_cast<size_t>(k)] == L'9') digits[static_cast<size_t>(k--)] = L'0';
        // All digits were 9 and are now 0, so a leading 1 is added: "Style 99" becomes "Style
        // 100".
        if (k < 0)
            digits.insert(digits.begin(), L'1');
        else
            ++digits[static_cast<size_t>(k)];
        return s.substr(0, d) + digits;
    }
    return s + L" 1";
}
} // namespace

// Tries candidates until no other kid has the same caption, ignoring ASCII case. Each new
// candidate is checked against the whole group, so gaps are filled: with 3 and 5 taken, a second
// "Style 3" becomes "Style 4".
void TPrefGroup::UniqueCaption(TPref* kid) {
    std::wstring cand = kid->Caption();
    bool changed = false;
    for (;;) {
        bool clash = false;
        for (int i = 0; i < Count(); ++i)
            if (Kid(i) != kid && PrefEqualText(Kid(i)->Caption(), cand)) {
                clash = true;
                break;
            }
        if (!clash) break;
        cand = NextCandidate(cand);
        changed = true;
    }
    // Stored only after a clash, so that an automatic caption stays automatic.
    if (changed) kid->FCaption = cand;
    if (kid->Caption().empty()) kid->FCaption = L"1";
}

// Uses the same test as the loop in Save; the two must agree or the written count is wrong.
int TPrefGroup::ExportCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (Kid(i)->exportCode != 0) ++n;
    return n;
}

// ---- TPrefRoot ----

TPrefRoot::TPrefRoot(std::wstring fileName) : raw_file(std::move(fileName)) {}

// Unlike Load, this keeps the raw list after returning, so that SaveRaw can write it back.
bool TPrefRoot::LoadRaw(const std::wstring& fileName) {
    raw_list = std::make_unique<TMyPrefList>();
    return raw_list->LoadFromFile(fileName.empty() ? raw_file : fileName);
}

bool TPrefRoot::Load(const std::wstring& fileName) {
    raw_list = std::make_unique<TMyPrefList>();
    // Drops the raw list on every way out, exceptions included.
    struct Release {
        TPrefRoot* r;
        ~Release() { r->raw_list.reset(); }
    } release{this};
    damage.clear();
    badCopy.clear();
    const std::wstring file = fileName.empty() ? raw_file : fileName;
    if (!raw_list->LoadFromFile(file)) {
        // A file that is there but holds no section at all (zeroed, emptied, another format) is
        // damaged too, and read as the defaults; a missing file is a fresh start.
        if (!PrefsFileExists(file)) return false;
        raw_list->Clear();
        NoteDamage(L"it holds no settings");
    }
    // Sorting comes before _Load so that the nodes' many lookups by name can use binary search.
    raw_list->OrderPrefs();
    const bool ok = _Load();
    // Nodes add their notes during _Load, so damage is handled once they are done. The repair
    // still has the raw list, and damage alone does not change the result returned.
    if (!damage.empty()) {
        KeepDamaged(file, damage);
        _Repair();
    }
    return ok;
}

void TPrefRoot::KeepDamaged(const std::wstring& file, const std::wstring& why) {
    NoteDamage(why);
    badCopy = ReportDamagedFile(
        L"options file", file, damage,
        L"What it lost comes from the factory settings; it is written only when you change a setting.");
}

bool TPrefRoot::SaveRaw() { return raw_list && raw_list->SaveToFile(raw_file); }

// Refusing here keeps an unasked-for save from replacing a damaged file with what could be read of
// it.
bool TPrefRoot::Save() {
    if (!damage.empty()) {
        PrefsReport(pmLogWarning,
                    L"Options file " + raw_file + L" was read damaged (" + damage + L"); not written over.");
        return false;
    }
    return SaveChange();
}

// Builds the whole file anew from the nodes. If _Save fails, the file is not touched.
bool TPrefRoot::SaveChange() {
    raw_list = std::make_unique<TMyPrefList>();
    struct Release {
        TPrefRoot* r;
        ~Release() { r->raw_list.reset(); }
    } release{this};
    raw_list->daMode = true;
    // The list starts empty, so setters can append without searching for an earlier entry.
    raw_list->isSaveNew = true;
    if (!_Save()) return false;
    return raw_list->SaveToFile(raw_file);
}

// Reads the same file into a separate tree. The load result is not passed on, so a root comes back
// even when the file is missing.
std::unique_ptr<TPrefRoot> TPrefRoot::LoadNew() const {
    std::unique_ptr<TPrefRoot> r(NewInstance(raw_file));
    r->Load();
    return r;
}

TPrefGroup* TPrefRoot::TopGroup(const std::wstring& section) const {
    return dynamic_cast<TPrefGroup*>(TopNode(section));
}

// Creates a top node without a parent and therefore sets its root by hand; kids made under it take
// the root from there. The node is returned, not stored.
TPref* TPrefRoot::AddKid(TPrefClass grClass, TPrefClass prClass) {
    TPref* p = grClass(nullptr);
    p->root = this;
    if (prClass)
        if (auto* g = dynamic_cast<TPrefGroup*>(p)) g->prefsClass = prClass;
    return p;
}

// Borrows the normal save by switching the file name and export flag for its duration. Both are
// put back on failure too, or the next ordinary save would go to the export file and leave out
// nodes.
bool TPrefRoot::ExportToFile(const std::wstring& fileName) {
    std::wstring own = raw_file;
    raw_file = fileName;
    doExport = true;
    bool ok = false;
    try {
        ok = SaveChange(); // another file, asked for by the user
    } catch (...) {
        raw_file = own;
        doExport = false;
        throw;
    }
    raw_file = own;
    doExport = false;
    return ok;
}

} // namespace qv
