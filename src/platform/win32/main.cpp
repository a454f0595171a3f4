/*
 * Starts the program on a Win32 host with the main window's hooks, the action handlers and the
 * files named on the command line.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "actions/actions.h"
#include "app/lifecycle.h"
#include "platform/win32/command_line.h"
#include "platform/win32/win32_host.h"
#include "window/controls.h"
#include "window/given_files.h"

int main() {
    Win32Host host(::GetModuleHandleW(nullptr));
    return startProgram(host, mainWindowHooks(host, actionHandlers(), givenFilePaths(commandLineArguments())));
}
