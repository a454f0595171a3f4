/*
 * Plans a batch in three passes: each input becomes its files or one refused item, repeated
 * sources are dropped, and outputs that would land on a source or on an earlier item's output are
 * refused; the shard filter runs last. Every comparison uses canonical paths so that different
 * spellings of one file agree.
 */
#include "cli/batch_plan.h"

#include <algorithm>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// A file found, with the path its square keeps.
struct Found {
    fs::path source;
    fs::path relative;
};

// Whether path is folder itself or lies below it; both are canonical.
bool isWithin(const fs::path& path, const fs::path& folder) {
    // Compares whole components, so /a/b lies within /a but /ab does not; the paths must be
    // canonical for this to hold.
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

bool isOutputFolder(const fs::path& folder, const fs::path& outputFolder) {
    std::error_code error;
    return fs::equivalent(folder, outputFolder, error);
}

// The regular files of a folder, sorted, with sub-folders when recursive;
// false when the folder cannot be read.
bool walkFolder(const fs::path& folder, const BatchOptions& options, std::vector<Found>& found) {
    std::vector<Found> files;
    std::error_code error;
    fs::recursive_directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        std::error_code typeError;
        if (entry.is_directory(typeError)) {
            // Recursion into a folder is switched off for every subfolder when not recursive, so
            // only the top level is listed, and always for the output folder.
            if (!options.recursive || isOutputFolder(entry.path(), options.outputFolder)) {
                entries.disable_recursion_pending();
            }
        } else if (entry.is_regular_file(typeError)) {
            files.push_back({entry.path(), entry.path().lexically_relative(folder)});
        }
    }
    // An error from opening or advancing the walk fails the whole folder; subfolders denied by
    // permissions are skipped instead.
    if (error) return false;
    // Sorted after the walk so the order does not depend on how the file system lists entries.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.source < b.source; });
    found.insert(found.end(), files.begin(), files.end());
    return true;
}

fs::path canonicalOf(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    // A path that weakly_canonical cannot resolve falls back to its lexically normalised absolute
    // form.
    return error ? fs::absolute(path, error).lexically_normal() : canonical;
}

// Example: relative a/b/photo.jpeg in Png format with output folder out gives out/a/b/photo.png.
fs::path outputOf(const Found& file, const BatchOptions& options) {
    fs::path name = file.relative.stem();
    name += extensionOf(options.format);
    return fs::path(options.outputFolder) / file.relative.parent_path() / name;
}

// Each input's files, or the reason an input gives none.
std::vector<BatchItem> itemsOfInput(const std::string& input, const BatchOptions& options,
                                    const fs::path& outputFolder) {
    fs::path path(input);
    // A folder named with a trailing separator is the same folder.
    if (!path.has_filename() && path.has_parent_path()) path = path.parent_path();
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return {{path, {}, "does not exist", {}}};
    if (!fs::is_directory(status)) {
        // A file named directly keeps only its file name as relative path, so its square sits at
        // the top of the output folder.
        return {{path, outputOf({path, path.filename()}, options), {}, path.filename()}};
    }
    if (isWithin(canonicalOf(path), outputFolder)) return {{path, {}, "is the output folder or lies inside it", {}}};
    std::vector<Found> found;
    if (!walkFolder(path, options, found)) return {{path, {}, "cannot be read as a folder", {}}};
    std::vector<BatchItem> items;
    for (const Found& file : found) items.push_back({file.source, outputOf(file, options), {}, file.relative});
    return items;
}

}  // namespace

std::vector<BatchItem> planBatch(const BatchOptions& options) {
    const fs::path outputFolder = canonicalOf(options.outputFolder);
    std::vector<BatchItem> items;
    std::set<fs::path> sources;
    for (const std::string& input : options.inputs) {
        for (BatchItem& item : itemsOfInput(input, options, outputFolder)) {
            // A file named twice, directly or through its folders, is worked on once.
            if (item.refusal.empty() && !sources.insert(canonicalOf(item.source)).second) continue;
            items.push_back(std::move(item));
        }
    }
    std::map<fs::path, const BatchItem*> outputs;
    for (BatchItem& item : items) {
        if (!item.refusal.empty()) continue;
        const fs::path output = canonicalOf(item.output);
        // sources holds every file of the batch, even those another shard will take, because the
        // shard filter comes after this.
        if (sources.count(output) != 0) {
            item.refusal = "its square would replace a file of this batch";
        } else if (const auto [first, isNew] = outputs.emplace(output, &item); !isNew) {
            item.refusal = "has the same square as " + first->second->source.string();
        }
    }
    if (options.shard) {
        const auto elsewhere = [&](const BatchItem& item) {
            return !item.relative.empty() && !isInShard(item.relative, *options.shard);
        };
        items.erase(std::remove_if(items.begin(), items.end(), elsewhere), items.end());
    }
    return items;
}
