#pragma once

#include <string>
#include <vector>

// `squarepic-cli batch`: squares many pictures at once, one worker a file.
// arguments are those after the word batch. The exit code: 0 when every
// picture was squared or left alone by the rules, 1 when any file failed or
// the output folder cannot be made, 2 for arguments that cannot be used.
int runBatch(const std::vector<std::string>& arguments);
