#pragma once

#include <cstddef>
#include <string>

// The progress line a batch keeps up to date on a terminal: done/total,
// pictures per second, time left and the file being worked on, cut to
// fit columns characters.
std::string progressLine(std::size_t done, std::size_t total, double seconds, const std::string& current,
                         std::size_t columns);

// The width of the terminal on standard output; 80 when it cannot be had.
std::size_t terminalColumns();
