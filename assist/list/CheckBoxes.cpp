// Writing and removing the text of checked list rows.
#include "assist/list/CheckBoxes.h"

#include <algorithm>

#include "assist/list/AssistList.h"
#include "assist/list/SelText.h"
#include "edit/EditCtrl.h"
#include "edit/EditHighlight.h"

namespace qv {

namespace {
constexpr int kWrapColumn = 80;
int Width(const std::wstring& s) {
    int w = 0;
    for (wchar_t c : s) w = c == L'\t' ? (w / 4 + 1) * 4 : w + 1;
    return w;
}
} // namespace

int TAPCheckBoxes::Caret() const {
    TEditPos p;
    ec->GetCurSel(&p);
    return std::max(p.sPos, p.ePos);
}

void TAPCheckBoxes::SetCaret(int offset) {
    int ln = ec->GetLineNum(offset);
    TEditPos p{offset, ln, offset, ln};
    ec->SetCurSel(&p);
}

// Every stored range at or after `at` moves with the inserted text.
void TAPCheckBoxes::Insert(int at, const std::wstring& s, bool caretAfter) {
    if (s.empty()) return;
    const int caret = Caret();
    SetCaret(at);
    ec->PutText(s.c_str());
    const int n = int(s.size());
    ShiftTokens(at, n);
    SetCaret(caretAfter ? at + n : (caret > at ? caret + n : caret));
}

void TAPCheckBoxes::Erase(int at, int count) {
    if (count <= 0) return;
    const int caret = Caret();
    int l1 = ec->GetLineNum(at), l2 = ec->GetLineNum(at + count);
    TEditPos p{at, l1, at + count, l2};
    ec->DelCurSel(&p);
    ShiftTokens(at, -count);
    SetCaret(caret >= at + count ? caret - count : std::min(caret, at));
}

void TAPCheckBoxes::ShiftToken(int& offset, int at, int delta) {
    if (delta >= 0) {
        if (offset >= at) offset += delta;
    } else if (offset >= at - delta) {
        offset += delta;
    } else if (offset > at) {
        offset = at;
    }
}

void TAPCheckBoxes::ShiftTokens(int at, int delta, int offsLow, int offsHi) {
    if (delta == 0) return;
    for (int i = std::max(0, offsLow); i < int(boxes.size()) - offsHi; ++i)
        ShiftToken(boxes[size_t(i)]->start, at, delta);
    if (lastFrom >= 0) ShiftToken(lastFrom, at, delta);
}

void TAPCheckBoxes::ShiftFroms(int curPos) {
    // The host editor writes where the caret was: typed text went in at lastPos, Backspace took
    // the characters before it. The length tells how much; a caret moved without an edit moves
    // nothing.
    const int len = int(ec->GetText().size());
    if (ctx != ctxUpdate && lastPos >= 0 && lastLen >= 0 && len != lastLen && !boxes.empty()) {
        const int delta = len - lastLen;
        ShiftTokens(delta > 0 ? lastPos : std::max(0, lastPos + delta), delta);
    }
    lastPos = curPos;
    lastLen = len;
}

void TAPCheckBoxes::Sync() {
    if (ec) ShiftFroms(Caret());
}

void TAPCheckBoxes::Mark() {
    lastPos = Caret();
    lastLen = int(ec->GetText().size());
}

bool TAPCheckBoxes::HiLiToken(PCacheObject pobj, bool val) {
    if (!ec) return false;
    HiLiClear(false, false);
    const int id = FindBox(pobj);
    if (id < 0) return false;
    if (!val || snipCheck) return true;
    Sync();
    const TAPCheckBox& b = *boxes[size_t(id)];
    const TEditPos pos{b.start, ec->GetLineNum(b.start), b.start + b.len, ec->GetLineNum(b.start + b.len)};
    const TRect r = ec->GetSelRect(&pos);
    HiLiRange(*ec, hiliColor, pos);
    hiliShown_ = true;
    hiliRect_ = r;
    return true;
}

void TAPCheckBoxes::HiLiClear(bool isAll, bool isForce) {
    if (!ec || (!hiliShown_ && !isForce)) return;
    if (isAll || ec->UseAdornments() || !hiliShown_) {
        ec->Invalidate();
    } else {
        // Inverting with the same colour again gives the editor's own pixels back.
        EditHighlight(*ec, &hiliRect_, HiliBitmap(0, uint32_t(hiliColor) ^ 0xFFFFFFu));
    }
    hiliShown_ = false;
}

int TAPCheckBoxes::ColumnAt(int offset) const {
    const std::wstring t = ec->GetText();
    size_t ls = t.find_last_of(L"\r\n", offset > 0 ? size_t(offset - 1) : 0);
    ls = (ls == std::wstring::npos || offset == 0) ? 0 : ls + 1;
    return Width(t.substr(ls, size_t(offset) - ls));
}

int TAPCheckBoxes::LineEnd(int offset) const {
    const std::wstring t = ec->GetText();
    size_t e = t.find_first_of(L"\r\n", size_t(offset));
    return e == std::wstring::npos ? int(t.size()) : int(e);
}

int TAPCheckBoxes::ItemCount() const {
    return int(
        std::count_if(boxes.begin(), boxes.end(), [](auto& b) { return b->obj && !b->isHead && b->sepBefore == 0; }));
}

int TAPCheckBoxes::FindBox(PCacheObject pobj) const {
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->obj == pobj && !boxes[i]->isHead && boxes[i]->sepBefore == 0) return int(i);
    return -1;
}

