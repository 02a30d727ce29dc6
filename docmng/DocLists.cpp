#include "docmng/DocLists.h"

#include <algorithm>
#include <functional>

#include <dtl/dtl.hpp>

#include "docmng/TabRows.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

bool Has(const TDocFileInfo& r, uint8_t flag) { return (r.status & flag) != 0; }

bool Contains(const std::wstring& s, const std::wstring& sub) { return PosIdentText(sub, s) > 0; }

// The value of key in a record's connection pairs; empty when absent.
std::wstring ConnValue(const TDocFileInfo& r, const std::wstring& key) {
    for (const std::wstring& pair : r.connInfo)
        if (const size_t eq = pair.find(L'='); eq != std::wstring::npos && EqualIdentText(pair.substr(0, eq), key))
            return pair.substr(eq + 1);
    return {};
}

} // namespace

std::vector<TDocTreeDoc> BuildDocTree(TDocList& list, const TDocFilterFn& filter) {
    std::vector<TDocTreeDoc> tree;
    for (auto& rec : list) {
        const int v = filter ? filter(*rec) : 1;
        if (v == 0) continue;
        TDocTreeDoc node{rec.get(), {}};
        for (auto& rev : rec->revisions)
            if (v == 1 || filter(*rev) > 0) node.revisions.push_back(rev.get());
        if (v == 3 && node.revisions.empty()) continue;
        tree.push_back(std::move(node));
    }
    return tree;
}

int RecentDocFilter(TDocFileInfo& rec, const TRecentFilter& f) {
    const bool isRevision = rec.parentDoc != nullptr;
    bool pass = true;
    if (!f.text.empty()) {
        if (f.byContent) {
            rec.LoadData();
            pass = Contains(rec.fileData, f.text);
        } else {
            pass = isRevision || Contains(rec.dispName, f.text);
        }
    }
    if (isRevision) return pass ? 1 : 0;
    bool kind = true;
    switch (f.kind) {
        case dkCurrent:
            kind = !f.currentFile.empty() && EqualIdentText(f.currentFile, rec.fileName);
            break;
        case dkAll:
            break;
        case dkOpened:
            kind = Has(rec, TDocFileInfo::stOpened);
            break;
        case dkSaved:
            kind = Has(rec, TDocFileInfo::stExists) && Has(rec, TDocFileInfo::stSaved);
            break;
        case dkUnsaved:
            kind =
                Has(rec, TDocFileInfo::stNew) || !Has(rec, TDocFileInfo::stExists) || !Has(rec, TDocFileInfo::stSaved);
            break;
    }
    if (!kind) return 0;
    if (f.byContent) return pass ? 2 : 3;
    return pass ? 1 : 0;
}

std::wstring DocCellText(const TDocFileInfo& rec, bool docNode, int column,
                         const std::function<std::wstring(int64_t)>& localTime) {
    const bool shown = !docNode || Has(rec, TDocFileInfo::stExists);
    switch (column) {
        case dcName:
            return rec.dispName;
        case dcPath:
            return docNode && !IsNewFile(rec.fileName) ? DocFolderPart(rec.fileName) : std::wstring();
        case dcTime:
            return shown && rec.fileTime != 0 && localTime ? localTime(rec.fileTime) : std::wstring();
        case dcSize:
            return shown && rec.fileSize != 0xFFFFFFFFu ? std::to_wstring(rec.fileSize) : std::wstring();
        case dcPid:
            return rec.processID > 0 ? std::to_wstring(rec.processID) : std::wstring();
        default:
            return {};
    }
}

int DocNodeImage(const TDocFileInfo& rec, bool docNode) {
    if (!docNode) return 4;
    if (Has(rec, TDocFileInfo::stNew)) return 2;
    if (Has(rec, TDocFileInfo::stExists)) return Has(rec, TDocFileInfo::stSaved) ? 0 : 1;
    return 3;
}

int RevisionPosition(const TDocFileInfo& rev) {
    if (!rev.parentDoc) return -1;
    const auto& revs = rev.parentDoc->revisions;
    for (size_t i = 0; i < revs.size(); ++i)
        if (revs[i].get() == &rev) return static_cast<int>(i);
    return -1;
}

