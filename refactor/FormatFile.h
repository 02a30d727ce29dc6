// Formatting whole files and texts outside an editor (the file-formatting export and the
// text routine of the hidden API target): the file keeps its encoding and byte-order mark and
// is replaced only once the formatted text is written in full.
#pragma once
#include <string>

namespace qv {

class TFormatManager;
class TPrefRoot;

enum TFormatFileResult { ffFormatted = 0, ffNoProfile = 1, ffNotRead = 2, ffNotWritten = 3 };

// Formats the file in place with the manager's style: ffNotRead when it is missing, unreadable
// or not text in a form it can be written back in (8-bit text outside the ANSI code page's
// round trip), ffNotWritten when the new text cannot be written (the file is then unchanged).
TFormatFileResult FormatSqlFileWith(TFormatManager& m, const std::wstring& fileName);
// The text formatted without a header. With linePrefix every line starts with it and the
// lines are joined by CR LF with no break after the last; otherwise every line ends with CR LF.
std::wstring FormatSqlTextWith(TFormatManager& m, const std::wstring& sql, const wchar_t* linePrefix);
// Formats text in place with the style of exactly that caption in root's tree, without a
// header and with batchDelim between batches; the text keeps its kind of line ends. `own` is
// a manager already made for one style, used when it is that style (its keyword list is then
// not made again). False, the text unchanged, when no style has that caption.
bool FormatWithStyle(TPrefRoot* root, const std::wstring& caption, const std::wstring& batchDelim, std::wstring& text,
                     TFormatManager* own = nullptr);
// The lines of text (CR LF or LF ended) as FormatSqlTextWith gives them back.
std::wstring PrefixLines(const std::wstring& text, const wchar_t* linePrefix);

} // namespace qv
