// The code-reuse light bulb's and the outdated-repository reminder's decisions over plain
// values: the bulb's blink after suggestions arrive, where it sits beside the caret line, and
// whether the reminder is due today. The windows are attach/win/LightBulb.
#pragma once
#include <cstdint>

namespace qv {

// The blink of the bulb, one tick every 300 ms from the arrival of suggestions: ticks 1 to 9
// toggle the lit look, ticks 10 to 100 keep it unlit, tick 101 hides the bulb (2.7 s of
// blinking, gone about 30 s after the suggestions came).
struct TBulbBlink {
    static constexpr unsigned intervalMs = 300;
    int animState = 0;
    bool lit = false;
    enum TStep { bsNone, bsRepaint, bsHide };
    void Start() {
        animState = 0;
        lit = false;
    }
    TStep Tick();
};

// Where the bulb goes for the caret line: its right edge 2 pixels left of the line's start x,
// its top at the line's top; shown only when it lies wholly inside the client area's height.
// An editor without a margin left of its text leaves no room there: the bulb then stays at
// the client area's left edge, over the line's first characters, rather than off the window.
struct TBulbPlace {
    bool visible = false;
    int left = 0, top = 0;
};
TBulbPlace PlaceBulb(int lineX, int lineTop, int bulbW, int bulbH, int clientLeft, int clientTop, int clientBottom);

// Whether the reminder shows: the repository file exists and was last written more than 30
// days ago, and no reminder was shown within the last day ("LastCheck", whole days since
// 30 December 1899, 0 never; now in the same days, fraction included).
bool ReminderDue(bool fileExists, double fileAgeDays, double now, int32_t lastCheck);

} // namespace qv
