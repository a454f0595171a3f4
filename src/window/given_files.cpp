/*
 * Maps each command-line argument, in order, to an absolute UTF-8 path, one output string per
 * argument.
 */
#include "window/given_files.h"

#include <filesystem>
#include <system_error>

namespace {

std::string absolutePath(const std::string& name) {
    if (name.empty()) return name;
    std::error_code failed;
    const std::filesystem::path path = std::filesystem::absolute(std::filesystem::u8path(name), failed);
    // The error_code overload does not throw; on failure the name passes through unchanged.
    return failed ? name : path.u8string();
}

}  // namespace

std::vector<std::string> givenFilePaths(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    paths.reserve(arguments.size());
    for (const std::string& argument : arguments) paths.push_back(absolutePath(argument));
    return paths;
}
