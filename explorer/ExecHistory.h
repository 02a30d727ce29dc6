// A target's execution history and what its "History" pane shows of it: the executed texts,
// oldest first, each with when it started, how it ended and how long it took; the cards of the
// pane (newest first, filtered by a text), their texts and colours, and the hint of a card.
// Portable; explorer/win/ExecHistPan paints it, the target manager fills it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

enum : int32_t {
    ehNotExecuted = 0, // no result reported yet
    ehSuccessful = 1,
    ehWithErrors = 2,
    ehCanceled = 3,
    ehExternal = 4 // executed by the host itself: no result known
};

struct TExecHistItem {
    std::wstring text;
    double time = 0; // local time when started (days, the clock's scale)
    int32_t status = ehNotExecuted;
    uint32_t duration = 0; // milliseconds; meaningful for statuses 1 to 3
    uint32_t id = 0;       // unique within its history, for a pane that points at it
};

class TExecHistory {
public:
    std::vector<TExecHistItem> items;
    uint32_t lastId = 0;
    // Appends; the oldest are dropped while more than maxCount (8 when maxCount <= 0) remain.
    void Add(const std::wstring& text, double time, bool extern_, int maxCount);
    // Only the newest item, and only while its status is 0: a second result of one entry
    // never overwrites the first.
    bool SetStatus(int32_t status, uint32_t duration);
    // Removes the item at index (false when there is none).
    bool Remove(size_t index);
    // The index of the item with this id; -1 when it is gone.
    int IndexOf(uint32_t id) const;
    // The indices of the items whose text holds filter (any case; all when it is empty), newest first.
    std::vector<size_t> Filtered(const std::wstring& filter) const;
};

// One card's texts: the value after "Executed:", the status and its colour (0x00BBGGRR), the
// value after "Code Size:" and up to three preview lines.
struct TExecHistCard {
    std::wstring executed, status, codeSize;
    uint32_t statusColor = 0;
    std::vector<std::wstring> preview;
};
TExecHistCard ExecHistCardOf(const TExecHistItem& item);
// The time of day of a clock value, "hh:mm:ss"; empty when it cannot be one.
std::wstring ExecHistTimeText(double days);
// The text of a card's hint: tabs as blanks, cut after the 51st line break with "...".
std::wstring ExecHistHintText(const std::wstring& text);

// The card geometry of the pane: 108 pixels high, 7 in from the left, the list 25 below the
// top; the width leaves room for the scroll bar when the cards are taller than the room.
constexpr int kExecHistCardH = 108, kExecHistTop = 25;
int ExecHistCardWidth(int clientW, int clientH, size_t count);

} // namespace qv
