/*
 * Attaches a coded stream's colour codes and range to a libheif image as an nclx profile, held by
 * a unique_ptr whose deleter frees it on every return.
 */
#include "imaging/decoders/heif_plugin_support.h"

namespace heif_plugin {

namespace {

struct NclxFreer {
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};
using Nclx = std::unique_ptr<heif_color_profile_nclx, NclxFreer>;

}  // namespace

void describeColours(const ColourDescription& colours, heif_image* image) {
    const Nclx nclx(heif_nclx_color_profile_alloc());
    // When libheif cannot allocate a profile, the image is left without one.
    if (!nclx) return;
    heif_nclx_color_profile_set_color_primaries(nclx.get(), colours.primaries);
    heif_nclx_color_profile_set_transfer_characteristics(nclx.get(), colours.transfer);
    heif_nclx_color_profile_set_matrix_coefficients(nclx.get(), colours.matrix);
    nclx->full_range_flag = colours.fullRange ? 1 : 0;
    heif_image_set_nclx_color_profile(image, nclx.get());
}

}  // namespace heif_plugin
