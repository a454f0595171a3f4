/*
 * Encodes pixels made in code into a HEIC or AVIF held in memory, using libheif. writeHeif chooses
 * from the description how the pixels become a heif_image: interleaved RGB, one plane per channel,
 * or 4:2:0 YCbCr. It then attaches colour data and encodes the image with an encoder set up from
 * the same description. It may add a thumbnail and Exif, then serialises the context through a
 * callback that appends to a byte vector. Each libheif object is held by a unique_ptr whose
 * deleter calls its own release function, and each public call brackets its work with heif_init
 * and heif_deinit. Any libheif error becomes a std::runtime_error naming the step.
 */
#include "support/heif_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <libheif/heif.h>

namespace heif_files {

namespace {

// The library in use for one file: its last user's heif_deinit has the
// encoders free what they keep between images (x265 keeps some).
class LibraryInUse {
public:
    LibraryInUse() { heif_init(nullptr); }
    ~LibraryInUse() { heif_deinit(); }
    // Not copyable, so each object pairs exactly one heif_init with one heif_deinit.
    LibraryInUse(const LibraryInUse&) = delete;
    LibraryInUse& operator=(const LibraryInUse&) = delete;
};

// Each deleter hands the object to libheif's matching release or free call, so the aliases below
// free them when they leave scope.
struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct EncoderDeleter {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct OptionsDeleter {
    void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};
struct NclxDeleter {
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;
using EncodingOptions = std::unique_ptr<heif_encoding_options, OptionsDeleter>;
using Nclx = std::unique_ptr<heif_color_profile_nclx, NclxDeleter>;

void check(heif_error error, const char* what) {
    // The message is copied into the exception's string.
    if (error.code != heif_error_Ok) throw std::runtime_error(std::string(what) + ": " + error.message);
}

heif_compression_format formatOf(Codec codec) {
    // Any codec other than Hevc is taken as AV1.
    return codec == Codec::Hevc ? heif_compression_HEVC : heif_compression_AV1;
}

// Interleaved 8-bit red, green, blue and, with alpha, alpha.
Image interleavedImage(const RgbaPixels& pixels, bool withAlpha) {
    heif_image* created = nullptr;
    const heif_chroma chroma = withAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    check(heif_image_create(pixels.width, pixels.height, heif_colorspace_RGB, chroma, &created), "image");
    Image image(created);
    check(heif_image_add_plane(image.get(), heif_channel_interleaved, pixels.width, pixels.height, 8), "plane");
    int stride = 0;
    // A row's stride may be wider than width times channels, so each row starts at y times stride
    // rather than right after the last pixel.
    std::uint8_t* rows = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    const int channels = withAlpha ? 4 : 3;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            // The source always has 4 bytes a pixel; copying only the first 3 drops alpha when it
            // is not wanted. Pixel (2, 1) of a 10-wide image starts at (1 x 10 + 2) x 4 = 48.
            const std::uint8_t* from = pixels.samples.data() + (std::size_t(y) * pixels.width + x) * 4;
            std::memcpy(rows + std::size_t(y) * stride + std::size_t(x) * channels, from, channels);
        }
    }
    return image;
}

// Adds a plane of depth bits to image, of a sample for every step-th pixel
// in each direction, and fills it with the value that sampleOf gives that
// pixel (0 to 255, from its red, green, blue and alpha samples) scaled to
// the depth's largest value and rounded; samples deeper than 8 bits take
// two bytes of the machine's order.
template <typename SampleOf>
void addPlane(heif_image* image, heif_channel channel, const RgbaPixels& pixels, int depth, int step,
              SampleOf sampleOf) {
    // Rounded up so that a partial block at an odd edge still gets a sample: a width of 5 with
    // step 2 gives 3.
    const int width = (pixels.width + step - 1) / step;
    const int height = (pixels.height + step - 1) / step;
    check(heif_image_add_plane(image, channel, width, height, depth), "plane");
    int stride = 0;
    std::uint8_t* rows = heif_image_get_plane(image, channel, &stride);
    // 255 for 8 bits, 1023 for 10, 4095 for 12.
    const double largest = (1u << depth) - 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* to = rows + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            // Each sample comes from the pixel at (x x step, y x step), the top-left of its block.
            const std::size_t pixel = std::size_t(y) * step * pixels.width + std::size_t(x) * step;
            // The clamp keeps chroma in range: pure blue has luma 29.07 and a Cb of 128 + 225.93 /
            // 1.772, about 255.5, held to 255.
            const double value = std::clamp(sampleOf(pixels.samples.data() + pixel * 4), 0.0, 255.0);
            // At 10 bits, 128 becomes 128 x 1023 / 255, about 513.5, written as 514.
            const auto sample = static_cast<std::uint16_t>(std::lround(value * largest / 255));
            if (depth == 8) {
                to[x] = static_cast<std::uint8_t>(sample);
            } else {
                // The two bytes are copied straight from the uint16_t, so their order is the
                // machine's.
                std::memcpy(to + std::size_t(x) * 2, &sample, 2);
            }
        }
    }
}

