// The store read into the pane's nodes, and their cells.
#include "aids/tasklist/TaskListModel.h"

#include "db/sql/dbUtils.h"
#include "foundation/Global.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"

namespace qv {

// The length test covers the fixed positions read below, and text after the 15th character is
// ignored. "20240131 093005" gives 2024, 1, 31 and 9, 30, 5.
TDateTime ParseTaskTime(const std::wstring& t) {
    if (t.size() < 15 || t[8] != L' ') return 0;
    auto num = [&](size_t from, size_t len, int& v) {
        v = 0;
        for (size_t i = from; i < from + len; ++i) {
            if (t[i] < L'0' || t[i] > L'9') return false;
            v = v * 10 + (t[i] - L'0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!num(0, 4, y) || !num(4, 2, mo) || !num(6, 2, d) || !num(9, 2, h) || !num(11, 2, mi) || !num(13, 2, s))
        return 0;
    try {
        return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
    } catch (...) {
        return 0; // a date or time that does not exist
    }
}

// The names are cut from the right, so the order of the calls matters: object, schema, database,
// then what is left gives the server. A database other than "Database" stays visible, as in
// "sales"."dbo"."v".
std::wstring TaskObjectDisplayPath(const std::wstring& stored, std::wstring& server) {
    std::wstring rest = stored;
    const std::wstring obj = CutLastName(rest), sch = CutLastName(rest), db = CutLastName(rest);
    server = CutLastName(rest);
    auto q = [](const std::wstring& p) { return L"\"" + p + L"\""; };
    std::wstring shown = EqualAsciiText(db, L"Database") ? std::wstring() : q(db);
    return shown + L"." + q(sch) + L"." + q(obj);
}

// An element without children, or with no item left after the filter, gives no node.
void FillTreeSection(const pugi::xml_node& section, const std::wstring& filter, std::vector<TtlObject>& list) {
    for (pugi::xml_node e = section.first_child(); e; e = e.next_sibling()) {
        if (!e.first_child()) continue;
        TtlObject o;
        o.oType = e.attribute("type").as_int();
        o.path = AttrText(e, "path");
        if (o.oType > 0) o.path = TaskObjectDisplayPath(o.path, o.server);
        o.time = ParseTaskTime(AttrText(e, "time"));
        bool used[10] = {};
        for (pugi::xml_node it = e.child("item"); it; it = it.next_sibling("item")) {
            TtlItem i;
            i.txt = XmlText(it.child_value());
            if (!filter.empty() && PosIdentText(filter, i.txt) == 0) continue;
            i.iType = it.attribute("type").as_int();
            i.line = it.attribute("line").as_int();
            i.pos = it.attribute("pos").as_int();
            // The default of -1 marks a bookmark without a number; the usual default of 0 would
            // turn it into bookmark 0.
            i.num = it.attribute("num").as_int(-1);
            if (it.attribute("time")) i.time = ParseTaskTime(AttrText(it, "time"));
            if (i.iType == 0 && i.num >= 0 && i.num <= 9) used[i.num] = true;
            o.items.push_back(std::move(i));
        }
        // Digits are given out in a second pass, when the stored ones are known, so that an early
        // unnumbered bookmark cannot take a digit a later one holds. Numbers -1, 1, -1 become 2,
        // 1, 3. Digit 0 is not given out, and with 1 to 9 taken the number stays -1.
        for (TtlItem& i : o.items) {
            if (i.iType != 0 || i.num != -1) continue;
            for (int n = 1; n <= 9; ++n)
                if (!used[n]) {
                    used[n] = true;
                    i.num = n;
                    break;
                }
        }
        if (!o.items.empty()) list.push_back(std::move(o));
    }
}

// A section the store does not have is a null node, which has no children and so adds nothing.
std::vector<TtlObject> LoadTaskTree(TTaskStore& store, const std::wstring& filter) {
    std::vector<TtlObject> list;
    FillTreeSection(store.Root().child("files"), filter, list);
    FillTreeSection(store.Root().child("objects"), filter, list);
    return list;
}

namespace {
// 0 stands for no time, which is also what ParseTaskTime returns for malformed text, and shows as
// an empty cell instead of a date.
std::wstring TimeText(TDateTime t) { return t == 0 ? std::wstring() : SysSeams().dateTimeText(t); }
} // namespace

std::wstring TaskNodeText(const TtlObject& o, int column) {
    if (column == 0) return o.path;
    if (column == 2) return TimeText(o.time);
    return {};
}

std::wstring TaskItemText(const TtlItem& i, int column) {
    switch (column) {
        case 0:
            return i.iType == 3 || i.iType == 4 ? std::wstring(TaskMarkers[i.iType - 1]) + L" " + i.txt : i.txt;
        case 1:
            return std::to_wstring(i.line);
        case 2:
            return TimeText(i.time);
        default:
            return {};
    }
}

// Kinds 6 to 28 map to images 13 to 35, so kind 6 lands on tiDbFirst. Other kinds fall back to the
// file image.
int TaskNodeImage(const TtlObject& o) {
    if (o.oType == 0) return tiFile;
    return o.oType >= 6 && o.oType <= 28 ? o.oType + 7 : tiFile;
}

// A bookmark's digit is its image index, 3 for bookmark 3; one that got no digit shows tiBm.
int TaskItemImage(const TtlItem& i) {
    if (i.iType != 0) return tiItem;
    return i.num >= 0 && i.num <= 9 ? tiBm0 + i.num : tiBm;
}

// The quotes go with the forbidden characters while the dots stay: ."dbo"."v" becomes .dbo.v.sql.
std::wstring TaskObjectFileName(const std::wstring& displayPath) {
    std::wstring out;
    for (wchar_t c : displayPath)
        if (c >= 32 && std::wstring_view(L"\\/:*?\"<>|").find(c) == std::wstring_view::npos) out += c;
    return out + L".sql";
}

} // namespace qv
