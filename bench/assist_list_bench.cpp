// The completion list on a warm cache of 100,000 objects in one schema: the groups built for a
// FROM request (MapInit), the list filtered as two letters are typed by each matching method,
// and the popup's first paint (rows bound and drawn) on a canvas that only measures text.
// Prints p50 and p99 per step, and the sum of the default path (method 0), which is what the
// list adds to the key-to-list time after the analysis and the cache look-up.
#include "assist/cache/AssistCache.h"
#include "assist/list/AssistPan.h"
#include "foundation/prefs/AssistPref.h"
#include "NullPanSite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;
double Us(Clock::time_point a) { return std::chrono::duration<double, std::micro>(Clock::now() - a).count(); }

struct Stat {
    double p50, p99;
};
Stat Report(const char* what, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[static_cast<size_t>(q * double(us.size() - 1))]; };
    std::printf("  %-44s p50 %9.1f us   p99 %9.1f us   (%zu samples)\n", what, at(0.5), at(0.99), us.size());
    return {at(0.5), at(0.99)};
}

} // namespace

} // namespace qv

using namespace qv;

int main() {
    constexpr int kObjects = 100000, kRounds = 60;
    TAssistCache cache;
    cache.Init();
    // Names as a catalogue has them: a few prefixes, words and numbers, several kinds.
    std::mt19937 rnd(7);
    const wchar_t* words[] = {L"order", L"customer", L"invoice", L"item", L"stock", L"ledger", L"account", L"tax"};
    const char* codes[] = {"TA", "TA", "TA", "V ", "FN", "SQ"};
    // The catalogue queries return their rows by name, so rows lie in the objects' order.
    std::vector<std::wstring> names;
    for (int i = 0; i < kObjects; ++i)
        names.push_back(std::wstring(words[rnd() % 8]) + L"_" + words[rnd() % 8] + L"_" + std::to_wstring(i));
    std::sort(names.begin(), names.end());
    int r = cache.AllocRaw(kObjects, false);
    for (int i = 0; i < kObjects; ++i) {
        cache.raw[size_t(r)][size_t(i)].SetName(names[size_t(i)]);
        cache.raw[size_t(r)][size_t(i)].SetTyp(codes[rnd() % 6]);
    }
    int arr = cache.FillObj(r);
    cache.OrderObj(arr);
    TCacheObject schema{};
    schema.subId = uint16_t(arr);
    TAssistPref pref(nullptr);
    pref.dbType = dbPostgre;
    pref.historyCtx = 0;
    std::printf("completion list, %d objects in one schema, FROM context\n", kObjects);

    const wchar_t* const keys[] = {L"cu", L"in", L"st", L"or", L"ta", L"le"};
    double sumP50 = 0, sumP99 = 0;
    for (int method : {0, 1, 2, 3, 4}) {
        std::vector<double> init, filter, paint;
        for (int k = 0; k < kRounds; ++k) {
            TNullSite site;
            TAssistPan pan(apcList, &site, 0);
            pan.model.cache = &cache;
            pan.model.aPref = &pref;
            pref.flt_Style = method;
            pan.model.aData.pobj[2] = &schema;
            pan.model.aData.qType = qtObjects;
            pan.model.aData.ctxType = ctxFrom;
            pan.model.aData.dbType = dbPostgre;
            if (k == 0) cache.map[size_t(arr)].clear(); // the run map is made once per array: the first round is cold
            auto t0 = Clock::now();
            pan.model.MapInit();
            init.push_back(Us(t0));
            t0 = Clock::now();
            pan.model.SetFilter(keys[k % 6]);
            filter.push_back(Us(t0));
            t0 = Clock::now();
            pan.Move(0, 18);
            pan.Show(true);
            pan.PaintMessage();
            paint.push_back(Us(t0));
        }
        std::printf(" method %d:\n", method);
        Stat a = Report("build the groups (MapInit)", init);
        Stat b = Report("filter by two letters", filter);
        Stat c = Report("first paint of the popup", paint);
        if (method == 0) {
            sumP50 = a.p50 + b.p50 + c.p50;
            sumP99 = a.p99 + b.p99 + c.p99;
        }
    }
    std::printf(" list share of key-to-list, method 0: p50 %.1f us, p99 %.1f us (frame budget 16000 us)\n", sumP50,
                sumP99);
    return 0;
}
