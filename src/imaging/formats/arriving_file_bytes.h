#pragma once

#include "imaging/formats/arriving_bytes.h"
#include "platform/files.h"

// The rest of an open file, from where its reader stands, as bytes that
// arrive in pieces. The reader must outlive it.
class ArrivingFileBytes final : public ArrivingBytes {
public:
    explicit ArrivingFileBytes(FileReader& file) : file_(file) {}

    std::optional<std::size_t> read(std::uint8_t* into, std::size_t count) override {
        return file_.read(into, count);
    }

private:
    FileReader& file_;
};
