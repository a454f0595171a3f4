#include "imaging/decoders/heif_items.h"

#include <cstring>
#include <set>

#include "imaging/formats/byte_reader.h"

namespace {

struct Box {
    char type[4] = {};
    ByteView payload;

    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

// The boxes one after another in data. A box whose size runs past data,
// or is too small for its own header, fails the walk.
class BoxWalk {
public:
    explicit BoxWalk(ByteView data) : reader_(data), data_(data) {}

    std::optional<Box> next() {
        if (reader_.atEnd() || !reader_.ok()) return std::nullopt;
        const std::size_t start = reader_.position();
        std::uint64_t size = reader_.u32BigEndian();
        Box box;
        const ByteView type = reader_.bytes(4);
        if (!reader_.ok()) return std::nullopt;
        std::memcpy(box.type, type.data, 4);
        if (size == 1) size = (std::uint64_t(reader_.u32BigEndian()) << 32) | reader_.u32BigEndian();
        if (size == 0) size = data_.size - start;  // to the end of its parent
        const std::size_t header = reader_.position() - start;
        if (!reader_.ok() || size < header || size - header > reader_.remaining()) {
            reader_.fail();
            return std::nullopt;
        }
        box.payload = reader_.bytes(static_cast<std::size_t>(size - header));
        return box;
    }
    bool ok() const { return reader_.ok(); }

private:
    ByteReader reader_;
    ByteView data_;
};

using Children = std::map<std::string, ByteView>;

// The children of data, by type. Nothing when a child is malformed, or
// when a type that must stand once (any, unless only is given) repeats.
std::optional<Children> childrenOf(ByteView data, const char* only = nullptr) {
    Children children;
    BoxWalk walk(data);
    while (const std::optional<Box> box = walk.next()) {
        const bool mustBeOne = only == nullptr || box->is(only);
        if (!children.emplace(std::string(box->type, 4), box->payload).second && mustBeOne) return std::nullopt;
    }
    if (!walk.ok()) return std::nullopt;
    return children;
}

// A full box's payload after its version and flags.
struct FullBox {
    unsigned version = 0;
    std::uint32_t flags = 0;
};
FullBox readFullBoxHeader(ByteReader& reader) {
    const std::uint32_t word = reader.u32BigEndian();
    return FullBox{word >> 24, word & 0xFFFFFF};
}

// An unsigned big-endian field of 0, 4 or 8 bytes, as iloc sizes them.
std::uint64_t readSized(ByteReader& reader, unsigned size) {
    if (size == 0) return 0;
    if (size == 4) return reader.u32BigEndian();
    if (size == 8) return (std::uint64_t(reader.u32BigEndian()) << 32) | reader.u32BigEndian();
    reader.fail();
    return 0;
}

std::uint32_t readItemId(ByteReader& reader, bool wide) { return wide ? reader.u32BigEndian() : reader.u16BigEndian(); }

// iinf: each infe of version 2 or 3 names its item's type.
bool readItemTypes(ByteView iinf, HeifItems& items) {
    ByteReader reader(iinf);
    const FullBox header = readFullBoxHeader(reader);
    reader.skip(header.version == 0 ? 2 : 4);  // the entry count; the boxes that follow say it again
    if (!reader.ok()) return false;
    BoxWalk walk(reader.bytes(reader.remaining()));
    while (const std::optional<Box> box = walk.next()) {
        if (!box->is("infe")) continue;
        ByteReader entry(box->payload);
        const FullBox infe = readFullBoxHeader(entry);
        if (infe.version < 2) continue;  // no item type before version 2
        const std::uint32_t id = readItemId(entry, infe.version >= 3);
        entry.skip(2);  // item_protection_index
        const ByteView type = entry.bytes(4);
        if (!entry.ok() || items.count(id) != 0) return false;
        items[id].type.assign(reinterpret_cast<const char*>(type.data), 4);
    }
    return walk.ok();
}

// The bytes [offset, offset + length) of source. Length 0, which the
// standard reads as the rest of the source and libheif as nothing, is
// refused.
std::optional<ByteView> slice(ByteView source, std::uint64_t offset, std::uint64_t length) {
    if (length == 0 || offset > source.size || length > source.size - offset) return std::nullopt;
    return ByteView{source.data + offset, static_cast<std::size_t>(length)};
}

struct ItemLocations {
    unsigned offsetSize = 0;
    unsigned lengthSize = 0;
    unsigned baseOffsetSize = 0;
    unsigned indexSize = 0;
};

// Where the items' data may lie, and how much of it all items together
// may claim: no more than the file holds, so that extents repeated or
// overlapping cannot make one item's data, as libheif joins it, many
// times larger than the file.
struct DataSources {
    ByteView file;
    ByteView idat;
    std::uint64_t unclaimed = 0;
    std::set<std::uint32_t> placed;  // the items iloc has listed so far
};

// One item's entry of iloc. Data in the file (construction method 0) or
// in idat (1) is placed; data in other items or other files is not, and
// libheif reads none of it for the images checked here. Entries of items
// that iinf does not list are read past.
bool readItemLocation(ByteReader& reader, const FullBox& header, const ItemLocations& sizes, DataSources& sources,
                      HeifItems& items) {
    const std::uint32_t id = readItemId(reader, header.version >= 2);
    if (!sources.placed.insert(id).second) return false;
    const auto item = items.find(id);
    const unsigned method = header.version >= 1 ? reader.u16BigEndian() & 0x0F : 0;
    const unsigned dataReference = reader.u16BigEndian();
    const std::uint64_t base = readSized(reader, sizes.baseOffsetSize);
    const unsigned extents = reader.u16BigEndian();
    const bool placed = item != items.end() && dataReference == 0 && (method == 0 || method == 1);
    for (unsigned i = 0; i < extents && reader.ok(); ++i) {
        if (header.version >= 1) readSized(reader, sizes.indexSize);
        const std::uint64_t offset = readSized(reader, sizes.offsetSize);
        const std::uint64_t length = readSized(reader, sizes.lengthSize);
        if (!placed || !reader.ok()) continue;
        const ByteView source = method == 0 ? sources.file : sources.idat;
        const std::optional<ByteView> extent = offset > UINT64_MAX - base ? std::nullopt : slice(source, base + offset, length);
        if (!extent || extent->size > sources.unclaimed) return false;
        sources.unclaimed -= extent->size;
        item->second.dataExtents.push_back(*extent);
    }
    return reader.ok();
}

bool readItemLocations(ByteView iloc, ByteView file, ByteView idat, HeifItems& items) {
    ByteReader reader(iloc);
    const FullBox header = readFullBoxHeader(reader);
    const unsigned first = reader.u8();
    const unsigned second = reader.u8();
    const ItemLocations sizes{first >> 4, first & 0x0F, second >> 4, second & 0x0F};
    DataSources sources{file, idat, file.size, {}};
    const std::uint32_t count = header.version >= 2 ? reader.u32BigEndian() : reader.u16BigEndian();
    for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
        if (!readItemLocation(reader, header, sizes, sources, items)) return false;
    }
    return reader.ok();
}

// ipco's properties in order: ipma refers to them from 1 on.
std::optional<std::vector<Box>> readPropertyList(ByteView ipco) {
    std::vector<Box> properties;
    BoxWalk walk(ipco);
    while (const std::optional<Box> box = walk.next()) properties.push_back(*box);
    if (!walk.ok()) return std::nullopt;
    return properties;
}

// An ispe property's size; nothing when a second one comes or it is cut.
bool readExtent(const Box& property, HeifItem& item) {
    ByteReader extent(property.payload);
    readFullBoxHeader(extent);
    const std::uint32_t width = extent.u32BigEndian();
    const std::uint32_t height = extent.u32BigEndian();
    if (!extent.ok() || item.extent) return false;
    item.extent = PictureSize{width, height};
    return true;
}

// irot's angle and imir's axis are the low bits of their one byte; clap's
// crop is only noted.
std::optional<HeifTransform> transformOf(const Box& property) {
    const std::uint8_t low = property.payload.empty() ? 0 : property.payload.data[0];
    if (property.is("irot")) return HeifTransform{HeifTransform::Kind::Rotation, low & 3u};
    if (property.is("imir")) return HeifTransform{HeifTransform::Kind::Mirror, low & 1u};
    if (property.is("clap")) return HeifTransform{HeifTransform::Kind::Crop, 0};
    return std::nullopt;
}

// One item's properties: the ones this check needs, its ispe, its hvcC
// boxes and its transformations. Index 0 is no property, and libheif refuses one beyond the list.
bool readItemAssociations(ByteReader& reader, bool wideIndex, const std::vector<Box>& properties, HeifItem* item) {
    std::set<unsigned> given;
    const unsigned associations = reader.u8();
    for (unsigned a = 0; a < associations && reader.ok(); ++a) {
        const unsigned index = wideIndex ? reader.u16BigEndian() & 0x7FFF : reader.u8() & 0x7F;
        if (!given.insert(index).second) return false;
        if (item == nullptr || index == 0 || index > properties.size()) continue;
        const Box& property = properties[index - 1];
        if (property.is("hvcC")) item->hevcConfigurations.push_back(property.payload);
        if (property.is("ispe") && !readExtent(property, *item)) return false;
        if (const std::optional<HeifTransform> transform = transformOf(property)) item->transforms.push_back(*transform);
    }
    return reader.ok();
}

// The properties one ipma box gives each item listed in iinf. An item
// listed before, in this box or an earlier one, is refused.
bool readAssociations(ByteView ipma, const std::vector<Box>& properties, HeifItems& items,
                      std::set<std::uint32_t>& listed) {
    ByteReader reader(ipma);
    const FullBox header = readFullBoxHeader(reader);
    const std::uint32_t count = reader.u32BigEndian();
    const bool wideIndex = (header.flags & 1) != 0;
    for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
        const std::uint32_t id = readItemId(reader, header.version >= 1);
        if (!listed.insert(id).second) return false;
        const auto item = items.find(id);
        if (!readItemAssociations(reader, wideIndex, properties, item == items.end() ? nullptr : &item->second)) {
            return false;
        }
    }
    return reader.ok();
}

