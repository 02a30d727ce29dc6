// The pictures of the document lists (Restore Tabs, Save Documents, Recent Documents, Tab
// Manager), 16 x 16 on a white (transparent) ground: a sheet is a document, a lined sheet a
// revision; a disk on a sheet means unsaved changes, a green plus a new document, a red cross a
// file that is gone.
#pragma once
#include "ui/PanCanvas.h"

namespace qv {

enum TDocPicture : int {
    dpSaved,       // saved document
    dpUnsaved,     // document with unsaved changes
    dpNew,         // new document
    dpDeleted,     // document whose file no longer exists
    dpRevision,    // revision
    dpLocked,      // padlock: the overlay of a locked document
    dpAddedLine,   // green plus: gutter mark of an added line
    dpDeletedLine, // orange cross: gutter mark of a deleted line
    dpSaveButton,  // floppy disk: the Save Documents dialog's save button
    dpActivate,    // Tab Manager: Activate
    dpSave,        //              Save
    dpRevisions,   //              Revisions
    dpClose,       //              Close
    dpExecHistory, //              Show SQL History
};
constexpr int kDocPictureCount = dpExecHistory + 1;
// The picture at that index, made once; null outside 0 .. kDocPictureCount - 1.
const TPixmap* DocPicture(int index);

} // namespace qv
