// The loaders of plans that come as rows of a result set (SQL Server 2000, Oracle, DB2, MySQL)
// or as text, one line per operator (PostgreSQL kinds, Netezza).
#include "db/TableData.h"
#include "exec/plan/PlanNode.h"

namespace qv {

void TepNode::LoadFromTableSQLSrv(TBaseTableData& td) { (void)td; }
void TepNode::LoadFromTableOracle(TBaseTableData& td) { (void)td; }
void TepNode::LoadFromTableDB2(TBaseTableData& td) { (void)td; }
void TepNode::LoadFromTableMySQL(TBaseTableData& td) { (void)td; }
void TepNode::LoadFromTextPgSQL(const std::wstring& txt, bool redShift) {
    (void)txt;
    (void)redShift;
}
void TepNode::LoadFromTextNetezza(const std::wstring& txt) { (void)txt; }

} // namespace qv
