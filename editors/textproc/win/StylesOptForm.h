// The syntax colours dialog: the colours and font styles that every SQL lexer shares, edited
// on a copy with a preview of the lexer's sample text (a click in the sample picks the style
// that draws it). OK replaces the shared styles and every memo shows them.
#pragma once
#include "ui/synedit/SqlLexer.h"
#include "ui/synedit/StyleFile.h"

namespace qv {

class TForm;

// For the lexer of a dialect: true on OK, the shared styles then replaced and applied (the
// caller stores them if it wants them kept).
bool ExecuteStyleOptions(TSqlDialect dialect);
// The dialog on a set of styles, not shown (for tests and pictures; the caller owns it); OK
// writes the edited copy to `result`.
TForm* CreateStyleOptionsDialog(const TStyleSet& styles, TSqlDialect dialect, TStyleSet* result);
// The sample text the preview shows for a dialect.
const wchar_t* StyleSampleText(TSqlDialect dialect);

} // namespace qv
