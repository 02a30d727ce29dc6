// The plan loaders of server answers: XML plans of each kind, plan rows (tab-separated cells, a
// header line of names) and plan texts, each appended under a root that is then walked.
#include <sstream>

#include "db/DbKinds.h"
#include "exec/plan/PlanNode.h"
#include "exec/plan/PlanView.h"
#include "exec/plan/PlanXml.h"
#include "exec/results/tests/TableFixture.h"
#include "fuzz/FuzzInput.h"

namespace qv {

namespace {
std::unique_ptr<TTableData> Rows(const std::wstring& text) {
    std::vector<std::wstring> names;
    std::vector<std::vector<TCellText>> rows;
    std::wistringstream in(text);
    for (std::wstring line; std::getline(in, line) && rows.size() < 200;) {
        std::vector<std::wstring> cells;
        size_t b = 0;
        for (size_t e; (e = line.find(L'\t', b)) != std::wstring::npos; b = e + 1)
            cells.push_back(line.substr(b, e - b));
        cells.push_back(line.substr(b));
        if (names.empty()) {
            names = cells;
            continue;
        }
        std::vector<TCellText> row;
        for (const std::wstring& c : cells) row.push_back(c == L"\\N" ? TCellText() : TCellText(c));
        row.resize(names.size());
        rows.push_back(std::move(row));
    }
    if (names.empty()) return nullptr;
    return MakeTextTable(names, rows);
}

int Count(const TepNode& n) {
    int c = 1;
    for (const auto& k : n.items) c += Count(*k);
    return c;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A text that opens with '<' is a plan of SQL Server's XML (so the XML fixtures seed it as
    // they stand); else the first byte picks the kind and whether the rest is rows or text.
    TFuzzInput in(data, size);
    const bool xml = size && data[0] == '<';
    const uint8_t choice = xml ? 0 : in.Byte();
    const std::wstring text = TFuzzInput::Text(in.RestBytes(), false);
    const TDbType kinds[] = {dbSqlServer, dbOracle, dbMySql,    dbPostgre, dbDB2,     dbSqlite,
                             dbSybASE,    dbSybASA, dbTeradata, dbNetezza, dbRedshift};
    const TDbType db = xml ? dbSqlServer : kinds[(choice >> 1) % (sizeof(kinds) / sizeof(kinds[0]))];
    TepNode root;
    if (!xml && (choice & 1)) {
        auto td = Rows(text);
        if (td) root.Load(db, L"", td.get());
    } else {
        root.Load(db, text, nullptr);
    }
    (void)Count(root);
    TPlanViewData view(db);
    view.LoadPlan(text, nullptr);
    for (int tag : {0, 1, 2, 3}) (void)view.TextPane(tag);
    return 0;
}

} // namespace qv
