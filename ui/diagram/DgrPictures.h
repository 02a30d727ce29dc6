// Reading pictures for diagrams (picture blocks, data-flow images): one reader for the
// process; the window layer installs one that reads what GDI+ reads, and without it
// uncompressed BMP files are read.
#pragma once
#include <functional>
#include <string>

#include "ui/PanCanvas.h"

namespace qv {

// Reads picture bytes; false when they are no picture it knows.
using TPictureReader = std::function<bool(const std::string& bytes, TPixmap& out)>;
void SetPictureReader(TPictureReader reader); // nullptr: BMP only
// False (out unchanged) for bytes that are no picture or one without pixels.
bool ReadPicture(const std::string& bytes, TPixmap& out);
bool ReadPictureFile(const std::wstring& file, TPixmap& out);

} // namespace qv
