// How often the context search pane shows a refresh's progress. The refresh reports a text for
// every object it writes; showing each one (the label repainted, a turn of the message loop)
// cost more than writing the object: under Wine 290 us against 40 us without the text, so
// 100,000 objects waited half a minute for their own progress. The pane shows at most one
// report in every interval and, once the refresh has ended, the last one it held back.
#pragma once
#include <chrono>
#include <string>

namespace qv {

class TRefreshPace {
public:
    using Clock = std::chrono::steady_clock;
    explicit TRefreshPace(Clock::duration every = std::chrono::milliseconds(40)) : every_(every) {}
    // Takes one report (text or null, percent or -1 unchanged); true when the pane is to show
    // Text() and Percent() now and turn its message loop. The first report is always due.
    bool Take(const std::wstring* text, int percent, Clock::time_point now);
    // True when a report taken since the last due one is unshown: the end shows it.
    bool Held() const { return held_; }
    const std::wstring& Text() const { return text_; } // the latest text taken
    int Percent() const { return percent_; }           // the latest percent taken, -1 before one

private:
    Clock::duration every_;
    Clock::time_point last_{};
    bool started_ = false, held_ = false;
    std::wstring text_;
    int percent_ = -1;
};

} // namespace qv
