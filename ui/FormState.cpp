#include "ui/FormState.h"

#include <algorithm>

namespace qv {

namespace {

std::wstring ColumnKey(std::size_t i) { return L"cw_" + std::to_wstring(i); }

void SaveWidths(TIniFile& ini, const std::wstring& section, const std::vector<int>& widths) {
    for (std::size_t i = 0; i < widths.size(); ++i) ini.WriteInteger(section, ColumnKey(i), widths[i]);
}

void LoadWidths(const TIniFile& ini, const std::wstring& section, std::vector<int>& widths) {
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = ini.ReadInteger(section, ColumnKey(i), widths[i]);
}

} // namespace

void SaveFormState(TIniFile& ini, const std::wstring& className, const TFormState& state) {
    const TRect& b = state.bounds;
    ini.WriteInteger(className, L"state", state.windowState);
    ini.WriteInteger(className, L"pos_x", b.left);
    ini.WriteInteger(className, L"pos_y", b.top);
    ini.WriteInteger(className, L"width", b.right - b.left);
    ini.WriteInteger(className, L"height", b.bottom - b.top);
    for (const TTreeColumnsState& t : state.trees) {
        const std::wstring section = className + L"." + t.name;
        SaveWidths(ini, section, t.widths);
        ini.WriteInteger(section, L"c_sort", t.sortColumn);
        ini.WriteInteger(section, L"c_order", t.sortDirection);
    }
    for (const TListColumnsState& l : state.lists) {
        const std::wstring section = className + L"." + l.name;
        ini.WriteInteger(section, L"tag", l.tag);
        SaveWidths(ini, section, l.widths);
    }
}

bool LoadFormState(const TIniFile& ini, const std::wstring& className, TFormState& state) {
    if (!ini.SectionExists(className)) return false;
    TRect& b = state.bounds;
    state.windowState = ini.ReadInteger(className, L"state", 0);
    const int x = ini.ReadInteger(className, L"pos_x", b.left);
    const int y = ini.ReadInteger(className, L"pos_y", b.top);
    const int w = std::max(0, ini.ReadInteger(className, L"width", b.right - b.left));
    const int h = std::max(0, ini.ReadInteger(className, L"height", b.bottom - b.top));
    b = {x, y, x + w, y + h};
    for (TTreeColumnsState& t : state.trees) {
        const std::wstring section = className + L"." + t.name;
        LoadWidths(ini, section, t.widths);
        t.sortColumn = ini.ReadInteger(section, L"c_sort", t.sortColumn);
        t.sortDirection = ini.ReadInteger(section, L"c_order", t.sortDirection);
    }
    for (TListColumnsState& l : state.lists) {
        const std::wstring section = className + L"." + l.name;
        l.tag = ini.ReadInteger(section, L"tag", l.tag);
        LoadWidths(ini, section, l.widths);
    }
    return true;
}

TRect PlaceLoadedForm(const std::vector<TMonitorArea>& monitors, const TFormState& loaded, const TRect& current,
                      bool fixedBorder) {
    if (loaded.windowState == 2) return current;
    TRect r = loaded.bounds;
    if (fixedBorder)
        r = {r.left, r.top, r.left + (current.right - current.left), r.top + (current.bottom - current.top)};
    return PlaceSavedBounds(monitors, r);
}

void LoadMRUList(const TIniFile& ini, std::vector<std::wstring>& list, const std::wstring& section) {
    for (int i = 1;; ++i) {
        std::wstring v = ini.ReadString(section, L"Item" + std::to_wstring(i), L"");
        if (v.empty()) break;
        list.push_back(std::move(v));
    }
}

bool SaveMRUList(TIniFile& ini, const std::wstring& text, std::vector<std::wstring>& list,
                 const std::wstring& section) {
    if (text.empty() || (!list.empty() && list.front() == text)) return false;
    const auto it = std::find(list.begin(), list.end(), text);
    if (it != list.end()) {
        list.erase(it);
    } else if (list.size() > 9) {
        list.resize(9);
    }
    list.insert(list.begin(), text);
    ini.EraseSection(section);
    for (std::size_t i = 0; i < list.size(); ++i) ini.WriteString(section, L"Item" + std::to_wstring(i + 1), list[i]);
    return true;
}

} // namespace qv
