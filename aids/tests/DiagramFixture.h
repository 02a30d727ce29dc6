// What the diagram tests share: the shipped rule sources and a pane without a window whose
// canvases record (text 6 pixels a character, 14 high).
#pragma once
#include "aids/SqlRefDiagram.h"
#include "ui/tests/FakeSite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace qv {

inline const std::filesystem::path& RuleSourceDir() {
    static const std::filesystem::path dir =
        (std::filesystem::path(QV_TEST_DATA_DIR) / ".." / ".." / ".." / "data" / "sqlref").lexically_normal();
    return dir;
}

struct DiagramPane : ::testing::Test {
    TFakeSite site;
    std::unique_ptr<TPan> pan;
    void SetUp() override {
        site.bounds = {0, 0, 800, 600};
        pan = std::make_unique<TPan>(14, &site, 0);
        pan->charSize.y = 14;
    }
};

} // namespace qv
