#pragma once

// Readers of the files a save writes, whatever their format: what kind of
// file the bytes hold by their signature, and their pixels as the
// libraries decode them, for comparison with the square's bitmap.

#include <cstdint>
#include <optional>
#include <vector>

namespace saved_files {

using FileBytes = std::vector<std::uint8_t>;

enum class SavedKind { Bitmap, Png, Jpeg, Webp, Unknown };

SavedKind kindOf(const FileBytes& file);

// A picture as 0x00RRGGBB values, top row first.
struct SavedPixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// The pixels of a 24-bit bitmap, PNG, JPEG or WebP file; nothing when it is
// none or its library refuses it.
std::optional<SavedPixels> readSaved(const FileBytes& file);

// How far a channel of a smooth picture may move when it is saved as a
// JPEG of quality 92 with full colour and read back.
inline constexpr int savedJpegLoss = 10;

// The largest difference of one colour channel between two pictures of
// the same size.
int largestChannelDifference(const SavedPixels& a, const SavedPixels& b);

}  // namespace saved_files
