// The PostgreSQL database the dependency cases connect to: one of this test program's own on the
// test server ("qv_dep_" and the process id), made empty on first use and dropped when the
// program ends. The wizard's scan reads every schema of the database it is connected to; in the
// shared test database it would also read what the programs running beside it made there, which
// made each case take 20 to 40 s on a busy server. The cases prepare their schemas in it as
// before.
#pragma once
#include "db/DbUnit.h"

namespace qv {

TDbConnInfo DependPgConnInfo();
// A second database of the program's own beside it (the scan of other databases), the same way.
TDbConnInfo DependPgOtherConnInfo();

} // namespace qv
