#include "cli/batch_shard.h"

#include <charconv>

namespace {

// A whole number of all of text, or nothing.
std::optional<std::uint32_t> wholeNumber(const std::string& text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || rest != end) return std::nullopt;
    return value;
}

// FNV-1a over the bytes, then a 64-bit finaliser so that every bit of the
// result depends on every byte and the remainder by N spreads evenly. The
// same on every machine and in every version, as retried and parallel runs
// of one batch must agree.
std::uint64_t stableHash(const std::string& bytes) {
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3u;
    }
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53u;
    hash ^= hash >> 33;
    return hash;
}

}  // namespace

ParsedShard shardNamed(const std::string& text) {
    const std::size_t slash = text.find('/');
    const std::optional<std::uint32_t> index = wholeNumber(text.substr(0, slash));
    const std::uint32_t count = slash == std::string::npos ? 0 : wholeNumber(text.substr(slash + 1)).value_or(0);
    if (!index || count == 0) {
        return {std::nullopt, "--shard takes K/N, two whole numbers with 1 <= K <= N, such as 2/3"};
    }
    if (*index < 1 || *index > count) {
        return {std::nullopt, "--shard " + text + ": the shard K must be 1 to " + std::to_string(count)};
    }
    return {Shard{*index, count}, {}};
}

bool isInShard(const std::filesystem::path& relative, const Shard& shard) {
    return stableHash(relative.generic_string()) % shard.count == shard.index - 1;
}
