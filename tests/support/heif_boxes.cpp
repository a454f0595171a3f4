/*
 * Builds the bytes of ISO base media boxes by hand and assembles them into a HEIC whose primary
 * item is a grid of HEVC tiles. hevcTileOf lifts a tile's hvcC payload, coded data and size out of
 * a file libheif wrote. gridParts turns one or more tiles into a GridParts of loose box entries,
 * and fileOf wraps those entries in ftyp and meta. Between gridParts and fileOf a caller may edit
 * the parts, which is what the changes listed by constructionsReadTwoWays do.
 */
#include "support/heif_boxes.h"

#include <algorithm>

#include "app/byte_view.h"
#include "imaging/decoders/heif_items.h"

namespace heif_boxes {

namespace {

FileBytes fourCc(const char* type) { return FileBytes(type, type + 4); }

FileBytes joined(const std::vector<FileBytes>& parts) {
    FileBytes all;
    for (const FileBytes& part : parts) all = all + part;
    return all;
}

FileBytes bytesOf(ByteView view) { return FileBytes(view.data, view.data + view.size); }

constexpr std::uint32_t descriptorSize = 8;

}  // namespace

FileBytes operator+(FileBytes a, const FileBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Only the low 16 bits are kept, so 70000 (0x11170) comes out as 0x11 0x70.
FileBytes big16(std::uint32_t value) { return {std::uint8_t(value >> 8), std::uint8_t(value)}; }
FileBytes big32(std::uint32_t value) { return big16(value >> 16) + big16(value); }
// The size field counts its own 4 bytes and the 4-byte type, so a 10-byte payload gives a box of
// 18.
FileBytes box(const char* type, const FileBytes& payload) {
    return big32(static_cast<std::uint32_t>(8 + payload.size())) + fourCc(type) + payload;
}
// The version byte is followed by three zero bytes of flags; no caller here sets a flag.
FileBytes fullBox(const char* type, std::uint8_t version, const FileBytes& payload) {
    return box(type, FileBytes{version, 0, 0, 0} + payload);
}

// Takes the first hvc1 item the reader yields. It gives nullopt unless that item's data sits in
// exactly one extent and it has both an hvcC and an ispe, and also when readHeifItems rejects the
// file.
std::optional<HevcTile> hevcTileOf(const FileBytes& heic) {
    const std::optional<HeifItems> items = readHeifItems({heic.data(), heic.size()});
    if (!items) return std::nullopt;
    const auto tile =
        std::find_if(items->begin(), items->end(), [](const auto& item) { return item.second.type == "hvc1"; });
    if (tile == items->end() || tile->second.dataExtents.size() != 1 || tile->second.hevcConfigurations.empty() ||
        !tile->second.extent) {
        return std::nullopt;
    }
    const HeifItem& item = tile->second;
    return HevcTile{bytesOf(item.hevcConfigurations[0]), bytesOf(item.dataExtents[0]), *item.extent};
}

FileBytes extentProperty(PictureSize size) {
    return fullBox("ispe", 0, big32(std::uint32_t(size.width)) + big32(std::uint32_t(size.height)));
}
FileBytes itemInfo(std::uint16_t id, const char* type) {
    // A version 2 item info: the item's id, a protection index of 0, the item type, and an empty
    // name ended by its single zero byte.
    return fullBox("infe", 2, big16(id) + big16(0) + fourCc(type) + FileBytes{0});
}
FileBytes location(std::uint16_t id, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& extents) {
    // After the id come construction method 1 (data in idat) and data reference index 0; with no
    // base offset, the extent count follows directly.
    FileBytes entry = big16(id) + big16(1) + big16(0) + big16(std::uint16_t(extents.size()));
    for (const auto& [offset, length] : extents) entry = entry + big32(offset) + big32(length);
    return entry;
}
FileBytes association(std::uint16_t id, const FileBytes& properties) {
    // The count byte is the number of property bytes. That equals the number of associations only
    // because each one is a single byte: the top bit marks it essential and the low seven bits
    // give its 1-based index into ipco.
    return big16(id) + FileBytes{std::uint8_t(properties.size())} + properties;
}

GridParts gridParts(const HevcTile& tile, const GridDescription& grid) {
    // Version 0 and flags 0 (16-bit output sizes), then rows and columns less one, then the
    // canvas: exactly descriptorSize bytes. big16 cuts a canvas side over 65535 to its low 16
    // bits.
    const FileBytes descriptor = FileBytes{0, 0, std::uint8_t(grid.rows - 1), std::uint8_t(grid.columns - 1)} +
                                 big16(std::uint32_t(grid.canvas.width)) + big16(std::uint32_t(grid.canvas.height));
    GridParts parts;
    parts.itemInfos = {itemInfo(1, "hvc1"), itemInfo(2, "grid")};
    parts.properties = {box("hvcC", tile.configuration), extentProperty(tile.extent), extentProperty(grid.extent)};
    // Item 1 gets hvcC (0x81, marked essential) and its ispe (2); the grid gets its own ispe (3).
    parts.associations = {association(1, {0x81, 0x02}), association(2, {0x03})};
    parts.idat = descriptor + tile.data;
    // The tile's data starts right after the descriptor, so its extent's offset is descriptorSize.
    parts.locations = {location(1, {{descriptorSize, std::uint32_t(tile.data.size())}}),
                       location(2, {{0, descriptorSize}})};
    return parts;
}

GridParts gridParts(const std::vector<HevcTile>& tiles, const GridDescription& grid) {
    const auto count = static_cast<std::uint16_t>(tiles.size());
    GridParts parts;
    parts.gridId = count + 1;
    // tileIds starts as {1} for the one-tile form; the loop refills it.
    parts.tileIds.clear();
    parts.idat = FileBytes{0, 0, std::uint8_t(grid.rows - 1), std::uint8_t(grid.columns - 1)} +
                 big16(std::uint32_t(grid.canvas.width)) + big16(std::uint32_t(grid.canvas.height));
    // These are property indices after the tiles' hvcC boxes. With 4 tiles, the hvcC boxes are 1
    // to 4, the shared tile ispe is 5, the grid's ispe is 6, and the grid item is 5. They must fit
    // seven index bits, so count + 2 is at most 127.
    const auto tileExtent = std::uint8_t(count + 1);
    const auto gridExtent = std::uint8_t(count + 2);
    for (std::uint16_t i = 0; i < count; ++i) {
        const auto id = std::uint16_t(i + 1);
        parts.tileIds.push_back(id);
        parts.itemInfos.push_back(itemInfo(id, "hvc1"));
        parts.properties.push_back(box("hvcC", tiles[i].configuration));
        parts.associations.push_back(association(id, {std::uint8_t(0x80 | id), tileExtent}));
        // The offset is idat's size before this tile's data is appended, so the first tile lies at
        // 8 and each next one right after the last.
        parts.locations.push_back(
            location(id, {{std::uint32_t(parts.idat.size()), std::uint32_t(tiles[i].data.size())}}));
        parts.idat = parts.idat + tiles[i].data;
    }
    parts.itemInfos.push_back(itemInfo(parts.gridId, "grid"));
    // tiles.front() needs at least one tile.
    parts.properties.push_back(extentProperty(tiles.front().extent));
    parts.properties.push_back(extentProperty(grid.extent));
    parts.associations.push_back(association(parts.gridId, {gridExtent}));
    parts.locations.push_back(location(parts.gridId, {{0, descriptorSize}}));
    return parts;
}

FileBytes fileOf(const GridParts& parts) {
    // Major brand heic, minor version 0, compatible brands mif1 and heic.
    const FileBytes ftyp = box("ftyp", fourCc("heic") + big32(0) + fourCc("mif1") + fourCc("heic"));
    const auto ipma = [](const std::vector<FileBytes>& entries) {
        return fullBox("ipma", 0, big32(std::uint32_t(entries.size())) + joined(entries));
    };
    FileBytes references;
    for (const std::uint16_t id : parts.tileIds) references = references + big16(id);
    FileBytes ipmas = ipma(parts.associations);
    // With associationsApart set, each entry gets its own ipma box in place of the single box
    // holding them all.
    if (parts.associationsApart) {
        ipmas.clear();
        for (const FileBytes& entry : parts.associations) ipmas = ipmas + ipma({entry});
    }
    // pitm names the grid as primary, and iref's dimg links it to its tiles in tileIds order. iloc
    // version 1 with 0x44 0x00 gives 4-byte offsets and lengths with no base offset, matching what
    // location writes.
    const FileBytes meta = fullBox(
        "meta", 0,
        fullBox("hdlr", 0, big32(0) + fourCc("pict") + big32(0) + big32(0) + big32(0) + FileBytes{0}) +
            fullBox("pitm", 0, big16(parts.gridId)) +
            fullBox("iinf", 0, big16(std::uint16_t(parts.itemInfos.size())) + joined(parts.itemInfos)) +
            fullBox("iref", 0, box("dimg", big16(parts.gridId) + big16(std::uint32_t(parts.tileIds.size())) +
                                               references)) +
            box("iprp", box("ipco", joined(parts.properties)) + ipmas) + box("idat", parts.idat) +
            fullBox("iloc", 1, FileBytes{0x44, 0x00} + big16(std::uint16_t(parts.locations.size())) +
                                   joined(parts.locations)));
    return ftyp + meta;
}

const std::vector<Construction>& constructionsReadTwoWays() {
    // Built once, on the first call; the capture-less lambdas convert to the plain function
    // pointers Construction holds. Each change assumes the one-tile layout, where locations[1] is
    // item 2's and associations[0] is item 1's.
    static const std::vector<Construction> constructions = {
        // The standard reads a length of 0 as the rest of idat, libheif as
        // nothing: the grid's descriptor would be the second extent's
        // bytes to libheif, here the tile's first eight.
        {"an extent of length 0",
         [](GridParts& p) { p.locations[1] = location(2, {{descriptorSize, 0}, {0, descriptorSize}}); }},
        {"a derived image's data in two extents", [](GridParts& p) { p.locations[1] = location(2, {{0, 4}, {4, 4}}); }},
        {"an item placed twice", [](GridParts& p) { p.locations.push_back(location(2, {{0, descriptorSize}})); }},
        {"an item described twice", [](GridParts& p) { p.itemInfos.push_back(itemInfo(2, "grid")); }},
        // Each entry of an item once had the whole item's data read again:
        // a megabyte of them took minutes.
        {"an item's properties given twice", [](GridParts& p) { p.associations.push_back(association(1, {0x81})); }},
        {"a property given an item twice", [](GridParts& p) { p.associations[0] = association(1, {0x81, 0x02, 0x81}); }},
        {"an item listed in two ipma boxes",
         [](GridParts& p) {
             // Item 1's first entry stays in the first ipma box, and the entry pushed next lands
             // in a box of its own.
             p.associationsApart = true;
             p.associations.push_back(association(1, {0x81}));
         }},
        {"two sizes for an item",
         [](GridParts& p) {
             // A fourth ispe is appended after the three properties, so index 4 names it.
             p.properties.push_back(extentProperty({4096, 4096}));
             p.associations[0] = association(1, {0x81, 0x02, 0x04});
         }},
        // libheif reads 4-byte lengths whatever the hvcC says; byte 21 of
        // its payload holds the length's size less one in its low bits.
        {"NAL lengths of 2 bytes", [](GridParts& p) { p.properties[0][8 + 21] = 0xFD; }},
    };
    // A reference to the static, valid for the rest of the program.
    return constructions;
}

}  // namespace heif_boxes
