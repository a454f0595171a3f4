#pragma once

#include <string>
#include <vector>

// The program's command-line arguments after its own name, UTF-8. They are
// read from the wide command line, so a file name that the ANSI code page
// cannot spell (what Explorer passes for a file dropped onto the program)
// arrives whole.
std::vector<std::string> commandLineArguments();
