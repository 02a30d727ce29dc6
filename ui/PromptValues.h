// The value prompt's list rules apart from its window: the class library's delimited-text
// split with ";" as the delimiter, and the choice of the selected item.
#pragma once
#include <string>
#include <vector>

namespace qv {

// Entries separated by ";", and also by blanks and control characters outside double quotes;
// an entry in double quotes (a doubled quote standing for one) may hold blanks and ";".
std::vector<std::wstring> SplitDelimitedText(const std::wstring& text, wchar_t delimiter = L';');
// The item the default names: its number (a non-number counts as 0; no default: 0).
int PromptDefaultIndex(const wchar_t* defaultArg);

} // namespace qv