void TAPCheckBoxes::Clear() {
    HiLiClear(false, false);
    boxes.clear();
    lastPos = lastLen = -1;
    checkLine.clear();
    lastFrom = -1;
    isEolDone = false;
}

std::wstring TAPCheckBoxes::ItemText(PCacheObject pobj, TAPMap* map) const {
    const TObjType t = pobj->OType();
    std::wstring s = t == otVar ? pobj->raw->Name() : text->PanQuoteName(pobj->raw->Name(), 1);
    if (map->qType != qtArgs) {
        if (ctx == ctxUpdate) s += ctx0 == ctxComma || ctx0 == ctxSet ? L" = ?" : L" = ";
        if (ctx == ctxDeclare) {
            if (text->dbType == dbSqlServer) s = L"@" + s;
            s += L" " + Str16(pobj->raw->col_type, 60);
        }
    }
    if (!map->ctxPrefix.empty() && map->ctxPrefix[0] != L'@') s = map->ctxPrefix + L"." + s;
    if (map->isCommaEnd) s += L",";
    return s;
}

TAPCheckBox* TAPCheckBoxes::AddBox(PCacheObject pobj, TAPMap* map, const TCheckRequest& req) {
    if (!ec || !text || !pobj || !map || FindBox(pobj) >= 0) return nullptr;
    Sync();
    const struct Done {
        TAPCheckBoxes* b;
        ~Done() { b->Mark(); }
    } done{this};
    if (snipCheck) {
        auto b = std::make_unique<TAPCheckBox>();
        b->obj = pobj;
        b->map = map;
        boxes.push_back(std::move(b));
        return boxes.back().get();
    }
    const bool isArgs = map->qType == qtArgs;
    if (req.fromEnd >= 0 && lastFrom < 0 && ItemCount() == 0) lastFrom = req.fromEnd;
    std::wstring tableText = req.tableText;
    std::wstring alias;
    if (map->isFrom && !map->fromBox && ctx != ctxUpdate && !isArgs) {
        text->SetAliasStr(tableText, alias, true, req.schema);
        if (map->isAlias1) map->ctxPrefix = alias.empty() ? req.tableText : alias;
    }
    std::wstring item = ItemText(pobj, map);
    // The typed filter is replaced by the item.
    int at = Caret();
    if (req.typed > 0) {
        Erase(at - req.typed, req.typed);
        at -= req.typed;
    }
    const bool first = ItemCount() == 0;
    std::wstring lead;
    if (first) {
        const std::wstring t = ec->GetText();
        if (at > 0 && t[size_t(at - 1)] > L' ' && t[size_t(at - 1)] != L'(') lead = L" ";
        int col = ColumnAt(at) + int(lead.size());
        if (ctx == ctxUpdate && !map->fromBox) col = std::max(0, col - 3);
        checkLine = (map->isCommaEnd ? L"" : L",") + std::wstring(L"\r\n") + std::wstring(size_t(col), L' ');
    } else if (ctx != ctxUpdate && ColumnAt(at) + 2 + Width(item) > kWrapColumn) {
        lead = checkLine;
    } else {
        lead = map->isCommaEnd ? L" " : L", ";
        if (isArgs && !map->fromBox) lead.clear();
    }
    auto box = std::make_unique<TAPCheckBox>();
    box->obj = pobj;
    box->map = map;
    TAPCheckBox* b = box.get();
    // Items come before the FROM entries in the list.
    auto firstFrom = std::find_if(boxes.begin(), boxes.end(), [](auto& x) { return x->sepBefore != 0; });
    boxes.insert(firstFrom, std::move(box));
    if (map->isFrom && !map->fromBox && (ctx == ctxUpdate || isArgs)) {
        // The head goes first, at the caret: "t\r\nSET\r\n    " or "name(" with ")" after the items.
        auto head = std::make_unique<TAPCheckBox>();
        head->isHead = true;
        head->map = map;
        head->fromCnt = 0;
        std::wstring h;
        if (ctx == ctxUpdate) {
            std::wstring ind = checkLine.substr(3); // the indentation after ",\r\n"
            std::wstring shortInd = ind.size() >= 4 ? ind.substr(0, ind.size() - 4) : std::wstring();
            h = lead + tableText + L"\r\n" + shortInd + text->KwCase(L"SET") + L"\r\n" + ind;
            checkLine = L",\r\n" + ind;
        } else {
            h = lead + req.routine + L"(";
        }
        lead.clear();
        TAPCheckBox* hp = head.get();
        boxes.insert(boxes.begin(), std::move(head));
        Insert(at, h, true);
        hp->start = at;
        hp->len = int(h.size());
        at += int(h.size());
        map->fromBox = hp;
        if (isArgs) Insert(at, L")", false); // the items go before it
    }
    Insert(at, lead + item, true); // ranges are set after: Insert moves those at `at`
    b->start = at + int(lead.size());
    b->len = int(item.size());
    if (first) b->lead = int(lead.size());
    if (auto* h = static_cast<TAPCheckBox*>(map->fromBox)) h->fromCnt += h->isHead ? 1 : 0;
    if (map->isFrom && !isArgs && ctx != ctxUpdate) {
        TAPCheckBox* from = static_cast<TAPCheckBox*>(map->fromBox);
        if (!from) {
            from = AddFrom(map, TCheckRequest{tableText, req.schema, req.routine, 0, req.fromEnd}, b->start + b->len);
            from->alias = alias;
        }
        ++from->fromCnt;
        AddFromEol(from);
    }
    return b;
}

