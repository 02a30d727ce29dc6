// The word that offers the cache's keyword list.
#pragma once
#include <string>

namespace qv {

// The word that offers the keyword list: the showAfter - 1 characters before the caret, none of
// them blank and preceded by a non-identifier character, plus the typed key.
bool KwWordBeforeCaret(const std::wstring& line, int caret, int showAfter, wchar_t key, std::wstring& word);

} // namespace qv
