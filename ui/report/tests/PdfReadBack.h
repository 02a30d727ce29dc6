// Reads PDF files back with the poppler tools (pdftotext, pdfinfo, pdftoppm), as an
// independent reader of what the report layer writes. Native builds only.
#pragma once
#ifndef _WIN32
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qv::pdftest {

inline std::string Run(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline std::filesystem::path TempDir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() / ("qv-report-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

// The text of the file, pages separated by form feeds.
inline std::string PdfText(const std::filesystem::path& pdf) {
    return Run("pdftotext -layout '" + pdf.string() + "' - 2>&1");
}
inline std::string PdfInfo(const std::filesystem::path& pdf) { return Run("pdfinfo '" + pdf.string() + "' 2>&1"); }

// The value of one "Name:   value" line of pdfinfo.
inline std::string InfoField(const std::string& info, const std::string& name) {
    const size_t p = info.find("\n" + name + ":") != std::string::npos ? info.find("\n" + name + ":") + 1
                                                                       : info.rfind(name + ":", 0);
    if (p == std::string::npos) return {};
    size_t b = p + name.size() + 1;
    while (b < info.size() && info[b] == ' ') ++b;
    return info.substr(b, info.find('\n', b) - b);
}

// One page rendered at dpi as RGB pixels.
struct TRaster {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    unsigned Pixel(int x, int y) const {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
        return unsigned(px[i]) << 16 | unsigned(px[i + 1]) << 8 | px[i + 2];
    }
};
inline TRaster RenderPage(const std::filesystem::path& pdf, int page, int dpi) {
    const auto base = pdf.parent_path() / ("page" + std::to_string(page));
    Run("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " + std::to_string(page) +
        " -singlefile '" + pdf.string() + "' '" + base.string() + "' 2>&1");
    TRaster r;
    std::ifstream f(base.string() + ".ppm", std::ios::binary);
    std::string magic;
    int maxv = 0;
    f >> magic >> r.w >> r.h >> maxv;
    f.get();
    if (magic != "P6" || r.w <= 0) return {};
    r.px.resize(size_t(r.w) * size_t(r.h) * 3);
    f.read(reinterpret_cast<char*>(r.px.data()), std::streamsize(r.px.size()));
    return r;
}

inline bool Near(unsigned a, unsigned b, int tol) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
    return true;
}
// The darkest green channel within one pixel of (x, y): lines are one pixel wide and may fall
// either side of a rounded coordinate.
inline unsigned Darkest(const TRaster& r, int x, int y) {
    unsigned best = 0xFF;
    for (int j = y - 1; j <= y + 1; ++j)
        for (int i = x - 1; i <= x + 1; ++i)
            if (i >= 0 && j >= 0 && i < r.w && j < r.h) best = std::min(best, (r.Pixel(i, j) >> 8) & 0xFF);
    return best;
}

} // namespace qv::pdftest
#endif
