/*
 * Turns the text values of --fit, --focus and --background into a FitChoice. setFitOption picks
 * one of three parsers by the option's name. Each parser returns nothing for text it cannot use,
 * and setFitOption turns that into the message shown, leaving the choice as it was. Colour values
 * go through colourNamed.
 */
#include "cli/fit_options.h"

#include <charconv>

namespace {

std::optional<Fit> fitNamed(const std::string& text) {
    if (text == "stretch") return Fit::Stretch;
    if (text == "crop") return Fit::Crop;
    if (text == "pad") return Fit::Pad;
    return std::nullopt;
}

// A fraction from 0 to 1 written as a plain decimal number (whatever the
// locale), all of the text.
std::optional<double> fractionOf(const std::string& text) {
    // Only digits and dots pass, which keeps out a leading minus that from_chars would accept, so
    // "-0" is refused, as are spaces and exponents.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // rest != end refuses trailing text such as "0.5.1"; the range test refuses "1.5" while "0"
    // and "1" pass.
    if (error != std::errc() || rest != end || value < 0 || value > 1) return std::nullopt;
    return value;
}

std::optional<CropFocus> focusNamed(const std::string& text) {
    if (text == "centre" || text == "center") return CropFocus{};
    if (text == "attention") return CropFocus{CropFocus::Kind::Attention, {}};
    // The text splits at the first comma, so "0.5,0.5,0.1" is refused: its second part still holds
    // a comma, which fractionOf does not accept.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const std::optional<double> x = fractionOf(text.substr(0, comma));
    const std::optional<double> y = fractionOf(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return CropFocus::at({*x, *y});
}

std::optional<PadGround> groundNamed(const std::string& text) {
    if (text == "transparent") return PadGround{PadGround::Kind::Clear, 0xFFFFFF};
    if (text == "blur") return PadGround{PadGround::Kind::Blur, 0xFFFFFF};
    const std::optional<std::uint32_t> colour = colourNamed(text);
    if (!colour) return std::nullopt;
    return PadGround::of(*colour);
}

}  // namespace

bool isFitOption(const std::string& name) { return name == "--fit" || name == "--focus" || name == "--background"; }

// Any name other than --fit or --focus is handled as --background, so callers check isFitOption
// first.
std::optional<std::string> setFitOption(FitChoice& choice, const std::string& name, const std::string& value) {
    if (name == "--fit") {
        const std::optional<Fit> fit = fitNamed(value);
        if (!fit) return "--fit takes stretch, crop or pad";
        choice.fit = *fit;
    } else if (name == "--focus") {
        const std::optional<CropFocus> focus = focusNamed(value);
        if (!focus) return "--focus takes centre, attention, or X,Y with each a fraction from 0 to 1";
        choice.focus = *focus;
    } else {
        const std::optional<PadGround> ground = groundNamed(value);
        if (!ground) return "--background takes white, black, transparent, blur, or a colour as RRGGBB or #RRGGBB";
        choice.ground = *ground;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> colourNamed(const std::string& text) {
    if (text == "white") return 0xFFFFFF;
    if (text == "black") return 0x000000;
    // Only one leading '#' is dropped; "#" alone leaves empty text, which from_chars refuses.
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    std::uint32_t rgb = 0;
    const char* end = hex.data() + hex.size();
    const auto [rest, error] = std::from_chars(hex.data(), end, rgb, 16);
    // The length test refuses "FFF" and "0FFFFFF" even where from_chars read them whole.
    if (hex.size() != 6 || error != std::errc() || rest != end) return std::nullopt;
    // Swaps the first and third bytes: "FF8000" parses as 0xFF8000 and comes out as 0x0080FF.
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;  // to 0x00BBGGRR
}
