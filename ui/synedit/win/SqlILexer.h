// Our SQL lexer as a Scintilla lexer object (ILexer5), for SCI_SETILEXER.
#pragma once
#include "ui/synedit/SqlLexer.h"

namespace Scintilla {
class ILexer5;
}

namespace qv {

// A new lexer object for the dialect; Scintilla owns it and calls Release.
Scintilla::ILexer5* CreateSqlILexer(TSqlDialect dialect);

} // namespace qv
