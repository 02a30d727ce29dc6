// The whole of a diagram written to a picture file by its extension: ".emf" and ".wmf" a
// metafile, ".pdf" one page, ".png" by a writer of our own over zlib (row filters suited to
// plain fills, fast deflating), ".jpg"/".jpeg" and ".gif" through GDI+'s encoders, anything
// else a bitmap. The picture is the diagram's extent with the margin left of and above the
// controls repeated right of and below them, at the view's zoom, painted as for a picture.
//
// The size limit holds at the zoom the picture is made at: when 32-bit pixels of the whole
// would take more than 100 MiB, a lower zoom is used for the picture; the diagram's own zoom
// is never touched. Every file is written whole to a temporary file and renamed over the
// target, so a failure leaves the old file or none.
#pragma once
#include <stdexcept>
#include <string>

#include "ui/diagram/DgrScene.h"

namespace qv {

class EDiagramExport : public std::runtime_error {
public:
    explicit EDiagramExport(const std::wstring& msg);
    const std::wstring& Message() const { return FMessage; }

private:
    std::wstring FMessage;
};

// Throws EDiagramExport when the picture cannot be made or the file written.
void ExportDiagramToFile(TatDiagram& Diagram, const std::wstring& FileName);

// The zoom (per cent) a picture of the diagram is made at: its own, or less when the picture
// would pass the limit.
int ExportZoom(const TatDiagram& diagram);

// The picture's size in pixels at a zoom: (right + left) x (bottom + top) of the controls' extent.
void ExportSize(const TatDiagram& diagram, int zoom, int& width, int& height);

} // namespace qv
