// The one table from the ODBC C types of bind and define records (SQL_C_*) to the value storage
// kinds. Every manager that takes ODBC-style records reads it here, so a C type means the same
// storage whichever client runs the statement.
#pragma once
#include <cstdint>

#include "foundation/Kinds.h"

namespace qv {

// The storage of C type cType; `unknown` for a code the table does not name (a parameter
// falls back to text, a column to raw bytes). Never throws.
TRawStorage StorageOfCType(int cType, TRawStorage unknown) noexcept;

} // namespace qv
