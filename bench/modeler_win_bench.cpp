// The modeler's diagram window on 1,000 tables and 1,500 relations (the model of bench_modeler,
// laid out automatically) under Wine: the first paint of a diagram just shown, repaints after a
// zoom, and the export of the whole diagram to PNG. The peer, in the same run: the same blocks
// as plain GDI+ rectangles with their names and the same lines as straight segments, painted
// into a bitmap of the window's size, and that bitmap of the whole diagram's size encoded as
// PNG by GDI+ alone. Goals: first paint <= 1 s, a zoom <= 50 ms (re-routing nothing; its
// repaint printed beside the plain peer's), PNG export <= 3 s.
// Windows only; run under Wine with a display.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <objidl.h>
#include <gdiplus.h>
#include <vector>

#include "bench/ModelerBenchModel.h"
#include "foundation/MySysUtils.h"
#include "modeler/win/DiagramHostWin.h"
#include "ui/diagram/win/DiagramExport.h"
#include "ui/diagram/win/DiagramView.h"
#include "ui/vcl/win/Forms.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

void Pump() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

// The plain peer: what the view shows, drawn by GDI+ without the diagram's scene.
double PlainPaint(const std::vector<TBenchRect>& rects, const std::vector<std::pair<int, int>>& edges,
                  const TLogicalModel& m, int w, int h, double zoom, double ox, double oy) {
    const auto t0 = std::chrono::steady_clock::now();
    Gdiplus::Bitmap bmp(w, h, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&bmp);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    g.ScaleTransform(Gdiplus::REAL(zoom), Gdiplus::REAL(zoom));
    g.TranslateTransform(Gdiplus::REAL(-ox), Gdiplus::REAL(-oy));
    Gdiplus::Pen line(Gdiplus::Color(255, 80, 80, 112), 1);
    Gdiplus::Pen frame(Gdiplus::Color(255, 58, 110, 165), 1);
    Gdiplus::SolidBrush fill(Gdiplus::Color(255, 232, 241, 251)), ink(Gdiplus::Color(255, 0, 0, 0));
    // The font the diagram's rows use, made as the diagram's canvas makes it.
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcscpy(lf.lfFaceName, L"Tahoma");
    HDC screen = ::GetDC(nullptr);
    Gdiplus::Font font(screen, &lf);
    ::ReleaseDC(nullptr, screen);
    const Gdiplus::RectF view(Gdiplus::REAL(ox), Gdiplus::REAL(oy), Gdiplus::REAL(w / zoom), Gdiplus::REAL(h / zoom));
    for (auto [a, b] : edges) {
        const TBenchRect &p = rects[std::size_t(a)], &q = rects[std::size_t(b)];
        g.DrawLine(&line, Gdiplus::REAL(p.x + p.w / 2), Gdiplus::REAL(p.y + p.h / 2), Gdiplus::REAL(q.x + q.w / 2),
                   Gdiplus::REAL(q.y + q.h / 2));
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const TBenchRect& r = rects[i];
        const Gdiplus::RectF box(Gdiplus::REAL(r.x), Gdiplus::REAL(r.y), Gdiplus::REAL(r.w), Gdiplus::REAL(r.h));
        if (!view.IntersectsWith(box)) continue;
        g.FillRectangle(&fill, box);
        g.DrawRectangle(&frame, box);
        const TlmDBObject& o = *m.Items(int(i));
        const std::wstring title = o.Name();
        g.DrawString(title.c_str(), INT(title.size()), &font, Gdiplus::PointF(box.X + 4, box.Y + 2), &ink);
        Gdiplus::REAL y = box.Y + 18;
        for (const auto& c : o.columns) {
            if (y + 14 > box.GetBottom()) break;
            const std::wstring text = c->Name() + L" " + c->dataType;
            g.DrawString(text.c_str(), INT(text.size()), &font, Gdiplus::PointF(box.X + 20, y), &ink);
            y += 14;
        }
    }
    g.Flush(Gdiplus::FlushIntentionSync);
    return MsSince(t0);
}

bool PngEncoder(CLSID& clsid) {
    UINT n = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&n, &bytes);
    std::vector<char> buf(bytes);
    auto* enc = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
    Gdiplus::GetImageEncoders(n, bytes, enc);
    for (UINT i = 0; i < n; ++i)
        if (std::wstring(enc[i].MimeType) == L"image/png") {
            clsid = enc[i].Clsid;
            return true;
        }
    return false;
}

} // namespace

