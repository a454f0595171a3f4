/*
 * Splits the wide command line with CommandLineToArgvW, converts each argument to UTF-8 and frees
 * the array with LocalFree.
 */
#include "platform/win32/command_line.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/win32/wide_text.h"

namespace {

struct LocalMemoryRelease {
    void operator()(LPWSTR* block) const { ::LocalFree(block); }
};

}  // namespace

std::vector<std::string> commandLineArguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalMemoryRelease> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
    std::vector<std::string> utf8;
    if (arguments == nullptr) return utf8;
    // Index 0 holds the program's own name, so the loop starts at 1.
    for (int i = 1; i < count; ++i) utf8.push_back(utf8FromWide(arguments.get()[i]));
    return utf8;
}
