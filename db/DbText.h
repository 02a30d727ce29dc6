// Text of the database layer. The clients speak UTF-8 and UTF-16, the engine std::wstring:
// every conversion goes through the one codec (foundation/TextCodec.h); compares use the
// named folds of foundation/TextRules.h; every error text passes the one masker.
#pragma once
#include <string>

#include "foundation/PwdMask.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

std::wstring IntToW(long long v);

} // namespace qv
