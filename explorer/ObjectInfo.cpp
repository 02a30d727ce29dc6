#include "explorer/ObjectInfo.h"

#include <algorithm>

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

struct TReader {
    const std::vector<TInfoColumn>* columns;
    std::vector<TInfoRow> rows;
    // Column mode: the "Columns" section's name and comment pairs.
    bool colMode = false;
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    // The line being read.
    std::vector<std::wstring> fields;
    std::wstring field;
    bool headerOpen = false, lineHasTab = false;

    void EndColumns() {
        if (!colMode) return;
        colMode = false;
        for (const TInfoColumn& c : *columns) {
            TInfoRow r;
            r.group = true;
            TInfoCell key;
            key.code = oiColKey;
            key.keyLetter = (c.key == 'P' || c.key == 'U' || c.key == 'F') ? c.key : (c.index == 'I' ? 'I' : 0);
            r.cells.push_back(key);
            r.cells.push_back({oiColName, c.name});
            r.cells.push_back({oiColType, c.type});
            r.cells.push_back({oiColNull, NullabilityText(c.isNull)});
            for (const auto& [name, comment] : pairs)
                if (EqualIdentText(name, c.name)) {
                    r.cells.push_back({oiColComment, comment});
                    break;
                }
            rows.push_back(std::move(r));
        }
        pairs.clear();
    }
    void Header(const std::wstring& text) {
        EndColumns();
        TInfoCell h{oiHeader, text};
        h.line = !rows.empty();
        rows.push_back({false, {h}});
        if (columns && EqualAsciiText(TrimStr(text), L"columns")) colMode = true;
    }
    void EndField() {
        fields.push_back(field);
        field.clear();
    }
    void EndLine() {
        if (headerOpen) { // an unclosed header ends with its line
            Header(field);
            field.clear();
            headerOpen = false;
        }
        if (!field.empty() || lineHasTab) EndField();
        if (!fields.empty()) {
            if (colMode) {
                // A line whose first field names a column starts its pair; others add to the last.
                bool named = false;
                for (const TInfoColumn& c : *columns) named = named || EqualIdentText(c.name, fields[0]);
                size_t from = 0;
                if (named) {
                    pairs.emplace_back(fields[0], fields.size() > 1 ? fields[1] : L"");
                    from = 2;
                }
                for (size_t i = from; i < fields.size() && !pairs.empty(); ++i)
                    pairs.back().second += (pairs.back().second.empty() ? L"" : L"\r\n") + fields[i];
            } else if (lineHasTab) {
                TInfoRow r;
                r.group = true;
                for (size_t i = 0; i < fields.size(); ++i) r.cells.push_back({uint16_t(i + 1), fields[i]});
                rows.push_back(std::move(r));
            } else {
                rows.push_back({false, {{oiLine, fields[0]}}});
            }
        }
        fields.clear();
        lineHasTab = false;
    }
};

} // namespace

std::wstring NullabilityText(char flag) { return flag == 'N' ? L"not null" : L""; }

std::vector<TInfoRow> ParseObjectInfo(const std::wstring& text, const std::vector<TInfoColumn>* columns) {
    TReader r;
    r.columns = columns && !columns->empty() ? columns : nullptr;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (ch == L'\r' || ch == L'\n') {
            r.EndLine();
            continue;
        }
        if (r.headerOpen) {
            if (ch == L'*') {
                r.Header(r.field);
                r.field.clear();
                r.headerOpen = false;
            } else {
                r.field += ch;
            }
            continue;
        }
        if (ch == L'\t') {
            r.lineHasTab = true;
            r.EndField();
        } else if (ch == L'*' && r.field.empty()) {
            r.headerOpen = true;
        } else {
            r.field += ch;
        }
    }
    r.EndLine();
    r.EndColumns();
    return std::move(r.rows);
}

std::vector<std::vector<int>> LayoutInfoRows(const std::vector<TInfoRow>& rows,
                                             const std::function<int(const TInfoCell&)>& width, int gap) {
    std::vector<std::vector<int>> xs(rows.size());
    size_t b = 0;
    while (b < rows.size()) {
        if (!rows[b].group) {
            xs[b] = {0};
            ++b;
            continue;
        }
        size_t e = b;
        std::vector<int> widths;
        for (; e < rows.size() && rows[e].group; ++e)
            for (size_t k = 0; k < rows[e].cells.size(); ++k) {
                if (widths.size() <= k) widths.push_back(0);
                widths[k] = std::max(widths[k], width(rows[e].cells[k]));
            }
        for (size_t r = b; r < e; ++r) {
            int x = 0;
            for (size_t k = 0; k < rows[r].cells.size(); ++k) {
                xs[r].push_back(x);
                x += widths[k] + gap;
            }
        }
        b = e;
    }
    return xs;
}

} // namespace qv
