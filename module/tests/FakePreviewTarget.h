// A preview target that records what a form lists on it, for the forms' tests without the target
// layer: install it with TFakePreviewTargets, read the last one made.
#pragma once
#include <memory>
#include <vector>

#include "module/PreviewTarget.h"

namespace qv {

class TFakePreviewTarget final : public IPreviewTarget {
public:
    std::vector<TPreviewMsg> msgs;
    int newTexts = 0;
    int at = -1; // what MessageAt answers
    void SetMessages(const std::vector<TPreviewMsg>& m) override { msgs = m; }
    int MessageCount() const override { return int(msgs.size()); }
    bool BarShown() const override { return !msgs.empty(); }
    void NewText() override { ++newTexts; }
    int MessageAt(int, int) const override { return at; }
};

// Installs the fake maker for its life; Last() is the target made last (owned by its form).
struct TFakePreviewTargets {
    static TFakePreviewTarget*& Last() {
        static TFakePreviewTarget* last = nullptr;
        return last;
    }
    static std::unique_ptr<IPreviewTarget> Make(std::uintptr_t) {
        auto t = std::make_unique<TFakePreviewTarget>();
        Last() = t.get();
        return t;
    }
    TFakePreviewTargets() {
        Last() = nullptr;
        SetPreviewTargetMaker(&Make);
    }
    ~TFakePreviewTargets() {
        SetPreviewTargetMaker(nullptr);
        Last() = nullptr;
    }
};

} // namespace qv
