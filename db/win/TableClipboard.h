// The clipboard format the results grid's copy stores its one-byte marker under, beside the
// plain text, and its paste reads back: "Quorvane table values".
#pragma once

namespace qv {

// The format id, registered with the system on the first call (never released); 0 when the
// system refused to register it.
unsigned TableValuesClipboardFormat();

} // namespace qv
