#include "imaging/decoders/jpeg_limits.h"

#include "imaging/limits.h"
#include "platform/memory.h"

namespace {

// A progressive file may repeat scans without end, and every scan walks the
// whole picture, so a small file could keep the decoder busy for minutes.
// Common encoders write ten scans or a few more; a hundred leaves ample
// room and keeps a hostile file's cost to a few ordinary decodes.
constexpr int maxScans = 100;

std::size_t roundUp(JDIMENSION value, int multiple) {
    const auto step = static_cast<std::size_t>(multiple);
    return (std::size_t(value) + step - 1) / step * step;
}

}  // namespace

// Only decompressors are monitored, and their fields begin with the common ones.
void limitScans(j_common_ptr common) {
    if (reinterpret_cast<j_decompress_ptr>(common)->input_scan_number > maxScans) (*common->err->error_exit)(common);
}

// Files of several scans (progressive ones among them) keep every block
// until the last scan is in. Counted the way the library sizes those
// arrays: each component's blocks rounded up to whole sampling groups.
bool coefficientBytes(jpeg_decompress_struct& decompressor, std::size_t& total) {
    total = 0;
    if (!jpeg_has_multiple_scans(&decompressor)) return true;
    for (int i = 0; i < decompressor.num_components; ++i) {
        const jpeg_component_info& component = decompressor.comp_info[i];
        const std::size_t across = roundUp(component.width_in_blocks, component.h_samp_factor);
        const std::size_t down = roundUp(component.height_in_blocks, component.v_samp_factor);
        std::size_t blocks = 0;
        std::size_t bytes = 0;
        if (!multiplySizes(across, down, blocks) || !multiplySizes(blocks, sizeof(JBLOCK), bytes) ||
            !addSizes(total, bytes, total)) {
            return false;
        }
    }
    return true;
}

bool decodeFits(jpeg_decompress_struct& decompressor, std::size_t keptBytesPerPixel) {
    const JDIMENSION width = decompressor.output_width;
    const JDIMENSION height = decompressor.output_height;
    if (!isAcceptedPictureSize(width, height)) return false;
    const std::size_t kept = std::size_t(width) * height * keptBytesPerPixel;
    std::size_t coefficients = 0;
    std::size_t together = 0;
    return coefficientBytes(decompressor, coefficients) && addSizes(kept, coefficients, together) &&
           memoryCanHold(together);
}
