// The SQL statement around the caret: found by walking keyword tokens left from the selection
// for a token that can begin a statement, then right from there for the token that ends it.
// Called again on its own result it grows to the enclosing statement or block.
#pragma once
#include <string>

#include "assist/EditUnit.h"

namespace qv {

class TAssistPref;

struct TStmtDialect {
    bool tsql = false;  // SQL Server and Sybase: IF/WHILE bodies are single statements or BEGIN blocks
    bool block = false; // Oracle and the PostgreSQL family: FOR/WHILE ... LOOP blocks
    std::wstring batchDelim;
};
TStmtDialect StmtDialectOf(const TAssistPref& assist);

// Selects the statement around the selection (caret at its end); true when one was found and
// the selection changed. The analyser's keyword table choice is kept as it was.
bool SelectStatement(TEditManager& em, const TStmtDialect& dialect);

} // namespace qv
