/*
 * Turns search results into plain values a form can draw: a tree of found objects, a marked-up
 * code preview and the pieces of a grid cell. An object enters the tree through its ResultPath,
 * paired level by level with the pictures from ResultImages, so the two must agree on the number
 * of levels. A toggle pushes a check state down the subtree and then recomputes the ancestors from
 * their children. The tree owns its nodes but only points at the scan objects, which must outlive
 * it. The preview is built from positions in the original code, shifted as replacements are
 * inserted.
 */
#include "aids/search/SearchResults.h"

#include "foundation/TextRules.h"

#include <functional>

namespace qv {

// Counts the parents above the node, starting at -1 so that the hidden root does not count: the
// root is -1, a connection 0, its database 1. AccessLabelOfLevel takes numbers on this scale.
int TResNode::Level() const {
    int l = -1;
    for (const TResNode* p = parent; p; p = p->parent) ++l;
    return l;
}

TResNode* TResultsTree::Add(TScanObject& obj, const std::vector<int>& images) {
    const std::vector<std::wstring> path = obj.ResultPath();
    TResNode* cur = &root;
    for (size_t i = 0; i < path.size(); ++i) {
        // A level beyond the end of images gets picture 0.
        const int img = i < images.size() ? images[i] : 0;
        TResNode* found = nullptr;
        // Text and picture must both match, so a schema and a database of the same name stay apart
        // as long as their pictures differ. A reused node keeps the spelling it was first added
        // with.
        for (auto& k : cur->kids)
            if (k->image == img && EqualIdentText(k->text, path[i])) {
                found = k.get();
                break;
            }
        if (!found) {
            auto n = std::make_unique<TResNode>();
            n->text = path[i];
            n->image = img;
            n->state = checkBoxes ? 2 : 0;
            n->parent = cur;
            found = n.get();
            // kids holds pointers, so growing the vector never moves a node, and the parent links
            // and returned leaves stay valid until Clear.
            cur->kids.push_back(std::move(n));
            cur->expanded = true;
        }
        cur = found;
    }
    // Adding a second object with the same path reuses the leaf and replaces its object.
    cur->obj = &obj;
    return cur;
}

// Works upwards from node and stops below the root, whose state is never set. Each state comes
// from the direct children alone, so the lower level has to be settled first.
void TResultsTree::Recompute(TResNode* node) {
    for (TResNode* a = node; a && a != nullptr && a->parent; a = a->parent) {
        // A fixed ancestor keeps its state, but the walk goes on to those above it.
        if (a->state >= 4) continue;
        int checked = 0, unchecked = 0, counted = 0;
        for (auto& k : a->kids) {
            if (k->state >= 4) continue;
            ++counted;
            // A partly checked child (3) is counted but is in neither group, which forces the
            // parent to 3 as well.
            if (k->state == 2)
                ++checked;
            else if (k->state <= 1)
                ++unchecked;
        }
        // With no children, or only fixed ones, there is nothing to derive a state from and the
        // old one stays.
        if (counted == 0) continue;
        a->state = checked == counted ? 2 : unchecked == counted ? 1 : 3;
    }
}

void TResultsTree::Toggle(TResNode* node) {
    if (!node || node->state >= 4) return;
    // A partly checked node becomes fully checked, not unchecked.
    node->state = node->state == 2 ? 1 : 2;
    std::function<void(TResNode*)> down = [&](TResNode* n) {
        for (auto& k : n->kids) {
            if (k->state < 4) k->state = n->state;
            down(k.get());
        }
    };
    down(node);
    // The subtree already agrees with node, so recomputing starts one level up.
    if (node->parent) Recompute(node->parent);
}

// Builds the text from the node upwards, putting each parent in front. The root adds nothing, so
// the root itself or a null node gives an empty string.
std::wstring TResultsTree::GetPath(const TResNode* node, wchar_t sep) const {
    std::wstring s;
    for (const TResNode* n = node; n && n->parent; n = n->parent)
        s = n->text + (s.empty() ? L"" : std::wstring(1, sep) + s);
    return s;
}

std::vector<TResNode*> TResultsTree::Nodes() {
    std::vector<TResNode*> out;
    std::function<void(TResNode*)> walk = [&](TResNode* n) {
        for (auto& k : n->kids) {
            out.push_back(k.get());
            walk(k.get());
        }
    };
    walk(&root);
    return out;
}

std::vector<TScanObject*> TResultsTree::CheckedObjects() const {
    std::vector<TScanObject*> out;
    // A std::function because the lambda has to call itself by name.
    std::function<void(const TResNode*)> walk = [&](const TResNode* n) {
        for (auto& k : n->kids) {
            // Only a full check counts. The walk still enters unchecked and partly checked
            // branches, as each leaf answers for itself.
            if (k->obj && k->state == 2) out.push_back(k->obj);
            walk(k.get());
        }
    };
    walk(&root);
    return out;
}

std::vector<int> ResultImages(const TScanObject& obj, int firstObjImage) {
    std::vector<int> r{int(obj.dbType)};
    // A path of 4 has a database level and one of 3 does not. Adding the database picture in the
    // wrong case would shift the pictures of the schema and the object by one level.
    const std::vector<std::wstring> path = obj.ResultPath();
    // The levels below the connection: database (when shown), schema, object.
    if (path.size() == 4) r.push_back(firstObjImage + int(otDatabase) - 1);
    r.push_back(firstObjImage + int(otSchema) - 1);
    r.push_back(firstObjImage + int(obj.type) - 1);
    return r;
}

std::wstring AccessLabel(TObjType t) {
    switch (t) {
        case otNone:
            return {};
        case otServer:
            return L"Server";
        case otDatabase:
            return L"Database";
        case otSchema:
            return L"Schema";
        case otRole:
        case otLogin:
            return L"User";
        case otTable:
            return L"Table";
        case otView:
        case otMView:
            return L"View";
        case otProc:
            return L"Procedure";
        case otFunc:
        case otTblFunc:
        case otBuiltFunc:
            return L"Function";
        case otSynonym:
        case otSynPublic:
            return L"Synonym";
        case otSequence:
            return L"Sequence";
        case otJoinTbl:
        case otJoinCol:
        case otJoinColM:
            return L"Join";
        case otObjType:
            return L"Object Type";
        case otTrigger:
            return L"Trigger";
        case otKw:
        case otVar:
        case otParm:
        case otSnip:
            return {};
        default:
            break;
    }
    // The ranges come after the switch, so a kind with its own case never reaches them. They rely
    // on the order of the enumerators in TObjType.
    if (t >= otPackage && t <= otPackCur) return L"Packege Item";
    if (t >= odtStr && t <= odtLast) return L"Object Data Types";
    return L"Any";
}

std::wstring AccessLabelOfLevel(int level) {
    return level == 0 ? L"Server" : level == 1 ? L"Database" : level == 2 ? L"Schema" : L"";
}

// Expects foundPos in ascending order. With "X" replacing the occurrences at 7, 12 and 21, each 3
// long, the struck marks end at 7, 13 and 23 and the replacements at 10, 16 and 26.
TCodePreview BuildCodePreview(const TCodeScanObject& obj, bool replaceMode, const std::wstring& newText) {
    TCodePreview p;
    p.text = obj.ddl;
    // From the last occurrence to the first: an insertion never moves one still to mark.
    std::vector<TPreviewMark> marks;
    for (size_t k = obj.foundPos.size(); k-- > 0;) {
        const TCodePoint& f = obj.foundPos[k];
        if (f.pos < 0 || size_t(f.pos + f.len) > p.text.size()) continue;
        if (replaceMode) {
            // Runs before this occurrence's own marks are added, so only those further right move.
            // An empty replacement moves nothing and leaves just the struck mark.
            for (auto& m : marks) m.pos += int(newText.size()); // the later marks move right
            if (!newText.empty()) {
                p.text.insert(size_t(f.pos + f.len), newText);
                marks.push_back({f.pos + f.len, int(newText.size()), 2});
            }
            if (f.len > 0) marks.push_back({f.pos, f.len, 1});
        } else {
            marks.push_back({f.pos, f.len, 3});
        }
    }
    // The marks were collected from the end of the text, so they are sorted into text order before
    // the messages are made from them.
    std::sort(marks.begin(), marks.end(), [](const TPreviewMark& a, const TPreviewMark& b) { return a.pos < b.pos; });
    p.marks = marks;
    // One message an occurrence, at its place in the preview text.
    for (const auto& m : p.marks) {
        // A replacement belongs to the struck text before it and gets no message of its own.
        if (m.style == 2) continue;
        TPreviewMessage msg;
        int line = 0, col = 0;
        // Line and column are counted in the preview text, so replacements inserted earlier on the
        // same line move the column to the right.
        for (int i = 0; i < m.pos; ++i) {
            if (p.text[size_t(i)] == L'\n') {
                ++line;
                col = 0;
            } else {
                ++col;
            }
        }
        msg.line = line;
        msg.col = col;
        msg.len = m.len;
        msg.msg = L"Line " + std::to_wstring(line + 1);
        p.messages.push_back(msg);
    }
    return p;
}

int FoundIndexAt(const std::vector<TMarkRect>& rects, int x, int y) {
    for (size_t i = 0; i < rects.size(); ++i) {
        const TMarkRect& r = rects[i];
        // A rectangle not placed yet still has left, right and bottom 0, so without this test it
        // would hold the point (0, 0).
        if (r.top <= -65535) continue;
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return int(i);
    }
    return -1;
}

// Cuts text into plain and hit pieces that give the whole text again when joined in order. Hits
// are expected in ascending order.
std::vector<TCellPiece> CellPieces(const std::wstring& text, const std::vector<std::pair<int, int>>& fnd) {
    std::vector<TCellPiece> out;
    size_t at = 0;
    for (const auto& f : fnd) {
        // A hit that starts before the end of the last one taken, or runs past the text, is left
        // out, and its characters stay in the neighbouring pieces.
        if (f.first < int(at) || size_t(f.first + f.second) > text.size()) continue;
        if (size_t(f.first) > at) out.push_back({text.substr(at, size_t(f.first) - at), false});
        out.push_back({text.substr(size_t(f.first), size_t(f.second)), true});
        at = size_t(f.first + f.second);
    }
    if (at < text.size()) out.push_back({text.substr(at), false});
    return out;
}

// The second highlight is tested first and wins when both are the same colour. Each byte of the
// results is at least 0xC0, so MatchPieceBackground can take 0x10 from each without a borrow.
uint32_t MatchCellBackground(uint32_t brush, uint32_t highlight0, uint32_t highlight1) {
    if (brush == highlight1) return 0xC0C0C0;
    if (brush == highlight0) return 0xE0E0E0;
    return 0xF0F0F0;
}

uint32_t ScanLogColor(int kind) {
    switch (kind) {
        case 1:
            return 0xFF0000;
        case 2:
            return 0x0000FF;
        case 4:
            return 0x008000;
        default:
            return 0;
    }
}

} // namespace qv
