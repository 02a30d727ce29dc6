// The PDF output of a prepared report, written by us over zlib: PDF 1.4, one content stream per
// page (Flate-compressed), the standard faces of RepFonts with a ToUnicode map per font, so any
// text, non-ASCII included, reads back as it was (codes beyond ASCII are given out per font as
// they are first used, 160 per font resource). Document information as UTF-16 texts.
#pragma once
#include <string>

#include "ui/report/Report.h"

namespace qv {

struct TPdfInfo {
    std::wstring title, author, subject, creator = L"Quorvane";
};

// The whole file's bytes.
std::string ReportToPdf(const TPreparedReport& rep, const TPdfInfo& info);
// One page the size of the picture (a pixel a report unit) showing it: width x height pixels,
// top row first, three bytes (red, green, blue) each. Throws std::invalid_argument when the
// bytes do not match the size.
std::string ImageToPdf(int width, int height, const std::string& rgb, const TPdfInfo& info);
// Prepares nothing: writes rep.prepared with the report's title, author and subject. Throws
// std::runtime_error naming the file when it cannot be written.
void SaveReportPdf(const TReport& rep, const std::wstring& fileName);

} // namespace qv
