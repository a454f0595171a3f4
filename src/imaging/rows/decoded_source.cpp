#include "imaging/rows/decoded_source.h"

#include <optional>
#include <utility>

#include "app/working_state.h"
#include "imaging/rows/packed_rows.h"
#include "imaging/rows/picture_rows.h"
#include "imaging/rows/stream_or_decode.h"

namespace {

constexpr std::uint32_t compositeBackground = 0xFFFFFF;  // white, as the canvas draws

// Whether the rows a picture is drawn from are the same at every square, so
// that they can be made once: everything but icons, which draw themselves
// with their masks, and two-colour pictures, whose colours are the canvas's.
bool hasFixedRows(const Picture& picture) {
    return !picture.icon && picture.pixelFormat != PixelFormat::OneBit;
}

// Whether the picture's own pixels are rows the stretch reads where they lie.
bool isReadInPlace(const Picture& picture) {
    return picture.pixelFormat == PixelFormat::BgrBottomUp;
}

class DecodedSource : public KeptSource {
public:
    DecodedSource(const Text& path, const FileIdentity& identity, std::shared_ptr<const Picture> picture)
        : path_(Text::copyOf(path.view())), identity_(identity), picture_(std::move(picture)) {}
    DecodedSource(const Text& path, const FileIdentity& identity, std::shared_ptr<PendingPicture> pending)
        : path_(Text::copyOf(path.view())), identity_(identity), pending_(std::move(pending)) {}

    // Whether this is still what the file at path holds: one look at the
    // file's identity, and any doubt says no.
    bool isContentOf(const Text& path) const {
        if (path.view() != path_.view()) return false;
        const std::optional<FileIdentity> now = fileIdentity(path.c_str());
        return now && *now == identity_;
    }

    // False when the source turned out to hold no picture.
    bool draw(WorkCanvas& canvas, std::int32_t edge) {
        if (!takeDecodedPicture()) return false;
        if (edge <= 0) return true;
        prepareRows();
        if (rows_) {
            canvas.drawRows(*rows_, 0, 0, edge, edge);
        } else {
            canvas.drawDecodedPicture(*picture_, 0, 0, edge, edge);
        }
        return true;
    }

private:
    // Waits for a decode still going on; false when it found no picture.
    bool takeDecodedPicture() {
        if (pending_) {
            picture_ = pending_->wait();
            pending_.reset();
        }
        return picture_ || rows_;
    }

    // Rows that cost work to make from the picture (a PNG's composite on
    // white, a palette looked up) are made once; the picture itself is then
    // let go, unless rows read in place are its own.
    void prepareRows() {
        if (rows_ || !hasFixedRows(*picture_)) return;
        if (isReadInPlace(*picture_)) {
            rows_ = pictureRows(*picture_, compositeBackground, 0, 0);
            return;
        }
        const auto pictureRowsOf = pictureRows(*picture_, compositeBackground, 0, 0);
        if (!pictureRowsOf) return;
        std::optional<PackedRows> packed = PackedRows::copyOf(*pictureRowsOf);
        // Without memory for the rows, every square fetches them anew.
        if (!packed) return;
        rows_ = std::make_unique<PackedRows>(std::move(*packed));
        picture_.reset();
    }

    Text path_;
    FileIdentity identity_;
    std::shared_ptr<PendingPicture> pending_;  // until its picture is taken
    std::shared_ptr<const Picture> picture_;
    std::unique_ptr<RowSource> rows_;  // reads picture_ while that is kept
};

DecodedSource* keptDecodedSource() { return static_cast<DecodedSource*>(keptSource()); }

}  // namespace

void keepDecodedSource(const Text& path, const FileIdentity& identity, std::shared_ptr<const Picture> picture) {
    replaceKeptSource(nullptr);  // the old source goes before the new one is held
    replaceKeptSource(std::make_unique<DecodedSource>(path, identity, std::move(picture)));
}

void keepDecodedSource(const Text& path, const FileIdentity& identity, std::shared_ptr<PendingPicture> pending) {
    replaceKeptSource(nullptr);
    replaceKeptSource(std::make_unique<DecodedSource>(path, identity, std::move(pending)));
}

bool drawSourceOnCanvas(const Text& path, WorkCanvas& canvas, std::int32_t edge) {
    if (path.empty()) return false;
    if (DecodedSource* kept = keptDecodedSource(); kept != nullptr && kept->isContentOf(path)) {
        return kept->draw(canvas, edge);
    }
    // The old source goes before the new decode, so that the two are never
    // held together.
    replaceKeptSource(nullptr);
    std::optional<IdentifiedFile> file = readIdentifiedFile(path.c_str());
    if (!file) return false;
    // A JPEG is drawn while it is decoded, its rows kept as they come: the
    // stretch overlaps the decode, and the picture is there for the next
    // square. One too large to be held whole is kept by nobody.
    const StreamDrawing drawing{[&](const RowSource& rows) {
                                    if (edge > 0) canvas.drawRows(rows, 0, 0, edge, edge);
                                },
                                [&] { canvas.clear(); }};
    StreamedOrDecoded outcome = streamOrDecode(file->bytes.view(), JpegRowsKept::All, drawing);
    file->bytes = Bytes();
    if (!outcome.picture) return outcome.streamed;
    // A file that changed while it was read has no identity to keep it by:
    // it is drawn as decoded, and decoded again next time.
    auto source = std::make_unique<DecodedSource>(path, file->identity.value_or(FileIdentity{}),
                                                  std::move(outcome.picture));
    if (!outcome.streamed) source->draw(canvas, edge);
    if (file->identity) replaceKeptSource(std::move(source));
    return true;
}