int DocStateImage(const TDocFileInfo& rec, bool docNode) {
    if (docNode) return rec.selectId < 0 ? 1 : rec.selectId == 0 ? 2 : 6;
    const int at = RevisionPosition(rec);
    return at >= 0 && rec.parentDoc->selectId == at + 1 ? 2 : 1;
}

void ToggleDocChoice(TDocFileInfo& rec, bool docNode) {
    if (docNode) {
        if (rec.selectId == -1)
            rec.selectId = !Has(rec, TDocFileInfo::stExists) && !rec.revisions.empty() ? 1 : 0;
        else
            rec.selectId = -1;
        return;
    }
    const int at = RevisionPosition(rec);
    if (at < 0) return;
    TDocFileInfo& doc = *rec.parentDoc;
    doc.selectId = doc.selectId == at + 1 && Has(doc, TDocFileInfo::stExists) ? 0 : at + 1;
}

int SelectAllChoice(const TDocFileInfo& doc, bool saving) {
    if (Has(doc, TDocFileInfo::stExists)) return 0;
    if (!doc.revisions.empty()) return 1;
    return saving ? 0 : -1;
}

bool AnyUnsavedChosen(const TDocList& list) {
    return std::any_of(list.begin(), list.end(),
                       [](const auto& d) { return d && !Has(*d, TDocFileInfo::stSaved) && d->selectId >= 0; });
}

std::wstring DocNodeHint(const TDocFileInfo& rec, bool docNode, const std::function<std::wstring(int)>& dbTypeName) {
    if (!docNode) return L"Backup document";
    std::wstring text;
    if (Has(rec, TDocFileInfo::stNew))
        text = L"New document";
    else if (Has(rec, TDocFileInfo::stExists))
        text = Has(rec, TDocFileInfo::stSaved) ? L"Existing document" : L"Existing document, unsaved";
    else
        text = L"Document has been deleted";
    const std::wstring kind = ConnValue(rec, L"dbtype");
    if (!kind.empty() && std::all_of(kind.begin(), kind.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }) &&
        kind.size() < 6 && dbTypeName) {
        const std::wstring server = ConnValue(rec, L"server"), db = ConnValue(rec, L"database");
        text = dbTypeName(std::stoi(kind)) + L": " + server + (!server.empty() && !db.empty() ? L", " : L"") + db +
               L"\r\n" + text;
    }
    return text;
}

int CompareDocNodes(const TDocFileInfo& a, const TDocFileInfo& b, bool docNodes, int column) {
    auto timeOf = [docNodes](const TDocFileInfo& r) {
        return !docNodes || Has(r, TDocFileInfo::stExists) ? r.fileTime : r.LatestRevision();
    };
    auto sizeOf = [docNodes](const TDocFileInfo& r) -> int64_t {
        return !docNodes || Has(r, TDocFileInfo::stExists) ? int64_t(r.fileSize) : 0;
    };
    switch (column) {
        case dcName:
            return docNodes ? CompareIdentText(a.dispName, b.dispName) : 0;
        case dcPath: {
            if (!docNodes) return 0;
            auto path = [](const TDocFileInfo& r) {
                return Has(r, TDocFileInfo::stExists) ? DocFolderPart(r.fileName) : std::wstring();
            };
            return CompareIdentText(path(a), path(b));
        }
        case dcTime: {
            const int64_t x = timeOf(a), y = timeOf(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case dcSize: {
            const int64_t d = sizeOf(a) - sizeOf(b);
            return d < 0 ? -1 : d > 0 ? 1 : 0;
        }
        default:
            return 0;
    }
}

const TDocFileInfo* PriorRevision(const TDocFileInfo& rev) {
    const TDocFileInfo* p = rev.parentDoc;
    if (!p) return nullptr;
    auto it = std::find_if(p->revisions.begin(), p->revisions.end(), [&](const auto& r) { return r.get() == &rev; });
    if (it == p->revisions.end()) return nullptr;
    const TDocFileInfo* chosen = nullptr;
    int n = 0;
    for (++it; it != p->revisions.end(); ++it) {
        const TDocFileInfo& r = **it;
        if (!chosen) {
            if (rev.revisionNum != 0 && r.revisionNum >= rev.revisionNum) continue;
            chosen = &r, n = r.revisionNum;
            continue;
        }
        if (r.revisionNum != n) break;
        if (r.processID == rev.processID) {
            chosen = &r;
            break;
        }
    }
    return chosen;
}

std::wstring PreviewSourceFile(const TDocFileInfo& rec, bool docNode, bool hasTarget) {
    if (!hasTarget && docNode && !rec.revisions.empty() &&
        (!Has(rec, TDocFileInfo::stExists) || (Has(rec, TDocFileInfo::stNew) && rec.fileSize == 0)))
        return rec.revisions.front()->fileName;
    return rec.fileName;
}

std::wstring PreviewCompareFile(const TDocFileInfo& rec, bool docNode, TCompareMode mode, bool hasTarget) {
    std::wstring f;
    if (mode == cmpPrior) {
        if (!docNode) {
            if (const TDocFileInfo* p = PriorRevision(rec)) f = p->fileName;
        } else if (PreviewSourceFile(rec, true, hasTarget) != rec.fileName) {
            if (rec.revisions.size() >= 2) f = rec.revisions[1]->fileName;
        } else if (!rec.revisions.empty() && Has(rec, TDocFileInfo::stSaved)) {
            f = rec.revisions.front()->fileName;
        } else if (hasTarget) {
            f = rec.fileName;
        }
    } else if (mode == cmpHead && !docNode && rec.parentDoc) {
        const TDocFileInfo& doc = *rec.parentDoc;
        if (Has(doc, TDocFileInfo::stExists))
            f = doc.fileName;
        else if (!doc.revisions.empty() && doc.revisions.front().get() != &rec)
            f = doc.revisions.front()->fileName;
    }
    return !f.empty() && DocFileExists(f) ? f : std::wstring();
}

std::vector<std::wstring> SplitDocLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(L"\r\n", at);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end < text.size() && text.compare(end, 2, L"\r\n") == 0 ? end + 2 : end + 1;
    }
    return lines;
}

