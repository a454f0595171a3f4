/*
 * Turns the words after batch into BatchOptions: each argument beginning with -- is tried as a
 * switch, then as a valued option, and everything else is an operand, of which the first is SIZE,
 * the second OUTDIR and the rest inputs. The format helpers below map --format words to formats,
 * extensions and encodings.
 */
#include "cli/batch_options.h"

#include <charconv>

#include "cli/fit_options.h"
#include "cli/gbk_conversion.h"
#include "convert/numbers.h"
#include "imaging/draw/canvas.h"

namespace {

constexpr unsigned maxJobs = 256;

ParsedBatchOptions refuse(std::string reason) { return {std::nullopt, std::move(reason)}; }

// A whole decimal number within min..max, all of the text.
std::optional<int> wholeNumber(const std::string& text, int min, int max) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no plus sign or spaces, an empty text is an error, and rest != end refuses
    // trailing text: "12x" and "+4" fail, and "0" fails the --jobs minimum of 1.
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || value < min || value > max) return std::nullopt;
    return value;
}

// Sets the option that takes a value; the reason when it cannot.
std::optional<std::string> setValued(BatchOptions& options, const std::string& name, const std::string& value) {
    // The first branch whose name matches wins; a name no branch claims is refused as unknown.
    if (name == "--format") {
        const std::optional<OutputFormat> format = outputFormatNamed(value);
        if (!format) return "--format takes bmp, png, jpeg, webp or ico";
        options.format = *format;
    } else if (isSaveValueOption(name)) {
        return setSaveValue(options.saving, name, value);
    } else if (isFitOption(name)) {
        return setFitOption(options.fitting, name, value);
    } else if (name == "--jobs") {
        const std::optional<int> jobs = wholeNumber(value, 1, maxJobs);
        if (!jobs) return "--jobs takes a whole number from 1 to " + std::to_string(maxJobs);
        options.jobs = static_cast<unsigned>(*jobs);
    } else if (name == "--shard") {
        ParsedShard shard = shardNamed(value);
        if (!shard.shard) return std::move(shard.error);
        options.shard = shard.shard;
    } else {
        return "unknown option " + name;
    }
    return std::nullopt;
}

// Returns false for a name it does not know, once setSaveSwitch has declined it, so the caller
// goes on to read it as an option with a value; the whole argument is compared, so a switch
// written with =value is not taken here.
bool setSwitch(BatchOptions& options, const std::string& name) {
    if (name == "--recursive") options.recursive = true;
    else if (name == "--overwrite") options.overwrite = true;
    else if (name == "--quiet") options.quiet = true;
    else if (name == "--keep-orientation") options.decoding.upright = false;
    else if (name == "--keep-colours") options.decoding.toSrgb = false;
    else if (name == "--exact") options.exact = true;
    else return setSaveSwitch(options.saving, name);
    return true;
}

}  // namespace

ParsedBatchOptions parseBatchOptions(const std::vector<std::string>& arguments) {
    BatchOptions options;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-", a single-dash word and any word after "--" are operands, kept in their
        // order.
        if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Switches are tried first so that one never takes the next argument as its value.
        if (setSwitch(options, argument)) continue;
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as it is, even one beginning with --: "--format --quiet"
            // sets the format to the word --quiet, which is then refused.
            value = arguments[++i];
        } else {
            return refuse(name + " needs a value");
        }
        if (const std::optional<std::string> reason = setValued(options, name, value)) return refuse(*reason);
    }
    if (operands.size() < 3) return refuse("batch needs SIZE, OUTDIR and at least one INPUT");
    // SIZE is read as the square command reads it.
    options.edge = truncateToInt(textToNumber(utf8ToGbk(operands[0])));
    // The bound is checked on the number after truncation to a whole value.
    if (options.edge < 1 || options.edge > WorkCanvas::maxSize) {
        return refuse("SIZE must come to 1 to " + std::to_string(WorkCanvas::maxSize) + " pixels");
    }
    // Checked only after every argument is read, so --format may come before or after the save
    // options it must suit.
    if (const std::optional<std::string> reason = unsuitedSaveOptions(options.saving, encodingOf(options.format))) {
        return refuse(*reason);
    }
    options.outputFolder = operands[1];
    options.inputs.assign(operands.begin() + 2, operands.end());
    return {std::move(options), {}};
}

std::optional<OutputFormat> outputFormatNamed(const std::string& word) {
    if (word == "bmp") return OutputFormat::Bmp;
    if (word == "png") return OutputFormat::Png;
    // jpg is taken as a second name for jpeg.
    if (word == "jpeg" || word == "jpg") return OutputFormat::Jpeg;
    if (word == "webp") return OutputFormat::Webp;
    if (word == "ico") return OutputFormat::Ico;
    return std::nullopt;
}

const char* extensionOf(OutputFormat format) {
    switch (format) {
    case OutputFormat::Bmp: return ".bmp";
    case OutputFormat::Png: return ".png";
    case OutputFormat::Jpeg: return ".jpg";
    case OutputFormat::Webp: return ".webp";
    case OutputFormat::Ico: return ".ico";
    }
    // Reached only for a value that is none of the enumerators.
    return "";
}

std::optional<SquareEncoding> encodingOf(OutputFormat format) {
    switch (format) {
    case OutputFormat::Bmp: return std::nullopt;
    case OutputFormat::Png: return SquareEncoding::Png;
    case OutputFormat::Jpeg: return SquareEncoding::Jpeg;
    case OutputFormat::Webp: return SquareEncoding::Webp;
    case OutputFormat::Ico: return SquareEncoding::Icon;
    }
    return std::nullopt;
}

// Undoes encodingOf for each format.
OutputFormat outputFormatOf(std::optional<SquareEncoding> encoding) {
    if (!encoding) return OutputFormat::Bmp;
    switch (*encoding) {
    case SquareEncoding::Png: return OutputFormat::Png;
    case SquareEncoding::Jpeg: return OutputFormat::Jpeg;
    case SquareEncoding::Webp: return OutputFormat::Webp;
    case SquareEncoding::Icon: return OutputFormat::Ico;
    }
    return OutputFormat::Bmp;
}
