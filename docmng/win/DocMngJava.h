// The document list of hosts whose SQL editors are Java (SWT) editors: their plug-in answers
// numbered requests through the bridge window of the editor adapter (edit/win/EditJava.h), and
// each operation of IqvDocuments and IqvDocument is one request. The list operations are
// requests 100 (count), 101 (new document) and 102 (open a file); a document's operation k is
// request k * 65536 + its 1-based position. A host without the bridge answers 0 to everything:
// no documents, no name, never saved.
#pragma once
#include <windows.h>

#include "docmng/win/DocumentsIntf.h"

namespace qv {

enum : int {
    jdrCount = 100,
    jdrNew = 101,
    jdrOpen = 102,
    // A document's operations (the high 16 bits of its requests).
    jdrActivate = 1,
    jdrHandle = 2,
    jdrSaved = 3,
    jdrSave = 4,
    jdrSetText = 5,
    jdrFileName = 6,
    jdrClose = 7,
};
// The longest file name a host hands back, in characters; a longer one is cut there.
inline constexpr int kJavaDocNameMax = 1024;

// A new document list with one reference held (the caller releases it).
IqvDocuments* NewJavaDocuments();

} // namespace qv
