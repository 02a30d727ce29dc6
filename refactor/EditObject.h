// The code of a catalogue object made ready for editing: its DDL in the accurate form with
// grants, turned into the statements that replace the object, and a file name for it.
#pragma once
#include <string>

#include "assist/cache/CacheRows.h"
#include "foundation/MySysUtilsEx.h" // MakeStampedFileName

namespace qv {

class TAssistManager;

struct TObjectEdit {
    std::wstring text;     // the editable code; empty when there is none
    std::wstring fileName; // named after the deepest level of the request
    std::wstring error;    // why there is no code
};

// Reads the request's object code from the server (or the configured DDL program) and makes it
// editable for the options' batch delimiter.
TObjectEdit MakeObjectEdit(TAssistManager& am, TAssistData& ad);

} // namespace qv
