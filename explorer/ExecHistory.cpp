/*
 * Stores the executed texts of a target and turns them into the strings and sizes its pane shows.
 * Items are kept oldest first: Add appends and trims at the front, SetStatus touches the last one,
 * and Filtered reverses the order for display. Indices shift when items are dropped or removed, so
 * anything that outlives such a change should hold an id and look it up with IndexOf.
 */
#include "explorer/ExecHistory.h"

#include <cmath>

#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"

namespace qv {

void TExecHistory::Add(const std::wstring& text, double time, bool extern_, int maxCount) {
    TExecHistItem it;
    it.text = text;
    it.time = time;
    it.status = extern_ ? ehExternal : ehNotExecuted;
    // Ids start at 1 and go on counting after a removal, so the id of a dropped item is not handed
    // to a later one.
    it.id = ++lastId;
    items.push_back(std::move(it));
    const size_t limit = static_cast<size_t>(maxCount > 0 ? maxCount : 8);
    if (items.size() > limit) items.erase(items.begin(), items.begin() + static_cast<long>(items.size() - limit));
}

bool TExecHistory::SetStatus(int32_t status, uint32_t duration) {
    // An external execution has a status other than 0 from the start, so a result reported after
    // it is refused too.
    if (items.empty() || items.back().status != ehNotExecuted) return false;
    items.back().status = status;
    items.back().duration = duration;
    return true;
}

bool TExecHistory::Remove(size_t index) {
    if (index >= items.size()) return false;
    items.erase(items.begin() + static_cast<long>(index));
    return true;
}

int TExecHistory::IndexOf(uint32_t id) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id) return int(i);
    return -1;
}

std::vector<size_t> TExecHistory::Filtered(const std::wstring& filter) const {
    std::vector<size_t> out;
    // The test comes before the decrement, which lets an unsigned index run down to 0 without
    // wrapping.
    for (size_t i = items.size(); i-- > 0;)
        if (filter.empty() || PosText(items[i].text, filter) > 0) out.push_back(i);
    return out;
}

std::wstring ExecHistTimeText(double days) {
    if (!std::isfinite(days) || days < 0) return {};
    // Only the fraction of the day counts: 0.5 gives 43200000 ms, "12:00:00". Rounding in the last
    // half millisecond can reach a full day, which the remainder turns into "00:00:00".
    const long long ms = std::llround((days - std::floor(days)) * 86400000.0) % 86400000;
    auto two = [](long long v) { return std::wstring(v < 10 ? L"0" : L"") + std::to_wstring(v); };
    return two(ms / 3600000) + L":" + two(ms / 60000 % 60) + L":" + two(ms / 1000 % 60);
}

TExecHistCard ExecHistCardOf(const TExecHistItem& item) {
    TExecHistCard c;
    c.executed = ExecHistTimeText(item.time);
    // The range test relies on the three finished statuses having consecutive values.
    if (item.status >= ehSuccessful && item.status <= ehCanceled)
        c.executed += L" (" + MsToDurStr(double(item.duration)) + L")";
    switch (item.status) {
        case ehSuccessful:
            c.status = L"successful";
            c.statusColor = 0x008000;
            break;
        case ehWithErrors:
            c.status = L"with errors";
            c.statusColor = 0x0000FF;
            break;
        case ehCanceled:
            c.status = L"canceled";
            c.statusColor = 0x000080;
            break;
        case ehExternal:
            c.status = L"N/A; external execution";
            break;
        default:
            c.status = L"not executed";
            break;
    }
    c.codeSize = std::to_wstring(item.text.size()) + L" (" + CountNoun(LineCount(item.text.c_str()), L"line") + L")";
    size_t b = 0;
    // A "\r\n" pair yields an empty piece between its two characters; like lines of blanks and
    // tabs, it is dropped and does not use up one of the three preview lines.
    while (b < item.text.size() && c.preview.size() < 3) {
        size_t e = item.text.find_first_of(L"\r\n", b);
        if (e == std::wstring::npos) e = item.text.size();
        size_t s = b;
        while (s < e && (item.text[s] == L' ' || item.text[s] == L'\t')) ++s;
        if (s < e) c.preview.push_back(item.text.substr(s, e - s));
        b = e + 1;
    }
    return c;
}

std::wstring ExecHistHintText(const std::wstring& text) {
    std::wstring s = text;
    for (wchar_t& ch : s)
        if (ch == L'\t') ch = L' ';
    int breaks = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == L'\n' && ++breaks == 51) return s.substr(0, i + 1) + L"...";
    return s;
}

int ExecHistCardWidth(int clientW, int clientH, size_t count) {
    int w = clientW - 14;
    // Three cards need 324 pixels; with clientH 300 only 275 are left below the top, so the cards
    // become 9 pixels narrower.
    if (static_cast<long long>(count) * kExecHistCardH > clientH - kExecHistTop) w -= 9;
    return w;
}

} // namespace qv