// One plane a channel, as the identity matrix of lossless AV1 takes them.
Image planarImage(const RgbaPixels& pixels, bool withAlpha, int depth) {
    heif_image* created = nullptr;
    check(heif_image_create(pixels.width, pixels.height, heif_colorspace_RGB, heif_chroma_444, &created), "image");
    Image image(created);
    const heif_channel channels[] = {heif_channel_R, heif_channel_G, heif_channel_B, heif_channel_Alpha};
    // c is captured by value, so each lambda reads its own one of the four RGBA bytes.
    for (int c = 0; c < (withAlpha ? 4 : 3); ++c) {
        addPlane(image.get(), channels[c], pixels, depth, 1,
                 [c](const std::uint8_t* rgba) { return double(rgba[c]); });
    }
    return image;
}

// Luma, and chroma at half resolution each way (4:2:0, a block's top-left
// pixel standing for it), by BT.601's full-range matrix, which libheif's
// default colour description names. Deep lossy AV1 is written from these:
// libaom 3.6 stops on an assertion when given deep 4:4:4.
Image lumaChromaImage(const RgbaPixels& pixels, bool withAlpha, int depth) {
    heif_image* created = nullptr;
    check(heif_image_create(pixels.width, pixels.height, heif_colorspace_YCbCr, heif_chroma_420, &created), "image");
    Image image(created);
    // Luma is sampled at full size; the Cb and Cr lambdas call it again for their block's pixel.
    const auto luma = [](const std::uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; };
    addPlane(image.get(), heif_channel_Y, pixels, depth, 1, luma);
    addPlane(image.get(), heif_channel_Cb, pixels, depth, 2,
             [&](const std::uint8_t* p) { return 128 + (p[2] - luma(p)) / 1.772; });
    addPlane(image.get(), heif_channel_Cr, pixels, depth, 2,
             [&](const std::uint8_t* p) { return 128 + (p[0] - luma(p)) / 1.402; });
    if (withAlpha) {
        addPlane(image.get(), heif_channel_Alpha, pixels, depth, 1, [](const std::uint8_t* p) { return double(p[3]); });
    }
    return image;
}

// The image the description's codec, depth and form are written from.
Image imageToWrite(const HeifDescription& description, const RgbaPixels& pixels) {
    // The order of the checks decides the form. Lossless is always planar RGB, whatever the depth.
    // Otherwise 8 bits gives interleaved RGB, deep AV1 gives 4:2:0 YCbCr, and deep HEVC falls
    // through to planar RGB.
    if (description.lossless) return planarImage(pixels, description.withAlpha, description.bitDepth);
    if (description.bitDepth == 8) return interleavedImage(pixels, description.withAlpha);
    if (description.codec == Codec::Av1) return lumaChromaImage(pixels, description.withAlpha, description.bitDepth);
    return planarImage(pixels, description.withAlpha, description.bitDepth);
}