TAPCheckBox* TAPCheckBoxes::AddFrom(TAPMap* map, const TCheckRequest& req, int itemsEnd) {
    auto box = std::make_unique<TAPCheckBox>();
    TAPCheckBox* f = box.get();
    f->map = map;
    f->obj = nullptr;
    TAPCheckBox* prevEntry = nullptr;
    for (auto& b : boxes)
        if (b->sepBefore) prevEntry = b.get();
    std::wstring sep;
    int at;
    if (prevEntry) {
        at = prevEntry->start + prevEntry->len;
        sep = L", ";
    } else if (lastFrom >= 0) {
        at = lastFrom;
        sep = L", ";
    } else {
        at = itemsEnd;
        sep = text->KwCase(L" FROM ");
    }
    boxes.push_back(std::move(box));
    Insert(at, sep + req.tableText, false);
    f->sepBefore = int(sep.size());
    f->start = at + int(sep.size());
    f->len = int(req.tableText.size());
    map->fromBox = f;
    return f;
}

// Once per list: when the line holding the new FROM clause reaches column 80, the clause moves
// to a line of its own under the statement's indentation.
void TAPCheckBoxes::AddFromEol(TAPCheckBox* from) {
    if (isEolDone || ctx == ctxUpdate || ctx == ctxDeclare || !from || from->sepBefore < 6) return;
    const int sepAt = from->start - from->sepBefore;
    if (ColumnAt(LineEnd(sepAt)) < kWrapColumn) return;
    std::wstring ind = checkLine.size() > 3 ? checkLine.substr(3) : std::wstring();
    ind = ind.size() >= 6 ? ind.substr(0, ind.size() - 6) : std::wstring();
    const std::wstring nl = L"\r\n" + ind;
    Erase(sepAt, 1); // the blank before FROM
    Insert(sepAt, nl, false);
    from->sepBefore += int(nl.size()) - 1;
    isEolDone = true;
}

