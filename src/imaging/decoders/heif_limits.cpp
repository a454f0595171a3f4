#include "imaging/decoders/heif_limits.h"

#include <cstdint>

#include <libheif/heif.h>

#include "imaging/limits.h"
#include "platform/memory.h"

void applyHeifSecurityLimits([[maybe_unused]] heif_context* context) {
#if LIBHEIF_HAVE_VERSION(1, 19, 0)
    // A limit of 0 would switch the check off; neither figure is ever 0.
    heif_security_limits* limits = heif_context_get_security_limits(context);
    limits->max_image_size_pixels = static_cast<std::uint64_t>(maxPicturePixels);
    limits->max_memory_block_size = largestRequestBytes();
#if LIBHEIF_HAVE_VERSION(1, 20, 0)
    // The total came with the second version of the limits.
    if (limits->version >= 2) limits->max_total_memory = largestRequestBytes();
#endif
#endif
}