// The colours multiplied by their alpha, rounded to the nearest level.
RgbaPixels premultiplied(RgbaPixels pixels) {
    // Works on its own copy, taken by value, and leaves alpha unchanged.
    for (std::size_t i = 0; i < pixels.samples.size(); i += 4) {
        const unsigned alpha = pixels.samples[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding 127 before dividing rounds to nearest: colour 200 at alpha 128 gives (25600 +
            // 127) / 255 = 100.
            pixels.samples[i + c] = static_cast<std::uint8_t>((pixels.samples[i + c] * alpha + 127) / 255);
        }
    }
    return pixels;
}

Nclx identityMatrix() {
    Nclx nclx(heif_nclx_color_profile_alloc());
    if (!nclx) throw std::runtime_error("nclx");
    // The identity (GBR) matrix stores the channels unconverted, and full range keeps 0 to 255
    // unscaled.
    nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
    nclx->full_range_flag = 1;
    return nclx;
}

Nclx nclxOf(const Colours& colours) {
    Nclx nclx(heif_nclx_color_profile_alloc());
    if (!nclx) throw std::runtime_error("nclx");
    // The setter reports a matrix code it does not accept as an error, which check turns into an
    // exception.
    check(heif_nclx_color_profile_set_matrix_coefficients(nclx.get(), colours.matrix), "matrix");
    nclx->full_range_flag = colours.fullRange ? 1 : 0;
    return nclx;
}

Nclx nclxToWrite(const HeifDescription& description) {
    // Lossless takes precedence over any colours given; a null result leaves libheif its default
    // description.
    if (description.lossless) return identityMatrix();
    if (description.colours) return nclxOf(*description.colours);
    return nullptr;
}

Encoder encoderFor(const HeifDescription& description) {
    heif_encoder* found = nullptr;
    // A null context asks libheif for an encoder of the format without one.
    check(heif_context_get_encoder_for_format(nullptr, formatOf(description.codec), &found), "encoder");
    Encoder encoder(found);
    if (description.lossless) {
        check(heif_encoder_set_lossless(encoder.get(), 1), "lossless");
        // Lossless also asks for 4:4:4 chroma.
        check(heif_encoder_set_parameter_string(encoder.get(), "chroma", "444"), "chroma");
    } else {
        check(heif_encoder_set_lossy_quality(encoder.get(), description.quality), "quality");
    }
    // 4:2:0 is left to the encoder's default. Other formats are passed as text, "422" or "444",
    // and replace the chroma set above for a lossless HEVC description.
    if (description.codec == Codec::Hevc && description.chroma != 420) {
        check(heif_encoder_set_parameter_string(encoder.get(), "chroma", std::to_string(description.chroma).c_str()),
              "chroma");
    }
    return encoder;
}

heif_error appendBytes(heif_context*, const void* data, std::size_t size, void* userdata) {
    // userdata is the FileBytes that written passes to heif_context_write. Each call appends, so
    // the bytes of any number of calls join in order.
    auto& file = *static_cast<FileBytes*>(userdata);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    file.insert(file.end(), bytes, bytes + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

FileBytes written(heif_context* context) {
    FileBytes file;
    // Value-initialised, so every field but the version and the callback is zero.
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = appendBytes;
    check(heif_context_write(context, &writer, &file), "write");
    return file;
}

}  // namespace

bool canWrite(Codec codec) {
    // The library is initialised just for this query and released on return.
    const LibraryInUse library;
    return heif_have_encoder_for_format(formatOf(codec)) != 0;
}

FileBytes writeHeif(const HeifDescription& description) {
    // Declared first, so it is destroyed last, after every libheif object below has been released.
    const LibraryInUse library;
    // Premultiplying comes before the image is built, so every form of image carries the
    // multiplied colours.
    const RgbaPixels pixels = description.premultiplied ? premultiplied(description.pixels) : description.pixels;
    Image image = imageToWrite(description, pixels);
    if (description.premultiplied) heif_image_set_premultiplied_alpha(image.get(), 1);
    if (!description.profile.empty()) {
        // The bytes go in as an ICC profile of colr type prof.
        check(heif_image_set_raw_color_profile(image.get(), "prof", description.profile.data(),
                                               description.profile.size()),
              "profile");
    }
    // Declared before options, so it outlives options->output_nclx_profile, which points to it
    // during encoding.
    const Nclx nclx = nclxToWrite(description);
    if (nclx) check(heif_image_set_nclx_color_profile(image.get(), nclx.get()), "nclx");

    const Context context(heif_context_alloc());
    const Encoder encoder = encoderFor(description);
    const EncodingOptions options(heif_encoding_options_alloc());
    options->save_alpha_channel = description.withAlpha ? 1 : 0;
    // The EXIF orientation number is cast straight to libheif's orientation enum, which uses the
    // same numbering.
    options->image_orientation = static_cast<heif_orientation>(description.orientation);
    options->output_nclx_profile = nclx.get();
    heif_image_handle* encoded = nullptr;
    check(heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), &encoded), "encode");
    const Handle handle(encoded);
    // The thumbnail is encoded from the same image with the same encoder and options, orientation
    // included.
    if (description.thumbnailSide > 0) {
        heif_image_handle* thumbnail = nullptr;
        check(heif_context_encode_thumbnail(context.get(), image.get(), handle.get(), encoder.get(), options.get(),
                                            description.thumbnailSide, &thumbnail),
              "thumbnail");
        const Handle thumbnailHandle(thumbnail);  // the context keeps the item
    }
    if (!description.exif.empty()) {
        // The Exif item is attached to the main image's handle; its size is narrowed to the int
        // the call takes.
        check(heif_context_add_exif_metadata(context.get(), handle.get(), description.exif.data(),
                                             static_cast<int>(description.exif.size())),
              "exif");
    }
    // Serialised while the context, encoder and handles are still alive; they are freed on return.
    return written(context.get());
}

}  // namespace heif_files
