#include <QApplication>
#include <string>
#include <vector>

#include "actions/actions.h"
#include "app/lifecycle.h"
#include "platform/qt/qt_host.h"
#include "platform/qt/qt_translations.h"
#include "window/controls.h"
#include "window/given_files.h"

int main(int argc, char** argv) {
    // QApplication takes its own options (-platform, -style and the like)
    // out of argv; what remains are the files to open, as the bytes the
    // file system knows them by.
    QApplication application(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("squarepic"));
    installQtTranslations(application);
    const std::vector<std::string> files = givenFilePaths(std::vector<std::string>(argv + 1, argv + argc));
    QtHost host;
    return startProgram(host, mainWindowHooks(host, actionHandlers(), files));
}
