// The rule graph's nodes, their lists, the ".bno" rule file and the graph's display forms.

#include "aids/SqlRefRule.h"

#include "aids/SqlRefMatch.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace qv {

// Builds and keeps the graph of grammar rules: leaves, groups and rules held in four lists, filled
// from a rule file, written back to one, and shown through a sink. Loading first creates the
// nodes, then links children by index across the lists, and AfterLoad then checks the graph and
// gives each statement rule its own copy of its body. Copies point back to the list node they came
// from, which is how saving finds their index and how IsClone relates two places of one node.
// Lookups by text binary-search a four-byte key, so they need the list in key order.
uint32_t TxtToKey(std::string_view s8) noexcept {
    // The first byte lands in the top bits, so comparing keys as numbers orders texts by their
    // first four upper-cased bytes. "as" gives 0x41530000: missing bytes are zero, and a short
    // text sorts before a longer one that begins with it.
    uint32_t k = 0;
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t b = i < s8.size() ? uint8_t(AsciiUpper(s8[i])) : 0;
        k |= uint32_t(b) << (24 - 8 * i);
    }
    return k;
}

// Case is folded for ASCII letters only. The final | 1 keeps the result from being 0, which
// TRNToken::Hash uses to mean "not made yet"; it also means that values differing only in the
// lowest bit fall together, so equal hashes don't prove equal texts.
uint64_t RefTextHash(std::wstring_view s) noexcept {
    uint64_t h = 1469598103934665603ull;
    for (wchar_t c : s) h = (h ^ uint64_t(AsciiUpper(c))) * 1099511628211ull;
    return h | 1;
}

