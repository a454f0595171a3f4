#pragma once

// HEIF files put together box by box, for the tests and fuzz seeds that
// need constructions no encoder writes: a grid of HEVC tiles taken from
// files libheif wrote, with each of its parts open to change.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/formats/picture_size.h"

namespace heif_boxes {

using FileBytes = std::vector<std::uint8_t>;

FileBytes operator+(FileBytes a, const FileBytes& b);
FileBytes big16(std::uint32_t value);
FileBytes big32(std::uint32_t value);
FileBytes box(const char* type, const FileBytes& payload);
FileBytes fullBox(const char* type, std::uint8_t version, const FileBytes& payload);

// An HEVC image item's configuration (its hvcC payload), coded data and
// ispe size, taken from a single-image HEIC.
struct HevcTile {
    FileBytes configuration;
    FileBytes data;
    PictureSize extent;
};
std::optional<HevcTile> hevcTileOf(const FileBytes& heic);

struct GridDescription {
    std::uint8_t rows = 1;
    std::uint8_t columns = 1;
    PictureSize canvas;  // the grid's descriptor says
    PictureSize extent;  // the grid's ispe says
};

// The boxes of a HEIC whose primary image (item 2) is a grid of one HEVC
// tile (item 1): the grid's descriptor (8 bytes) and then the tile's data
// in idat, placed there by iloc (construction method 1). The properties are
// the tile's hvcC (1), its ispe (2) and the grid's (3).
struct GridParts {
    std::uint16_t gridId = 2;
    std::vector<std::uint16_t> tileIds{1};  // the grid's references, row by row
    std::vector<FileBytes> itemInfos;
    std::vector<FileBytes> properties;
    std::vector<FileBytes> associations;  // ipma's entries
    bool associationsApart = false;       // each entry in an ipma box of its own
    std::vector<FileBytes> locations;     // iloc's entries
    FileBytes idat;
};
GridParts gridParts(const HevcTile& tile, const GridDescription& grid);
// A grid of rows x columns tiles of one size, each its own item, given row
// by row: tile i is item i + 1 with hvcC property i + 1, the grid the item
// after the last; the tiles share the first one's ispe. At most 125 tiles.
GridParts gridParts(const std::vector<HevcTile>& tiles, const GridDescription& grid);
FileBytes fileOf(const GridParts& parts);

FileBytes extentProperty(PictureSize size);
FileBytes itemInfo(std::uint16_t id, const char* type);
// An iloc entry (version 1, 32-bit offsets and lengths, no base offset) of
// extents in idat, as offset and length pairs.
FileBytes location(std::uint16_t id, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& extents);
FileBytes association(std::uint16_t id, const FileBytes& properties);

// A change to an honest grid that the standard and libheif could read two
// ways; libheif alone takes each one way or the other.
struct Construction {
    const char* what;
    void (*change)(GridParts&);
};
const std::vector<Construction>& constructionsReadTwoWays();

}  // namespace heif_boxes
