/*
 * Parses the square command's trailing arguments left to right. Each argument is tried first as a
 * switch, then as a name that takes a value, given either after '=' or as the next argument. The
 * first argument that cannot be used stops parsing with its reason.
 */
#include "cli/square_options.h"

#include <utility>

#include "cli/fit_options.h"

namespace {

ParsedSquareOptions refuse(std::string reason) { return {std::nullopt, std::move(reason)}; }

bool setSwitch(SquareOptions& options, const std::string& argument) {
    if (argument == "--keep-orientation") {
        options.decoding.upright = false;
    } else if (argument == "--keep-colours") {
        options.decoding.toSrgb = false;
    } else if (argument == "--exact") {
        options.exact = true;
    } else {
        // Switches not known here fall to the saving switches; false from there lets the caller
        // try the argument as a valued option.
        return setSaveSwitch(options.saving, argument);
    }
    return true;
}

// Sets the option that takes a value; the reason when it cannot.
std::optional<std::string> setValued(SquareOptions& options, const std::string& name, const std::string& value) {
    if (name == "--format") {
        options.format = outputFormatNamed(value);
        if (!options.format) return "--format takes bmp, png, jpeg, webp or ico";
        return std::nullopt;
    }
    if (isSaveValueOption(name)) return setSaveValue(options.saving, name, value);
    if (isFitOption(name)) return setFitOption(options.fitting, name, value);
    return "unknown argument " + name;
}

bool takesValue(const std::string& name) {
    return name == "--format" || isSaveValueOption(name) || isFitOption(name);
}

}  // namespace

ParsedSquareOptions parseSquareOptions(const std::vector<std::string>& arguments) {
    SquareOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (setSwitch(options, argument)) continue;
        const std::size_t equals = argument.find('=');
        // Without '=', equals is npos and substr keeps the whole argument; --quality=80 splits
        // into --quality and 80.
        const std::string name = argument.substr(0, equals);
        if (!takesValue(name)) return refuse("unknown argument " + argument);
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value even if it starts with --, so "--quality
            // --exact" reports a bad quality.
            value = arguments[++i];
        } else {
            return refuse(name + " needs a value");
        }
        if (const std::optional<std::string> reason = setValued(options, name, value)) return refuse(*reason);
    }
    return {options, {}};
}
