// Spelling throughput: a script whose comments hold one million words (a vocabulary of 5,000
// words of the dictionary and 500 misspellings, in a fixed pseudo-random order) checked by the
// engine, whose cache answers repeated words, in front of the word-processor stand-in. The peer
// in the same run: the stand-in asked for each of the first 100,000 words, no cache. Seven runs
// each; p50 and p99 of words per second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "aids/spelling/SpellUnit.h"
#include "foundation/TextCodec.h"
#include "tools/wordstandin/WordAuto.h"

using namespace qv;

namespace {

std::vector<std::wstring> Vocabulary(size_t n) {
    std::ifstream f(QV_HUNSPELL_DICTS "/en_US.dic");
    std::vector<std::wstring> words;
    std::string line;
    std::getline(f, line); // the count
    while (words.size() < n && std::getline(f, line)) {
        const std::wstring w = DecodeUtf8(line.substr(0, line.find('/')));
        if (w.size() > 2 && w.find_first_of(L"'.0123456789") == std::wstring::npos) words.push_back(w);
    }
    return words;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main() {
    AutoObjectFactory() = [](const std::wstring&) { return MakeWordApplication(L"" QV_HUNSPELL_DICTS); };
    std::vector<std::wstring> vocab = Vocabulary(5000);
    for (int i = 0; i < 500; ++i) vocab.push_back(vocab[size_t(i * 7)] + L"qz"); // misspellings
    std::wstring script;
    unsigned seed = 12345;
    const int kWords = 1000000, kPerLine = 10;
    for (int i = 0; i < kWords; ++i) {
        if (i % kPerLine == 0) script += i % 20 == 0 ? L"select a, b from t where x = 1; -- " : L"\n-- ";
        seed = seed * 1103515245u + 12345u;
        script += vocab[(seed >> 8) % vocab.size()];
        script += L' ';
    }
    const auto words = SpellWords(script, {}, 0);
    std::printf("script: %zu characters, %zu words of comments\n", script.size(), words.size());

    TWordApp app;
    if (!app.Activate(true, std::wstring{wchar_t(1033), L' '})) return 1;
    std::vector<double> cached, direct;
    int bad = 0;
    for (int run = 0; run < 7; ++run) {
        TWordApp fresh; // each run starts with an empty cache
        fresh.Activate(true, std::wstring{wchar_t(1033), L' '});
        std::vector<TSpellWord> out;
        const auto t0 = std::chrono::steady_clock::now();
        bad = fresh.CheckText(script, {}, 0, out);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cached.push_back(double(words.size()) / s);
        std::printf("run %d: cache in front  %10.0f words/s  (%d misspelt, %zu asked, %zu from the cache)\n", run,
                    cached.back(), bad, fresh.cacheMisses, fresh.cacheHits);

        const PAutoObject wrd = MakeWordApplication(L"" QV_HUNSPELL_DICTS);
        const TAutoValue none = TAutoValue::Missing();
        const size_t n = std::min<size_t>(100000, words.size());
        const auto t1 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < n; ++i)
            wrd->Call(L"CheckSpelling", {words[i].text, none, none, L"English (United States)"});
        const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        direct.push_back(double(n) / d);
        std::printf("run %d: stand-in only   %10.0f words/s\n", run, direct.back());
    }
    std::printf("cache in front: p50 %.0f  p99 %.0f words/s (goal >= 1000000)\n", Percentile(cached, 0.5),
                Percentile(cached, 0.99));
    std::printf("stand-in only:  p50 %.0f  p99 %.0f words/s; ratio %.1f\n", Percentile(direct, 0.5),
                Percentile(direct, 0.99), Percentile(cached, 0.5) / Percentile(direct, 0.5));
    return 0;
}
