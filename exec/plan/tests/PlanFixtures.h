// Plan answers kept as files: plan rows as tab-separated text (a header line of column names,
// "\N" for NULL) loaded into a store, plan texts as they are.
#pragma once
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exec/results/tests/TableFixture.h"
#include "foundation/TextCodec.h"

namespace qv {

inline std::wstring FixtureText(const std::string& name) {
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream ss;
    ss << in.rdbuf();
    return DecodeUtf8(ss.str());
}

inline std::vector<std::wstring> SplitTabs(const std::wstring& line) {
    std::vector<std::wstring> cells;
    size_t b = 0;
    for (;;) {
        const size_t e = line.find(L'\t', b);
        cells.push_back(line.substr(b, e == std::wstring::npos ? std::wstring::npos : e - b));
        if (e == std::wstring::npos) return cells;
        b = e + 1;
    }
}

// Lines starting with "#" are comments of the fixture; a backslash and "t" in a cell stand for a tab.
inline std::unique_ptr<TTableData> FixtureTable(const std::string& name) {
    std::wistringstream in(FixtureText(name));
    std::vector<std::wstring> names;
    std::vector<std::vector<TCellText>> rows;
    for (std::wstring line; std::getline(in, line);) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (line.empty() || line[0] == L'#') continue;
        if (names.empty()) {
            names = SplitTabs(line);
            continue;
        }
        std::vector<TCellText> row;
        for (std::wstring c : SplitTabs(line)) {
            for (size_t at; (at = c.find(L"\\t")) != std::wstring::npos;) c.replace(at, 2, L"\t");
            row.push_back(c == L"\\N" ? TCellText() : TCellText(c));
        }
        EXPECT_EQ(row.size(), names.size()) << name << ": " << EncodeUtf8(line);
        row.resize(names.size());
        rows.push_back(std::move(row));
    }
    return MakeTextTable(names, rows);
}

} // namespace qv
