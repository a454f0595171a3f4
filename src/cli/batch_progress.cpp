/*
 * Builds the one-line progress report, with counts, rate and time left followed by as much of the
 * current file's name as the terminal width allows, and reads that width.
 */
#include "cli/batch_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace {

std::string clockOf(double seconds) {
    // Rounds to the nearest second: 3725.4 gives 1:02:05, and 65 gives 1:05.
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The last characters of a UTF-8 name that fit room columns, counting a
// character a column; a cut name begins with "...".
std::string tailOf(const std::string& name, std::size_t room) {
    std::size_t characters = 0;
    // UTF-8 continuation bytes are skipped, so this counts characters, not bytes.
    for (char c : name) characters += isContinuationByte(c) ? 0 : 1;
    if (characters <= room) return name;
    if (room <= 3) return "";
    // Example: a name of ten characters in room 6 keeps its last three, shown as "..." and those
    // three.
    const std::size_t keep = room - 3;
    std::size_t at = name.size();
    std::size_t kept = 0;
    while (at > 0 && kept < keep) {
        --at;
        if (!isContinuationByte(name[at])) ++kept;
    }
    return "..." + name.substr(at);
}

}  // namespace

std::string progressLine(std::size_t done, std::size_t total, double seconds, const std::string& current,
                         std::size_t columns) {
    char counts[96];
    if (done > 0 && seconds > 0) {
        const double rate = static_cast<double>(done) / seconds;
        const double left = static_cast<double>(total - done) / rate;
        std::snprintf(counts, sizeof counts, "%zu/%zu  %.1f pictures/s  %s left  ", done, total, rate,
                      clockOf(left).c_str());
    } else {
        std::snprintf(counts, sizeof counts, "%zu/%zu  ", done, total);
    }
    std::string line = counts;
    // One column is left unused; with 80 columns and 30 characters of counts the name gets 49.
    const std::size_t room = columns > line.size() + 1 ? columns - line.size() - 1 : 0;
    return line + tailOf(current, room);
}

std::size_t terminalColumns() {
    winsize size{};
    // The ioctl fails when standard output is no terminal, as when piped, and 80 is used.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}
