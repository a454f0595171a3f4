#pragma once

// A test's own folder of real files, and the command-line tool run on them
// as a user runs it, its output going to files in the folder.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class ToolFolder : public testing::Test {
protected:
    using FileBytes = std::vector<std::uint8_t>;

    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = std::filesystem::temp_directory_path() /
                  ("squarepic-cli-" + std::to_string(::getpid()) + "-" + test);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string& relative) const { return (folder_ / relative).string(); }

    // Writes a file, its folders made as needed; its path.
    std::string write(const std::string& relative, const FileBytes& bytes) const {
        std::filesystem::create_directories((folder_ / relative).parent_path());
        std::ofstream(path(relative), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path(relative);
    }

    FileBytes read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Runs the tool with its arguments quoted, standard output and error
    // going to stdout.txt and stderr.txt; its exit status.
    int runTool(const std::vector<std::string>& arguments) const {
        std::string command = "'" SQUAREPIC_CLI "'";
        for (const std::string& argument : arguments) command += " '" + argument + "'";
        command += " >'" + path("stdout.txt") + "' 2>'" + path("stderr.txt") + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path folder_;
};
