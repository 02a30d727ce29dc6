// Golden texts of the data tools' tests: tests/data/golden/<name> holds the text expected; a
// mismatch writes <name>.actual beside it to review.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"

namespace qv {

inline void ExpectGolden(const std::string& name, const std::wstring& text) {
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/golden/" + name;
    std::string want;
    LoadFileBytes(DecodeUtf8(path), want);
    const std::string got = EncodeUtf8(text);
    if (got != want) {
        SaveFileBytes(DecodeUtf8(path + ".actual"), got);
        ADD_FAILURE() << name << " differs: see " << path << ".actual";
    }
}

} // namespace qv
