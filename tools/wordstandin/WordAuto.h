// Stand-in for the word processor's automation object "Word.Application": exactly the members
// the spelling engine (aids/spelling) calls, answered by Hunspell and the .aff/.dic
// dictionaries of one folder. Limits of the stand-in: the languages are those of kWordDicts
// whose dictionary is in the folder; a document holds one range of plain text; there is no
// thesaurus (SynonymInfo answers no meaning); members outside the list below fail with
// DISP_E_MEMBERNOTFOUND.
//
//   Application: Documents, Languages, CheckSpelling(word, -, -, dictionary name),
//                SynonymInfo(word, language id), Quit
//   Documents.Add -> Document: Content -> Range, Close
//   Range: Text, LanguageID (read and write), GetSpellingSuggestions -> list
//   Languages.Item(id) -> Language: ActiveSpellingDictionary (empty without one), NameLocal, Name, ID
//   lists: Count, Item(i) from 1 (suggestions: Item(i).Name)
#pragma once
#include <cstdint>
#include <string>

#include "foundation/AutoObject.h"

namespace qv {

// A language the stand-in can have: its identifier, dictionary file name, and names.
struct TWordDict {
    std::uint16_t id;
    const wchar_t* file; // dictFolder/<file>.aff and .dic
    const wchar_t* name; // as the word processor calls it (the dictionary name of CheckSpelling)
    const wchar_t* local;
};
extern const TWordDict kWordDicts[];
extern const int kWordDictCount;

// The application object over the dictionaries of dictFolder (loaded when first used).
PAutoObject MakeWordApplication(const std::wstring& dictFolder);

} // namespace qv
