#include <gtest/gtest.h>

#include "explorer/ObjectInfo.h"

namespace qv {

namespace {

// The rows as one text: "|" between rows, "," between cells, each cell as code:text.
std::wstring Show(const std::vector<TInfoRow>& rows) {
    std::wstring s;
    for (const TInfoRow& r : rows) {
        if (!s.empty()) s += L"|";
        for (size_t i = 0; i < r.cells.size(); ++i) {
            const TInfoCell& c = r.cells[i];
            if (i) s += L",";
            switch (c.code) {
                case oiHeader:
                    s += (c.line ? L"-H:" : L"H:") + c.text;
                    break;
                case oiColKey:
                    s += L"K:" + std::wstring(c.keyLetter ? 1 : 0, wchar_t(c.keyLetter));
                    break;
                case oiColName:
                    s += L"N:" + c.text;
                    break;
                case oiColType:
                    s += L"T:" + c.text;
                    break;
                case oiColNull:
                    s += L"U:" + c.text;
                    break;
                case oiColComment:
                    s += L"C:" + c.text;
                    break;
                default:
                    s += std::to_wstring(c.code) + L":" + c.text;
                    break;
            }
        }
    }
    return s;
}

const std::vector<TInfoColumn> kCols = {
    {L"id", L"int", 'N', 'P', 0}, {L"name", L"text", 'Y', 0, 'I'}, {L"salary", L"numeric", 'Y', 0, 0}};

} // namespace

TEST(ObjectInfo, TextBecomesHeadersFieldRowsAndLines) {
    struct Case {
        const wchar_t* text;
        const wchar_t* rows;
    };
    const Case cases[] = {
        {L"*Table*\r\nOwner\tann\r\nRows\t25\r\n", L"H:Table|1:Owner,2:ann|1:Rows,2:25"},
        {L"plain line\n\n\nnext", L"0:plain line|0:next"}, // empty lines add nothing
        {L"*A*\r\nx\ty\tz\r\n*B*\r\n", L"H:A|1:x,2:y,3:z|-H:B"},
        {L"a*b\tc*", L"1:a*b,2:c*"},                   // a star inside a field is text
        {L"*unclosed\r\nk\tv", L"H:unclosed|1:k,2:v"}, // an unclosed header ends with its line
        {L"k\t\tv", L"1:k,2:,3:v"},
        // Without a column list the columns header is an ordinary one.
        {L"*Columns*\r\nsalary\tgross", L"H:Columns|1:salary,2:gross"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Show(ParseObjectInfo(c.text, nullptr)), c.rows);
    }
}

TEST(ObjectInfo, TheColumnsSectionShowsTheCachedColumnsWithTheirComments) {
    const std::wstring text =
        L"*Table*\r\nOwner\tann\r\n*Columns*\r\nSALARY\tgross\r\nbefore tax\r\nid\tkey\r\n"
        L"*Storage*\r\nSize\t8 kB";
    EXPECT_EQ(Show(ParseObjectInfo(text, &kCols)),
              L"H:Table|1:Owner,2:ann|-H:Columns"
              L"|K:P,N:id,T:int,U:not null,C:key"
              L"|K:I,N:name,T:text,U:"
              L"|K:,N:salary,T:numeric,U:,C:gross\r\nbefore tax"
              L"|-H:Storage|1:Size,2:8 kB");
    // The columns come even when the section is last and has no comments at all.
    EXPECT_EQ(Show(ParseObjectInfo(L"*columns *", &kCols)),
              L"H:columns |K:P,N:id,T:int,U:not null|K:I,N:name,T:text,U:|K:,N:salary,T:numeric,U:");
}

TEST(ObjectInfo, EachBlockAlignsItsFieldsAndTheLastFieldHasNoGap) {
    const auto rows = ParseObjectInfo(L"ab\tc\r\nabcd\tc\tx\r\n*H*\r\nz\tyyyyyy", nullptr);
    const auto xs = LayoutInfoRows(rows, [](const TInfoCell& c) { return int(c.text.size()) * 10; });
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_EQ(xs[0], (std::vector<int>{0, 45}));     // field 0 as wide as "abcd", plus the gap
    EXPECT_EQ(xs[1], (std::vector<int>{0, 45, 60})); // field 1 is one character wide
    EXPECT_EQ(xs[2], (std::vector<int>{0}));
    EXPECT_EQ(xs[3], (std::vector<int>{0, 15})); // a header ends the block: a new one
}

} // namespace qv
