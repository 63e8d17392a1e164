/*
 * Write goes through a frame's labels, joins each one's glyph boxes, has Measure compare them with
 * the picture behind, and writes a JSON line; the buttons follow. Measure blends the glyph colour
 * over each pixel and takes a low value from the sorted ratios, which Ratio computes from linear
 * light. `behind` must hold width times height pixels without padding between rows.
 */
#include "platform/render/LabelContrast.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/io/Json.h"

namespace zuv {
namespace {

// Undoes the sRGB curve, which is a straight line near black: channel 10 (0.039) takes the line,
// 11 (0.043) the power.
double Linear(uint8_t channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint8_t r, uint8_t g, uint8_t b) {
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}

// Adding 127 rounds to the nearest: 255 over 0 at alpha 128 gives 32767 / 255, so 128. Alpha 0
// returns `below` unchanged.
uint8_t Over(uint8_t top, uint8_t below, uint8_t alpha) {
    return static_cast<uint8_t>((top * alpha + below * (255 - alpha) + 127) / 255);
}

nlohmann::json Box(int x0, int y0, int x1, int y1) {
    return nlohmann::json::array({x0, y0, x1, y1});
}

}  // namespace

double LabelContrast::Ratio(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2) {
    double l1 = Luminance(r1, g1, b1), l2 = Luminance(r2, g2, b2);
    // The order of the colours does not matter. White and black give 1.05 / 0.05 = 21, equal
    // colours 1; the 0.05 also keeps black from dividing by zero.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

double LabelContrast::Measure(const LabelSample& label, const uint32_t* behind, int width, int height) {
    std::vector<double> ratios;
    // Each box is cut to the picture, so no pixel outside `behind` is read. The whole box counts,
    // not the glyph's shape, and a pixel under two boxes counts twice.
    for (const GlyphBox& g : label.glyphs)
        for (int y = std::max(g.y0, 0); y < std::min(g.y1, height); ++y)
            for (int x = std::max(g.x0, 0); x < std::min(g.x1, width); ++x) {
                uint32_t p = behind[static_cast<size_t>(y) * width + x];
                auto r = static_cast<uint8_t>(p >> 16), gr = static_cast<uint8_t>(p >> 8),
                     b = static_cast<uint8_t>(p);
                ratios.push_back(Ratio(Over(g.r, r, g.a), Over(g.g, gr, g.a), Over(g.b, b, g.a), r, gr, b));
            }
    if (ratios.empty()) return 21;
    // Of 200 ratios this picks index 10 in ascending order; below 20 ratios it is the lowest.
    // nth_element puts just that one in place, without a full sort.
    size_t k = ratios.size() / 20;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(k), ratios.end());
    return ratios[k];
}

Status LabelContrast::Write(const std::string& path, const Frame& frame, const uint32_t* behind, int width,
                            int height) {
    std::ofstream out(path, std::ios::trunc);
    if (!out) return Error{"label report: cannot write " + path};
    for (const LabelSample& label : frame.labels) {
        if (label.glyphs.empty()) continue;
        int x0 = width, y0 = height, x1 = 0, y1 = 0;
        for (const GlyphBox& g : label.glyphs)
            x0 = std::min(x0, g.x0), y0 = std::min(y0, g.y0), x1 = std::max(x1, g.x1),
            y1 = std::max(y1, g.y1);
        double contrast = Measure(label, behind, width, height);
        int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        // Only the middle of the label's box is tested, against pictures drawn later: a box from
        // 100 to 200 is covered across if a picture spans x 150.
        bool covered = std::any_of(frame.pictures.begin(), frame.pictures.end(), [&](const PictureSample& p) {
            return p.order > label.order && cx >= p.box.x0 && cx < p.box.x1 && cy >= p.box.y0 &&
                   cy < p.box.y1;
        });
        nlohmann::json line{{"label", label.path},
                            {"text", label.text},
                            {"px", std::round(label.pixelSize * 10) / 10},
                            {"box", Box(x0, y0, x1, y1)},
                            {"contrast", std::round(contrast * 100) / 100},
                            {"covered", covered}};
        // Invalid UTF-8 in a label would make dump throw; with `replace` it becomes the
        // replacement character and the report goes on.
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    for (const ButtonSample& button : frame.buttons)
        out << nlohmann::json{{"button", button.path},
                              {"box", Box(button.box.x0, button.box.y0, button.box.x1, button.box.y1)}}
                   .dump()
            << '\n';
    // Buffered output can fail as late as here, on a full disk for instance, so the stream is
    // tested after the flush.
    out.flush();
    if (!out) return Error{"label report: cannot write " + path};
    return Ok{};
}

}  // namespace zuv
