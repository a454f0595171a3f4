#pragma once

#include <string>
#include <vector>

// The files named on the program's command line, as the core carries file
// names: UTF-8, and absolute. They are made absolute against the folder the
// program was started from, so this runs before start-up enters the
// program's own folder; a name that cannot be made absolute stays as given.
std::vector<std::string> givenFilePaths(const std::vector<std::string>& arguments);
