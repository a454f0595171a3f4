#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Bytes that arrive a piece at a time, from where they stand onwards, so
// that a decoder need not hold them all: the rest of a file beyond what is
// already read, for one.
class ArrivingBytes {
public:
    ArrivingBytes() = default;
    ArrivingBytes(const ArrivingBytes&) = delete;
    ArrivingBytes& operator=(const ArrivingBytes&) = delete;
    virtual ~ArrivingBytes() = default;

    // Reads the next bytes into into until count are in or the bytes end;
    // the number read (fewer than count only at the end), or nothing on an
    // error.
    virtual std::optional<std::size_t> read(std::uint8_t* into, std::size_t count) = 0;
};
