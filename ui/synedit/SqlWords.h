// The word lists of the SQL lexers (ASCII, upper case), one place for every dialect.
#pragma once
#include <string_view>
#include "ui/synedit/SqlLexer.h"

namespace qv {

// The style of a word in a dialect: ssKeyword, ssFunction, ssType, ssSystemObject, ssOperator,
// or ssIdentifier for a word in no list. `upper` is the word in ASCII upper case.
TSqlStyle SqlWordStyle(TSqlDialect dialect, std::string_view upper);

} // namespace qv