void TAPCheckBoxes::DelFrom(TAPMap* map) {
    auto* f = static_cast<TAPCheckBox*>(map->fromBox);
    if (!f || --f->fromCnt > 0) return;
    int at, len;
    if (f->isHead) {
        // The routine head and its closing bracket, or the UPDATE head.
        at = f->start;
        len = f->len;
        if (map->qType == qtArgs) Erase(at + len, 1);
    } else {
        at = f->start - f->sepBefore;
        len = f->sepBefore + f->len;
    }
    Erase(at, len);
    map->fromBox = nullptr;
    boxes.erase(std::find_if(boxes.begin(), boxes.end(), [&](auto& b) { return b.get() == f; }));
}

bool TAPCheckBoxes::DelBox(PCacheObject pobj) {
    const int id = FindBox(pobj);
    if (id < 0) return false;
    if (snipCheck) {
        boxes.erase(boxes.begin() + id);
        return true;
    }
    Sync();
    const struct Done {
        TAPCheckBoxes* b;
        ~Done() { b->Mark(); }
    } done{this};
    TAPCheckBox* b = boxes[size_t(id)].get();
    TAPMap* map = b->map;
    // The item's text and one separator: the one after it, or for the last item the one before;
    // the only item takes the blank written before it. Found after the FROM entry went, since
    // that moves the ranges.
    auto range = [&](int& from, int& to) {
        std::vector<TAPCheckBox*> items;
        for (auto& x : boxes)
            if (x->obj && !x->isHead && x->sepBefore == 0) items.push_back(x.get());
        std::sort(items.begin(), items.end(), [](auto* l, auto* r) { return l->start < r->start; });
        auto it = std::find(items.begin(), items.end(), b);
        from = b->start;
        to = b->start + b->len;
        if (it + 1 != items.end())
            to = (*(it + 1))->start;
        else if (it != items.begin())
            from = (*(it - 1))->start + (*(it - 1))->len;
        else
            from -= b->lead;
    };
    const bool textFirst = ctx == ctxUpdate || map->qType == qtArgs;
    auto release = [&] {
        if (map->fromBox) DelFrom(map);
    };
    if (!textFirst) release();
    int from, to;
    range(from, to);
    Erase(from, to - from);
    boxes.erase(std::find_if(boxes.begin(), boxes.end(), [&](auto& x) { return x.get() == b; }));
    if (textFirst) release();
    return true;
}

void TAPCheckBoxes::CheckAll(TAPMap* map, bool val, const TCheckRequest& req) {
    if (!map) return;
    if (val) {
        for (int i = 0; i < map->len; ++i) {
            PCacheObject o = map->GetRowData(i);
            if (!o || (map->qType == qtArgs && (o->raw->arg_inout == 'C' || o->raw->arg_inout == 'R'))) continue;
            if (FindBox(o) < 0) AddBox(o, map, TCheckRequest{req.tableText, req.schema, req.routine, 0, req.fromEnd});
        }
    } else {
        for (int i = map->len - 1; i >= 0; --i)
            if (PCacheObject o = map->GetRowData(i)) DelBox(o);
    }
}

} // namespace qv