// iprp holds one ipco and any number of ipma boxes, which libheif joins
// into one list in their order (some encoders write a box per item).
bool readItemProperties(ByteView iprp, HeifItems& items) {
    const std::optional<Children> children = childrenOf(iprp, "ipco");
    if (!children || children->count("ipco") == 0) return false;
    const std::optional<std::vector<Box>> properties = readPropertyList(children->at("ipco"));
    if (!properties) return false;
    std::set<std::uint32_t> listed;
    BoxWalk walk(iprp);
    while (const std::optional<Box> box = walk.next()) {
        if (box->is("ipma") && !readAssociations(box->payload, *properties, items, listed)) return false;
    }
    return walk.ok();
}

// pitm: the primary item's number, 16 bits before version 1.
void markPrimary(ByteView pitm, HeifItems& items) {
    ByteReader reader(pitm);
    const FullBox header = readFullBoxHeader(reader);
    const std::uint32_t id = readItemId(reader, header.version >= 1);
    const auto item = items.find(id);
    if (reader.ok() && item != items.end()) item->second.primary = true;
}

}  // namespace

std::optional<HeifItems> readHeifItems(ByteView file) {
    const std::optional<Children> top = childrenOf(file, "meta");
    if (!top || top->count("meta") == 0) return std::nullopt;
    ByteReader metaReader(top->at("meta"));
    readFullBoxHeader(metaReader);
    if (!metaReader.ok()) return std::nullopt;
    const std::optional<Children> meta = childrenOf(metaReader.bytes(metaReader.remaining()));
    if (!meta) return std::nullopt;

    HeifItems items;
    const auto part = [&](const char* type) {
        const auto found = meta->find(type);
        return found == meta->end() ? ByteView{} : found->second;
    };
    if (meta->count("iinf") != 0 && !readItemTypes(part("iinf"), items)) return std::nullopt;
    if (meta->count("iloc") != 0 && !readItemLocations(part("iloc"), file, part("idat"), items)) return std::nullopt;
    if (meta->count("iprp") != 0 && !readItemProperties(part("iprp"), items)) return std::nullopt;
    if (meta->count("pitm") != 0) markPrimary(part("pitm"), items);
    return items;
}
