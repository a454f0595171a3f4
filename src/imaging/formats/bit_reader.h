#pragma once

#include <cstddef>
#include <cstdint>

#include "app/byte_view.h"

// Reads fields of a few bits, most significant bit first, from untrusted
// bytes: fixed-width fields and the unsigned exponential-Golomb codes of
// video parameter sets. A read past the end, or a code too long for 32
// bits, yields zero and marks the reader failed for good, so a parser can
// read a run of fields and check ok() once.
class BitReader {
public:
    explicit BitReader(ByteView data) : data_(data) {}

    // A field of up to 32 bits.
    std::uint32_t bits(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 1) | bit();
        return ok_ ? value : 0;
    }
    void skip(std::size_t count) {
        if (ok_ && count <= remaining()) {
            position_ += count;
        } else {
            fail();
        }
    }
    // ue(v): n zero bits, a one, then n bits; n above 31 cannot be a
    // 32-bit value and fails.
    std::uint32_t unsignedGolomb() {
        constexpr int longestPrefix = 31;
        int zeros = 0;
        while (ok_ && bit() == 0) {
            if (++zeros > longestPrefix) fail();
        }
        if (!ok_) return 0;
        const std::uint64_t value = ((std::uint64_t(1) << zeros) - 1) + bits(zeros);
        return ok_ ? static_cast<std::uint32_t>(value) : 0;
    }

    bool ok() const { return ok_; }

private:
    std::size_t remaining() const { return data_.size * 8 - position_; }
    std::uint32_t bit() {
        if (!ok_ || remaining() == 0) {
            fail();
            return 0;
        }
        const std::uint8_t byte = data_.data[position_ / 8];
        const std::uint32_t value = (byte >> (7 - position_ % 8)) & 1u;
        ++position_;
        return value;
    }
    void fail() { ok_ = false; }

    ByteView data_;
    std::size_t position_ = 0;
    bool ok_ = true;
};
