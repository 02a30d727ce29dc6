// Printing a memo: pages laid out within the set-up's margins, the header and footer lines with
// their fields filled above and below the text, on any device context: the printer the print
// dialog chose, the preview window's pictures, or a file printer that writes each page as an
// enhanced metafile (used where no printer is installed). The page set-up and the printer
// choice live while the editor runs; the set-up is kept in the settings file by the caller.
#pragma once
#include <windows.h>

#include <string>

#include "editors/EditorRules.h"
#include "editors/EditorSettings.h"

namespace qv {

TPrintSetup& EditorPrintSetup();
// The system's page set-up dialog on the margins and orientation; true after OK.
bool EditorPageSetup(HWND owner, TPrintSetup& setup);
// The system's printer choice (kept for the next print).
bool EditorPrinterSetup(HWND owner);

// Lays out and draws the memo's pages on dc (pageWidth x pageHeight device pixels at dpi; the
// printable area's offset on the sheet taken off the margins). draw false only counts. Pages from
// 1; onlyPage 0 draws all, each between StartPage and EndPage when withPages. Returns the count.
struct TPageBox {
    int width, height, dpiX, dpiY, offsetX = 0, offsetY = 0;
};
int RenderMemoPages(HDC dc, const TPageBox& page, HWND memo, const TPrintSetup& setup, TPrintContext ctx, int onlyPage,
                    bool draw, bool withPages);
// The print dialog, then every page to the printer; false with the reason (empty: cancelled).
bool PrintMemo(HWND owner, HWND memo, const TPrintSetup& setup, const TPrintContext& ctx, const std::wstring& unused,
               std::wstring& error);
// The file printer: page n written as base + "-" + n + ".emf" in A4 at 600 dpi; returns the
// pages written, 0 with the reason.
int PrintMemoToFiles(HWND memo, const TPrintSetup& setup, const TPrintContext& ctx, const std::wstring& base,
                     std::wstring& error);
// A window that shows the pages (Page Up / Page Down, Esc closes).
bool ShowPrintPreview(HWND owner, HWND memo, const TPrintSetup& setup, const TPrintContext& ctx, std::wstring& error);
// Page n of the print at the screen's resolution in a bitmap of A4 proportion (for the preview
// and for pictures); the caller deletes it.
HBITMAP RenderPagePicture(HWND memo, const TPrintSetup& setup, const TPrintContext& ctx, int page, int width,
                          int* pages = nullptr);

} // namespace qv
