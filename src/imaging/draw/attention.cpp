#include "imaging/draw/attention.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

Rgb rgbOf(std::uint32_t pixel) {
    return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF), static_cast<int>(pixel & 0xFF)};
}

int lumaOf(const Rgb& c) { return (77 * c.red + 150 * c.green + 29 * c.blue) / 256; }

// Skin of every shade keeps its two colour differences (BT.601's blue and
// red chroma, 0 to 255) within a small box; the brightness varies widely,
// but near black and near white the hue says nothing.
bool looksLikeSkin(const Rgb& c) {
    const int luma = lumaOf(c);
    if (luma < 40 || luma > 240) return false;
    const int blueDifference = 128 + (-43 * c.red - 85 * c.green + 128 * c.blue) / 256;
    const int redDifference = 128 + (128 * c.red - 107 * c.green - 21 * c.blue) / 256;
    return blueDifference >= 77 && blueDifference <= 127 && redDifference >= 133 && redDifference <= 173;
}

// A pixel scores its detail, its saturation (0 to 255) and as much again
// as full saturation for a hue like skin's. Detail below a photo's noise
// counts nothing.
constexpr int noise = 8;
constexpr int skinScore = 255;

class Brightness {
public:
    explicit Brightness(const Raster& sample) : width_(sample.width()), height_(sample.height()) {
        luma_.reserve(static_cast<std::size_t>(width_) * height_);
        for (std::int32_t y = 0; y < height_; ++y) {
            for (std::int32_t x = 0; x < width_; ++x) luma_.push_back(lumaOf(rgbOf(sample.pixel(x, y))));
        }
    }

    // How far the brightness at x, y lies from its four neighbours' (the
    // edge's own pixels standing in for those beyond it), less the noise.
    int detailAt(std::int32_t x, std::int32_t y) const {
        const int around = at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1);
        return std::max(0, std::abs(4 * at(x, y) - around) - noise);
    }

private:
    int at(std::int32_t x, std::int32_t y) const {
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
        return luma_[static_cast<std::size_t>(y) * width_ + x];
    }

    std::int32_t width_;
    std::int32_t height_;
    std::vector<int> luma_;
};

int scoreOf(const Rgb& c, int detail) {
    const int saturation = std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue});
    return detail + saturation + (looksLikeSkin(c) ? skinScore : 0);
}

// The scores summed over every rectangle from the top-left corner, a row
// and a column of zeros before them, so that any square's sum takes four
// look-ups.
class ScoreSums {
public:
    explicit ScoreSums(const Raster& sample)
        : stride_(static_cast<std::size_t>(sample.width()) + 1),
          sums_(stride_ * (static_cast<std::size_t>(sample.height()) + 1), 0) {
        const Brightness brightness(sample);
        for (std::int32_t y = 0; y < sample.height(); ++y) {
            std::int64_t rowSum = 0;
            for (std::int32_t x = 0; x < sample.width(); ++x) {
                rowSum += scoreOf(rgbOf(sample.pixel(x, y)), brightness.detailAt(x, y));
                sums_[index(x + 1, y + 1)] = sums_[index(x + 1, y)] + rowSum;
            }
        }
    }

    std::int64_t square(std::int32_t left, std::int32_t top, std::int32_t side) const {
        return sums_[index(left + side, top + side)] - sums_[index(left, top + side)] -
               sums_[index(left + side, top)] + sums_[index(left, top)];
    }

private:
    std::size_t index(std::int32_t x, std::int32_t y) const { return static_cast<std::size_t>(y) * stride_ + x; }

    std::size_t stride_;
    std::vector<std::int64_t> sums_;
};

// Twice the square's centre's distance from the sample's, squared: whole
// numbers, so that equal distances compare equal.
std::int64_t offCentre(std::int32_t left, std::int32_t top, std::int32_t side, const Raster& sample) {
    const std::int64_t dx = 2 * std::int64_t(left) + side - sample.width();
    const std::int64_t dy = 2 * std::int64_t(top) + side - sample.height();
    return dx * dx + dy * dy;
}

}  // namespace

FocusPoint attentionFocus(const Raster& sample, double sideFraction) {
    const std::int32_t shorter = std::min(sample.width(), sample.height());
    if (shorter <= 0) return {};
    const auto side =
        static_cast<std::int32_t>(std::clamp(std::lround(std::clamp(sideFraction, 0.0, 1.0) * shorter), 1L, long(shorter)));
    const ScoreSums sums(sample);
    const std::int32_t centredLeft = (sample.width() - side) / 2;
    const std::int32_t centredTop = (sample.height() - side) / 2;
    std::int32_t bestLeft = centredLeft;
    std::int32_t bestTop = centredTop;
    std::int64_t bestScore = sums.square(bestLeft, bestTop, side);
    for (std::int32_t top = 0; top + side <= sample.height(); ++top) {
        for (std::int32_t left = 0; left + side <= sample.width(); ++left) {
            const std::int64_t score = sums.square(left, top, side);
            const bool better = score > bestScore || (score == bestScore && offCentre(left, top, side, sample) <
                                                                               offCentre(bestLeft, bestTop, side, sample));
            if (!better) continue;
            bestScore = score;
            bestLeft = left;
            bestTop = top;
        }
    }
    // Measured from the centred square, so that it gives the picture's own
    // centred square at any size.
    return {0.5 + double(bestLeft - centredLeft) / sample.width(), 0.5 + double(bestTop - centredTop) / sample.height()};
}

// The sample is enough for a face or an object to stand out, and a few
// milliseconds to score.
std::optional<Raster> attentionSample(const RowSource& rows) {
    const std::int64_t longer = std::max(rows.width(), rows.height());
    if (longer <= attentionSampleSide) return stretchToSize(rows, rows.width(), rows.height(), StretchQuality::Smooth);
    const auto scaled = [longer](std::int64_t side) {
        return static_cast<std::int32_t>(std::max<std::int64_t>(1, side * attentionSampleSide / longer));
    };
    return stretchToSize(rows, scaled(rows.width()), scaled(rows.height()), StretchQuality::Smooth);
}
