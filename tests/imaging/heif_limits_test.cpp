// The limits libheif is held to: where it has limits of its own (1.19 and
// later, the Windows program's), they are the program's.

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include "imaging/decoders/heif_limits.h"
#include "imaging/limits.h"
#include "platform/memory.h"

namespace {

#if LIBHEIF_HAVE_VERSION(1, 19, 0)

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};

// The decoder first bounds the sides, which libheif turns into an area of
// the side squared; the limits applied after it put the area back to the
// picture limit, and the memory to one request.
TEST(HeifLimits, ReplaceTheSideLimitsAreaAndBoundMemory) {
    const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    ASSERT_NE(context, nullptr);
    heif_context_set_maximum_image_size_limit(context.get(), 1 << 16);
    applyHeifSecurityLimits(context.get());

    const heif_security_limits* limits = heif_context_get_security_limits(context.get());
    EXPECT_EQ(limits->max_image_size_pixels, static_cast<std::uint64_t>(maxPicturePixels));
    EXPECT_EQ(limits->max_memory_block_size, largestRequestBytes());
#if LIBHEIF_HAVE_VERSION(1, 20, 0)
    if (limits->version >= 2) EXPECT_EQ(limits->max_total_memory, largestRequestBytes());
#endif
}

#else

TEST(HeifLimits, ReplaceTheSideLimitsAreaAndBoundMemory) {
    GTEST_SKIP() << "libheif " LIBHEIF_VERSION " has no security limits";
}

#endif

}  // namespace
