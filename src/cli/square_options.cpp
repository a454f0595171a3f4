#include "cli/square_options.h"

#include <utility>

namespace {

constexpr char formatOption[] = "--format";

ParsedSquareOptions refuse(std::string reason) { return {std::nullopt, std::move(reason)}; }

// The word of --format, when the argument at i is that option; i then
// stands on its last argument.
std::optional<std::string> formatWord(const std::vector<std::string>& arguments, std::size_t& i) {
    const std::string& argument = arguments[i];
    const std::string joined = std::string(formatOption) + "=";
    if (argument.rfind(joined, 0) == 0) return argument.substr(joined.size());
    if (argument == formatOption && i + 1 < arguments.size()) return arguments[++i];
    return std::nullopt;
}

}  // namespace

ParsedSquareOptions parseSquareOptions(const std::vector<std::string>& arguments) {
    SquareOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--keep-orientation") {
            options.decoding.upright = false;
        } else if (argument == "--keep-colours") {
            options.decoding.toSrgb = false;
        } else if (const std::optional<std::string> word = formatWord(arguments, i)) {
            options.format = outputFormatNamed(*word);
            if (!options.format) return refuse("--format takes bmp, png, jpeg or webp");
        } else if (argument == formatOption) {
            return refuse("--format needs a value");
        } else {
            return refuse("unknown argument " + argument);
        }
    }
    return {options, {}};
}