std::vector<TMergedLine> MergeLines(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b) {
    auto sums = [](const std::vector<std::wstring>& v) {
        std::vector<uint64_t> s;
        s.reserve(v.size());
        for (const std::wstring& l : v) s.push_back(std::hash<std::wstring>{}(l));
        return s;
    };
    const std::vector<uint64_t> sa = sums(a), sb = sums(b);
    // Before: the compare file; after: the shown text.
    dtl::Diff<uint64_t, std::vector<uint64_t>> d(sb, sa);
    d.onHuge();
    d.compose();
    std::vector<TMergedLine> m;
    m.reserve(a.size() + b.size());
    bool lastTookA = true;
    std::vector<size_t> onlyB, onlyA; // 0-based, the run since the last common line
    auto flush = [&] {
        const size_t k = std::min(onlyA.size(), onlyB.size()), extraB = onlyB.size() - k;
        // Surplus old lines, then the modified pairs (the last old lines with the first new
        // ones), then surplus new lines: each side keeps its order.
        for (size_t i = 0; i < extraB; ++i) m.push_back({b[onlyB[i]], 1}), lastTookA = false;
        if (k > 0) {
            auto takeA = [&] {
                for (size_t i = 0; i < k; ++i) m.push_back({a[onlyA[i]], 2});
            };
            auto takeB = [&] {
                for (size_t i = extraB; i < onlyB.size(); ++i) m.push_back({b[onlyB[i]], 1});
            };
            if (lastTookA)
                takeA(), takeB();
            else
                takeB(), takeA();
        }
        for (size_t i = k; i < onlyA.size(); ++i) m.push_back({a[onlyA[i]], 2}), lastTookA = true;
        onlyA.clear();
        onlyB.clear();
    };
    for (const auto& e : d.getSes().getSequence()) {
        if (e.second.type == dtl::SES_DELETE) {
            onlyB.push_back(size_t(e.second.beforeIdx - 1));
        } else if (e.second.type == dtl::SES_ADD) {
            onlyA.push_back(size_t(e.second.afterIdx - 1));
        } else {
            flush();
            const size_t ia = size_t(e.second.afterIdx - 1), ib = size_t(e.second.beforeIdx - 1);
            if (a[ia] == b[ib]) {
                m.push_back({a[ia], 0});
            } else { // two texts of one checksum: a change all the same
                m.push_back({a[ia], 2});
                m.push_back({b[ib], 1});
            }
            lastTookA = true;
        }
    }
    flush();
    return m;
}

} // namespace qv
