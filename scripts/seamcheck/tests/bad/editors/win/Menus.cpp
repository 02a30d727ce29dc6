// Samples of command numbers written as offsets: each marked line must be found.
constexpr int kFirstEngineCmd = int(cmdBase), kLastEngineCmd = int(cmdLast);
constexpr unsigned Eng(int tag) { return unsigned(kFirstEngineCmd + tag); }

struct TItem {
    unsigned id;
    const wchar_t* caption;
};
const TItem kItems[] = {
    {Eng(28), L"Execute"},   // expect: command-offset
    {Eng(6), L"Connect"},    // expect: command-offset
    {cmdBase + 3, L"Check"}, // expect: command-offset
};
void Add(Menu& m) { m.Append(kFirstEngineCmd + 172, L"Recent Documents"); } // expect: command-offset