int main() {
    InitModelerWin();
    TForm form(nullptr);
    form.SetBounds(0, 0, 1280, 860);
    form.SetCaption(L"Diagram");
    TDiagramHostWin host(&form);
    TDatabaseModelEx model(&host);
    FillSampleModel(*model.logicalModel, kBenchTables, kBenchRelations, kBenchSeed, 0, false);
    TatDiagramEx& d = *model.Designer(0);
    TDiagramView& view = *DiagramViewOf(d);
    view.SetVisible(false);
    form.Show();
    Pump();
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& o : *model.logicalModel) d.CreateDControl(o.get());
    d.RecreateLinks();
    std::vector<TDiagramBlock*> all(d.Blocks().begin(), d.Blocks().end());
    d.GridLayout({10, 10}, all);
    d.AutoLayoutDBDiagram({10, 10}, 0, false);
    d.UpdateHints();
    std::printf("model: %d tables, %d lines; made and laid out in %.0f ms\n", model.logicalModel->Count(),
                d.LineCount(), MsSince(t0));

    // The first paint: the diagram shown, its window painted for the first time.
    t0 = std::chrono::steady_clock::now();
    view.SetVisible(true);
    view.UpdateScrollBars();
    ::UpdateWindow(view.Handle());
    const double first = MsSince(t0);
    const TDPoint client = view.ClientSize();
    const int cw = int(client.x), ch = int(client.y);

    std::vector<TBenchRect> rects;
    std::vector<std::pair<int, int>> edges;
    {
        const TLogicalModel& m = *model.logicalModel;
        for (const auto& o : m) {
            const auto* b = static_cast<const TDiagramBlock*>(d.FindDControl(o.get()));
            rects.push_back({b->Left(), b->Top(), b->Width(), b->Height()});
        }
        for (int i = 0; i < m.Count(); ++i)
            for (const auto& l : m.Items(i)->links)
                edges.push_back({i, m.FindObjIdx(l->refDB, l->refSchema, l->refTable)});
    }
    const double plainFirst = PlainPaint(rects, edges, *model.logicalModel, cw, ch, 1, 0, 0);
    char head[64];
    std::snprintf(head, sizeof head, "paint of a %d x %d window", cw, ch);
    std::printf("\n%-34s %10s %10s\n", head, "ours ms", "plain ms");
    std::printf("%-34s %10.1f %10.1f   goal <= 1000 ms: %s\n", "first paint at 100%", first, plainFirst,
                first <= 1000 ? "met" : "MISSED");

    // Zooms: each level set (the zoom itself re-routes nothing), then the window painted whole.
    std::printf("\n%-20s %10s %10s %10s\n", "zoom", "set ms", "paint ms", "plain ms");
    const int zooms[] = {75, 50, 25, 10, 150, 100};
    double worstSet = 0;
    for (int z : zooms) {
        t0 = std::chrono::steady_clock::now();
        d.SetZoom(z);
        view.UpdateScrollBars();
        const double setMs = MsSince(t0);
        ::UpdateWindow(view.Handle());
        const double paintMs = MsSince(t0) - setMs;
        const double plain = PlainPaint(rects, edges, *model.logicalModel, cw, ch, z / 100.0, 0, 0);
        worstSet = std::max(worstSet, setMs);
        char what[32];
        std::snprintf(what, sizeof what, "%d%%", z);
        std::printf("%-20s %10.1f %10.1f %10.1f\n", what, setMs, paintMs, plain);
    }
    std::printf("goal: a zoom <= 50 ms: %s (worst %.1f ms, the window's scroll bars included)\n",
                worstSet <= 50 ? "met" : "MISSED", worstSet);

    // The whole diagram to PNG, against GDI+ encoding a bitmap of that size.
    const fs::path dir =
        fs::temp_directory_path() / ("qv-modeler-win-bench-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    int pw = 0, ph = 0;
    const int exportZoom = ExportZoom(d);
    ExportSize(d, exportZoom, pw, ph);
    std::fflush(stdout);
    t0 = std::chrono::steady_clock::now();
    try {
        ExportDiagramToFile(d, (dir / "diagram.png").wstring());
    } catch (const EDiagramExport& e) {
        std::printf("PNG export failed: %s\n", EncodeUtf8(e.Message()).c_str());
        return 1;
    }
    const double exportMs = MsSince(t0);
    CLSID png;
    double plainExport = -1;
    if (PngEncoder(png)) {
        t0 = std::chrono::steady_clock::now();
        Gdiplus::Bitmap bmp(pw, ph, PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&bmp);
            g.Clear(Gdiplus::Color(255, 255, 255, 255));
        }
        bmp.Save((dir / "plain.png").wstring().c_str(), &png, nullptr);
        plainExport = MsSince(t0);
    }
    std::printf(
        "\nPNG export at %d%% (the 100 MiB limit's zoom), %d x %d pixels: ours %.0f ms (%.1f MB), GDI+ encoding a "
        "blank bitmap of that size %.0f ms; goal <= 3000 ms: %s\n",
        exportZoom, pw, ph, exportMs, double(fs::file_size(dir / "diagram.png")) / 1e6, plainExport,
        exportMs <= 3000 ? "met" : "MISSED");
    fs::remove_all(dir);
    return 0;
}
