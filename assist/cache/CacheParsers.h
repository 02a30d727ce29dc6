// Free parts of the cache text parsers: the package parser's reset and the keyword trigger.
#pragma once
#include <string>

// Starts a new package source: the parser skips the header up to its AS or IS again.
void ParsePackageReset();
// The word that offers the keyword list: the showAfter - 1 characters before the caret, none of
// them blank and preceded by a non-identifier character, plus the typed key.
bool KwWordBeforeCaret(const std::wstring& line, int caret, int showAfter, wchar_t key, std::wstring& word);