// Blanks and control characters count as symbols too, since only ASCII letters, digits and # $ @ _
// are ruled out. Every character from 128 up counts as part of a word.
bool IsRefSymbolChar(wchar_t c) noexcept {
    if (c >= 128) return false;
    return !((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'#' ||
             c == L'$' || c == L'@' || c == L'_');
}

static bool HasLowerInFirstSix(std::string_view s8) {
    for (size_t i = 0; i < s8.size() && i < 6; ++i)
        if (s8[i] >= 'a' && s8[i] <= 'z') return true;
    return false;
}

// The stored code may differ from the one passed in: a keyword of one character becomes a symbol,
// tested first, so even "a" is a symbol and not a placeholder. A longer one with a lower-case
// letter in its first six bytes becomes a placeholder.
TRNode::TRNode(int32_t c, std::string_view txt8) : code(c), key(TxtToKey(txt8)), txt(DecodeUtf8(txt8)) {
    if (code == rcKeyword) {
        if (txt.size() == 1)
            code = rcSymbol;
        else if (HasLowerInFirstSix(txt8))
            code = rcPlaceholder;
    } else if (code == rcSeparator && txt8 == " ") {
        // The key was already made from the blank and stays so; only the text is emptied.
        // SaveToBytes turns the empty text back into a blank.
        txt.clear();
    }
}

// The copies start with empty text because CopyFieldsTo fills in code, key and text afterwards,
// past the constructor's reclassifying. Being virtual, MakeCopy makes Clone's result the same
// class as its source.
TRNode* TRNode::MakeCopy() const { return new TRNode(code, ""); }
TRNode* TRNGroup::MakeCopy() const { return new TRNGroup(code, ""); }
TRNode* TRule::MakeCopy() const { return new TRule(code, ""); }

void TRNode::CopyFieldsTo(TRNode& n, TRNGroup* newParent) const {
    n.code = code;
    n.key = key;
    n.txt = txt;
    n.parent = newParent;
    // One step back only. GetItemBNOIndex looks this node up in the lists, which works because
    // AfterLoad clones from list nodes and not from other clones.
    n.src = this;
}

TRNode* TRNode::Clone(TRNGroup* newParent) {
    TRNode* n = MakeCopy();
    CopyFieldsTo(*n, newParent);
    TRNode* master = this;
    n->cloneOf = master;
    master->clones.emplace_back(n);
    return n;
}

// Copies the whole subtree, so a group used in two places gets separate nodes, each with its own
// parent. The recursion has no stop of its own for a group that contains itself; CheckCopyGraph
// must have passed the graph first.
TRNode* TRNGroup::Clone(TRNGroup* newParent) {
    auto* g = static_cast<TRNGroup*>(TRNode::Clone(newParent));
    g->kids.reserve(kids.size());
    for (TRNode* k : kids) g->kids.push_back(k->Clone(g));
    return g;
}

TRNode* TRule::Clone(TRNGroup* newParent) {
    // Only ordinary rules are copied. Statements, categories and the root are shared as they
    // stand, with their parent unchanged, which keeps statements that refer to each other from
    // copying without end.
    if (code != rcRule) return this;
    return TRNGroup::Clone(newParent);
}

TRule::~TRule() { TRNToken::FreeChain(tknLeft); }

// True for the same node, for a node and its direct copy in either order, and for two copies of
// one master.
bool TRNode::IsClone(const TRNode* rn) const {
    if (!rn) return false;
    if (rn == this) return true;
    if (cloneOf && rn->cloneOf == cloneOf) return true;
    return rn->cloneOf == this || cloneOf == rn;
}

// Asks whether childNode can come first in this group, not whether it lies anywhere below. In a
// sequence [A] B C, the optional A lets the walk go on to B, but B is not optional, so C is not
// reached. Nested groups are entered the same way, and the seen set ends the walk on recursive
// rules.
bool TRNGroup::HasChild(const TRNode* childNode) const {
    std::unordered_set<const TRNode*> seen;
    struct Walk {
        std::unordered_set<const TRNode*>& seen;
        const TRNode* want;
        bool Run(const TRNGroup* g) {
            seen.insert(g);
            // A rule is entered through its first kid, its body, alone.
            const size_t n = g->IsRule() ? std::min<size_t>(1, g->kids.size()) : g->kids.size();
            for (size_t i = 0; i < n; ++i) {
                const TRNode* k = g->kids[i];
                if (k == want) return true;
                if (k->IsGroup() && !seen.count(k) && Run(static_cast<const TRNGroup*>(k))) return true;
                bool goOn = false;
                if (g->code == rcSequence)
                    goOn = k->code == rcOptional;
                else if (g->code == rcOptional || g->code == rcChoice)
                    goOn = true;
                else if (g->code == rcRepeat)
                    goOn = i < 2;
                if (!goOn) return false;
            }
            return false;
        }
    } w{seen, childNode};
    return w.Run(this);
}

// ---- lists -------------------------------------------------------------------------------------

int TRuleNodeList::FindKey(uint32_t key, int lo, int hi, int& insertAt) const {
    // A lower-bound search over lo..hi, both inclusive: among equal keys it returns the first. On
    // a miss it returns -1, and insertAt holds the place that keeps the order. An empty list,
    // searched with hi = -1, gives -1 and insertAt 0.
    int l = lo, h = hi;
    while (l <= h) {
        const int m = l + (h - l) / 2;
        if (items[size_t(m)]->key < key)
            l = m + 1;
        else
            h = m - 1;
    }
    insertAt = l;
    return l <= hi && l < int(items.size()) && items[size_t(l)]->key == key ? l : -1;
}

// The key covers four bytes and ignores ASCII case, so SELECT and SELECTIVITY share one; the loop
// walks the run of equal keys and compares the full text exactly, case included.
TRNode* TRuleNodeList::FindNode(const std::wstring& text) const {
    const uint32_t k = TxtToKey(EncodeUtf8(text));
    int at = 0;
    for (int i = FindKey(k, 0, int(items.size()) - 1, at);
         i >= 0 && i < int(items.size()) && items[size_t(i)]->key == k; ++i)
        if (items[size_t(i)]->txt == text) return items[size_t(i)];
    return nullptr;
}

// Scans from the front, so unlike FindNode it doesn't depend on key order.
TRNode* TRuleNodeList::FindTxt(const std::wstring& text) const {
    for (TRNode* n : items)
        if (n->txt == text) return n;
    return nullptr;
}

void TRuleNodeList::InsertByKey(TRNode* n) {
    // After the last node of an equal key: the upper bound.
    auto it =
        std::upper_bound(items.begin(), items.end(), n->key, [](uint32_t k, const TRNode* x) { return k < x->key; });
    items.insert(it, n);
}

int TRuleNodeList::IndexOf(const TRNode* n) const {
    auto it = std::find(items.begin(), items.end(), n);
    return it == items.end() ? -1 : int(it - items.begin());
}

// The list owns its nodes, so a node must stand in one list only, and once.
TRNodeList::~TRNodeList() {
    for (TRNode* n : items) delete n;
}

void TRNodeList::Show(TRefShowSink& sink, void* parNode) const {
    for (const TRNode* n : items) n->Show(sink, parNode);
}

// ---- the rule file -----------------------------------------------------------------------------

void ScrambleText(std::string& s, uint8_t key) noexcept {
    // XOR makes this its own inverse: the same call scrambles and restores. Positions count from 1
    // and the mask wraps, so with key 5 the first byte is XORed with 4, the fifth with 0 and the
    // sixth with 255.
    for (size_t i = 1; i <= s.size(); ++i) s[i - 1] = char(uint8_t(s[i - 1]) ^ uint8_t((key - i) & 0xFF));
}

namespace {

// Low byte first, as TBnoReader::Word expects: 300 is written as 0x2C, 0x01. Higher bits are
// dropped, so callers check the range where it matters.
void Put16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

class TBnoReader {
public:
    // Holds a reference, so the bytes must outlive the reader.
    explicit TBnoReader(const std::string& b) : bytes(b) {}
    uint8_t Byte() {
        Need(1);
        return uint8_t(bytes[pos++]);
    }
    uint16_t Word() {
        Need(2);
        const uint16_t v = uint16_t(uint8_t(bytes[pos]) | (uint8_t(bytes[pos + 1]) << 8));
        pos += 2;
        return v;
    }
    std::string Text(size_t n) {
        Need(n);
        std::string s = bytes.substr(pos, n);
        pos += n;
        return s;
    }
    // Unchecked; it may only undo what was just read.
    void Back(size_t n) { pos -= n; }

private:
    // Called before each read, so a file that is cut short ends in ESqlRefError and not in a read
    // past the buffer.
    void Need(size_t n) const {
        if (pos + n > bytes.size()) throw ESqlRefError("The rule file ends before its last node.");
    }
    const std::string& bytes;
    size_t pos = 0;
};

// Saving and loading both ask this whether a text follows the code byte; the two must agree or
// every later byte is misread.
bool HasText(int32_t code) {
    return (code >= rcRule && code <= rcCategory) || (code >= rcKeyword && code <= rcSeparator);
}

} // namespace

int TRules::GetItemBNOIndex(const TRNode* n) const {
    // Picks the list by kind: 0 rules, 1 other leaves, 2 groups, 3 separators. IsRule is asked
    // before IsGroup because a rule is a group as well.
    int li = 1;
    if (n->IsRule())
        li = 0;
    else if (n->IsGroup())
        li = 2;
    else if (n->code == rcSeparator)
        li = 3;
    const TRNode* m = n->src ? n->src : n;
    const int at = list[li].IndexOf(m);
    if (at < 0)
        throw ESqlRefError(std::string("Item of class ") +
                           (li == 0   ? "TRule"
                            : li == 2 ? "TRNGroup"
                                      : "TRNode") +
                           " is not found in list #" + std::to_string(li));
    // Indexes run on through the lists in order. With 10 rules and 20 leaves, the group at place 4
    // gets 10 + 20 + 4 = 34, and GetByIdx undoes it by subtracting the sizes again.
    int idx = at;
    for (int i = 0; i < li; ++i) idx += int(list[i].size());
    if (idx > 65535) throw ESqlRefError("Item's index exceeds BNO limit");
    return idx;
}

std::string TRules::SaveToBytes() const {
    std::string out;
    // The marker and a version number come first; the reader takes a first word other than 0xFFFF
    // as the first list's count.
    Put16(out, 0xFFFF);
    Put16(out, 1);
    for (int li = 0; li < 4; ++li) {
        if (list[li].size() > 65535) throw ESqlRefError("A rule list holds more nodes than a rule file can count.");
        Put16(out, uint32_t(list[li].size()));
        for (const TRNode* n : list[li].items) {
            const int32_t code = n->code == rcRoot ? rcCategory : n->code;
            out.push_back(char(uint8_t(code)));
            if (HasText(code)) {
                // AfterLoad put the title in the root's text and changed its code. Both are turned
                // back here, since the next load finds the root by the name "_root_".
                std::string t = n->code == rcRoot ? std::string("_root_") : EncodeUtf8(n->txt);
                // A separator of no text is stored as the blank it was written as.
                if (code == rcSeparator && t.empty()) t = " ";
                if (t.size() > 255)
                    throw ESqlRefError("The text \"" + t.substr(0, 40) +
                                       "...\" is longer than 255 bytes, which a rule file cannot hold.");
                // The length is a single byte, hence the 255 limit above, and is taken before
                // scrambling, which leaves the size as it is.
                out.push_back(char(uint8_t(t.size()) ^ kBnoScrambleKey));
                ScrambleText(t, kBnoScrambleKey);
                out += t;
            }
            if (li == 0 || li == 2) {
                const auto& g = static_cast<const TRNGroup&>(*n);
                // Rules have one body, so no child count is written for them and the reader
                // assumes 1.
                if (code <= rcRoot) {
                    if (g.kids.size() != 1) throw ESqlRefError("A rule must have exactly one body.");
                } else {
                    Put16(out, uint32_t(g.kids.size()));
                }
                for (const TRNode* k : g.kids) Put16(out, uint32_t(GetItemBNOIndex(k)));
            }
        }
    }
    return out;
}

void TRules::SaveToFile(const std::wstring& fileName) const {
    const std::string bytes = SaveToBytes();
    if (!SaveFileBytes(fileName, bytes)) throw ESqlRefError("The rule file cannot be written.");
}

// Works in two passes, since a child index may point to a node that comes later in the file. The
// lists must be empty on entry, because indexes count from the start of the first list.
void TRules::LoadFromBytes(const std::string& bytes) {
    TBnoReader r(bytes);
    int bnoVsn = 0;
    if (r.Word() == 0xFFFF)
        bnoVsn = r.Word();
    else
        r.Back(2);
    // Child indexes per list and node, kept in step with the places in list[li].items until the
    // second pass.
    std::vector<std::vector<uint16_t>> childIdx[4];
    for (int li = 0; li < 4; ++li) {
        const uint16_t count = r.Word();
        childIdx[li].resize(count);
        for (uint16_t i = 0; i < count; ++i) {
            const int32_t code = r.Byte();
            std::string t;
            if (HasText(code)) {
                const size_t len = r.Byte() ^ kBnoScrambleKey;
                t = r.Text(len);
                ScrambleText(t, kBnoScrambleKey);
            }
            TRNode* n = nullptr;
            // The list decides the class, not the code, which is what makes the casts to TRNGroup
            // for lists 0 and 2 valid.
            if (li == 0)
                n = new TRule(code, t);
            else if (li == 2)
                n = new TRNGroup(code, t);
            else
                n = new TRNode(code, t);
            list[li].items.push_back(n);
            if (li == 0 || li == 2) {
                size_t cnt = 1;
                // Files without the marker leave bnoVsn at 0 and store child counts in one byte;
                // later ones use two.
                if (code > rcCategory) cnt = bnoVsn ? r.Word() : r.Byte();
                for (size_t k = 0; k < cnt; ++k) childIdx[li][i].push_back(r.Word());
            }
        }
    }
    for (int li : {0, 2}) {
        for (size_t i = 0; i < list[li].size(); ++i) {
            auto* g = static_cast<TRNGroup*>(list[li].items[i]);
            const auto& ids = childIdx[li][i];
            // From the last child to the first, so a node in several groups keeps the first as parent.
            std::vector<TRNode*> kids(ids.size(), nullptr);
            for (size_t k = ids.size(); k-- > 0;) {
                // An index past the last list gives null; such children are dropped below and the
                // rest keep their order.
                TRNode* c = GetByIdx(ids[k]);
                kids[k] = c;
                if (c) c->parent = g;
            }
            kids.erase(std::remove(kids.begin(), kids.end(), nullptr), kids.end());
            g->kids = std::move(kids);
        }
    }
    AfterLoad();
}

// The title is set before loading because AfterLoad copies it into the root. If loading throws,
// the half-filled rules are freed with the unique_ptr.
std::unique_ptr<TRules> TRules::CreateFromFile(int index, const std::wstring& title, const std::wstring& fileName) {
    std::string bytes;
    if (!LoadFileBytes(fileName, bytes)) throw ESqlRefError("The rule file cannot be read.");
    auto r = std::make_unique<TRules>();
    r->version = index;
    r->title = title;
    r->LoadFromBytes(bytes);
    return r;
}

namespace {
// Clone copies a group's kids, and an ordinary rule's body, into every place that uses them. A
// graph where such a node reaches itself would copy without end; one that nests or fans out too
// far would use up the stack or the memory. Both are refused before anything is copied (a
// damaged or forged rule file; the compiler never makes them).
constexpr size_t kMaxCopyDepth = 2000;
// 4,194,304 nodes. Groups that each use the next one twice double the count per level: with two
// leaves in the innermost, 21 levels make 4,194,303 copies and pass, 22 are refused.
constexpr size_t kMaxCopies = size_t(4) << 20;

// Tells which nodes Clone would copy with their kids; it must match the test in TRule::Clone, or
// the check measures a different graph from the one copied.
bool Expands(const TRNode* n) { return n->IsGroup() && (!n->IsRule() || n->code == rcRule); }

// Walks depth-first with its own stack, so a deeply nested file can't exhaust the call stack
// during the check itself. Each group is measured once, after all its kids, and shared groups
// reuse that result.
void CheckCopyGraph(const TRNodeList* lists, size_t count) {
    struct Info {
        uint8_t state = 0; // 1 on the walk's path, 2 done
        size_t copies = 1, depth = 1;
    };
    std::unordered_map<const TRNode*, Info> info;
    struct Step {
        const TRNode* n;
        size_t next;
    };
    std::vector<Step> path;
    size_t total = 0;
    auto fail = [](const TRNode* n, const char* what) {
        throw ESqlRefError("The rule file is damaged: " + std::string(what) + " (\"" + EncodeUtf8(n->txt) + "\").");
    };
    for (size_t li = 0; li < count; ++li)
        for (const TRNode* start : lists[li].items) {
            if (!Expands(start) || info[start].state == 2) continue;
            path.push_back({start, 0});
            info[start].state = 1;
            while (!path.empty()) {
                Step& top = path.back();
                const auto& kids = static_cast<const TRNGroup*>(top.n)->kids;
                if (top.next < kids.size()) {
                    const TRNode* k = kids[top.next++];
                    if (!Expands(k)) continue;
                    Info& ki = info[k];
                    // State 1 means the group is still open on the current path, so meeting it
                    // again is a cycle.
                    if (ki.state == 1) fail(k, "a group contains itself");
                    if (ki.state == 0) {
                        if (path.size() >= kMaxCopyDepth) fail(k, "groups nest too deep");
                        ki.state = 1;
                        // This may move the steps in memory, so top must not be used after it.
                        path.push_back({k, 0});
                    }
                    continue;
                }
                Info& mine = info[top.n];
                mine.copies = 1;
                mine.depth = 1;
                for (const TRNode* k : kids) {
                    const bool deep = Expands(k);
                    const Info* ki = deep ? &info[k] : nullptr;
                    // Capped at the limit, so the sum can't overflow however far the graph fans
                    // out.
                    mine.copies = std::min(kMaxCopies, mine.copies + (deep ? ki->copies : 1));
                    if (deep) mine.depth = std::max(mine.depth, ki->depth + 1);
                }
                // The path test above misses groups measured earlier, as the walk doesn't enter
                // them again; their stored depth is counted here.
                if (mine.depth > kMaxCopyDepth) fail(top.n, "groups nest too deep");
                if (mine.copies >= kMaxCopies) fail(top.n, "a group copies into too many nodes");
                mine.state = 2;
                path.pop_back();
            }
        }
    // What AfterLoad copies in all: every statement rule's body.
    for (const TRNode* n : lists[0].items)
        if (n->code == rcStatement)
            for (const TRNode* k : static_cast<const TRNGroup*>(n)->kids) {
                total += Expands(k) ? info[k].copies : 1;
                if (total >= kMaxCopies) fail(n, "the rules copy into too many nodes");
            }
}
} // namespace

// The check must run before the first Clone. Afterwards each statement's kids are private copies
// whose parents lead up to that statement, while the list nodes stay as the masters.
void TRules::AfterLoad() {
    CheckCopyGraph(list, 4);
    for (TRNode* n : list[0].items) {
        if (n->code != rcStatement) continue;
        auto* rule = static_cast<TRule*>(n);
        for (TRNode*& k : rule->kids) k = k->Clone(rule);
    }
    // Found by key, so the rule list must be in key order; without such a rule, root stays null.
    // The text may change only after this lookup.
    root = static_cast<TRule*>(list[0].FindNode(L"_root_"));
    if (root) {
        root->code = rcRoot;
        root->txt = title;
    }
}

// Expects idx from 0 up; returns null past the end of the last list.
TRNode* TRules::GetByIdx(int idx) const {
    for (const auto& l : list) {
        if (idx < int(l.size())) return l.items[size_t(idx)];
        idx -= int(l.size());
    }
    return nullptr;
}

bool TRules::SortRules(const TRNode* a, const TRNode* b) { return CompareAsciiText(a->txt, b->txt) < 0; }

// ---- display -----------------------------------------------------------------------------------

void TRNode::Show(TRefShowSink& sink, void* parNode) const {
    int pc = 0;
    switch (code) {
        case rcKeyword:
            pc = 43;
            break;
        case rcPlaceholder:
            pc = 44;
            break;
        case rcSymbol:
            pc = 45;
            break;
        case rcSeparator:
            pc = 48;
            break;
        // Other codes add nothing to the sink.
        default:
            return;
    }
    sink.Add(parNode, pc, txt, this);
}

void TRNGroup::Show(TRefShowSink& sink, void* parNode) const {
    const int pc = code == rcOptional ? 51 : code == rcChoice ? 52 : code == rcRepeat ? 53 : 50;
    // The handle returned for the group becomes the parent of its kids' entries, so the display
    // nests as the graph does.
    void* g = sink.Add(parNode, pc, L"", this);
    for (const TRNode* k : kids) k->Show(sink, g);
    if (code == rcOptional) sink.Add(g, 46, L"", this);
}

void TRule::Show(TRefShowSink& sink, void* parNode) const {
    if (sink.IsTocGroup(parNode)) {
        sink.Add(parNode, code == rcCategory ? 61 : 62, txt, this);
        return;
    }
    // A reference: the diagram opens the rule's own body on demand, so recursion stays finite.
    sink.Add(parNode, 54, txt, this);
}

void TRNode::ShowRule(TRefShowSink& sink, void* parNode, TDir dir) const {
    if (dir == toUp && parent) parent->ShowRule(sink, parNode, dir);
}

void TRNGroup::ShowRule(TRefShowSink& sink, void* parNode, TDir dir) const {
    if (dir == toUp) {
        if (parent) parent->ShowRule(sink, parNode, dir);
    } else if (dir == toDown) {
        // Stops at each rule it meets, since TRule::ShowRule doesn't enter the body.
        for (const TRNode* k : kids) k->ShowRule(sink, parNode, dir);
    }
}

void TRule::ShowRule(TRefShowSink& sink, void* parNode, TDir) const { Show(sink, parNode); }

std::wstring TRNode::ToString() const {
    // Backquotes mark where a placeholder begins and ends when it holds a blank or another symbol:
    // index name is quoted, index_name is not.
    if (code == rcPlaceholder && std::any_of(txt.begin(), txt.end(), IsRefSymbolChar)) return L"`" + txt + L"`";
    return txt;
}

std::wstring TRNGroup::ToString() const {
    std::wstring s;
    for (size_t i = 0; i < kids.size(); ++i) {
        const std::wstring t = kids[i]->ToString();
        if (i > 0) {
            if (code == rcSequence) {
                // A blank goes only between two word characters: ORDER and BY give "ORDER BY",
                // COUNT and ( give "COUNT(". Kids without text add no blank.
                if (!s.empty() && !t.empty() && !IsRefSymbolChar(s.back()) && !IsRefSymbolChar(t.front())) s += L' ';
            } else {
                s += L'|';
            }
        }
        s += t;
    }
    if (code == rcOptional) return L"[" + s + L"]";
    if (code == rcChoice) return L"{" + s + L"}";
    if (code == rcRepeat) return L"<" + s + L">";
    return s;
}

// Climbs only through categories, the root and choices; under any other parent str stays as it
// came in. Callers should pass it empty.
void TRNode::GetPath(std::wstring& str) const {
    if (parent && (parent->code == rcCategory || parent->code == rcRoot || parent->code == rcChoice))
        parent->GetPath(str);
}

void TRNGroup::GetPath(std::wstring& str) const { TRNode::GetPath(str); }

void TRule::GetPath(std::wstring& str) const {
    if (code == rcRoot) {
        str = txt + L":";
    } else if (code == rcStatement || code == rcCategory) {
        TRNode::GetPath(str);
        // An empty str means the climb didn't reach the root, and then no partial path is made.
        // With title T, category DML and statement Select the result is T:\DML\Select.
        if (!str.empty()) str += L"\\" + txt;
    }
}

// True when the body begins by spelling the rule's own name: either it is that one word, or its
// leading words joined without blanks give it, as CURRENT and DATE do for a rule named
// CURRENTDATE. With updateTxt the rule takes over the body's spelling.
bool TRule::IsFunctionRule(bool updateTxt) {
    if (kids.size() != 1) return false;
    const TRNode* b = kids.front();
    if (!b->IsGroup() && (b->code == rcKeyword || b->code == rcPlaceholder) && EqualAsciiText(b->txt, txt)) {
        if (updateTxt) txt = b->txt;
        return true;
    }
    if (txt.empty() || b->code != rcSequence) return false;
    std::wstring spelt;
    for (const TRNode* k : static_cast<const TRNGroup*>(b)->kids) {
        // A group or a leaf outside the keyword-to-placeholder range ends the name.
        if (k->IsGroup() || k->code < rcKeyword || k->code > rcPlaceholder) break;
        spelt += k->txt;
        // Enough has been joined; if the last word ran past the name's length, the comparison
        // below fails.
        if (spelt.size() >= txt.size()) break;
    }
    if (!EqualAsciiText(spelt, txt)) return false;
    if (updateTxt) txt = spelt;
    return true;
}

} // namespace qv
