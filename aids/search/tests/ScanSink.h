// A sink that records what a worker reports, for the tests.
#pragma once
#include "aids/search/SearchScan.h"

#include <mutex>

namespace qv {

// The mutex covers the adding done by workers. Reading the vectors takes no lock, so a test should
// read them once the worker has ended.
struct TRecSink : IScanSink {
    std::mutex m;
    std::vector<std::pair<TScanObject*, int>> progress;
    std::vector<std::wstring> errors;
    void ScanProgress(TScanObject* obj, int count) override {
        std::lock_guard<std::mutex> l(m);
        // The end report is recorded too, as a pair with a null object.
        progress.emplace_back(obj, count);
    }
    std::vector<std::wstring> log;
    void ScanMessage(TScanObject*, const std::wstring& text, int) override {
        std::lock_guard<std::mutex> l(m);
        // Messages with an empty text only carry row counts and are not kept.
        if (!text.empty()) log.push_back(text);
    }
    void ScanError(const std::wstring& text) override {
        std::lock_guard<std::mutex> l(m);
        errors.push_back(text);
    }
};

} // namespace qv
