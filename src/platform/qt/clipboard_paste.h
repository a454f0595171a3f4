#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

class QMimeData;

// What the paste key hands the core, as a drop would hand it: the copied
// files, or a copied picture written to a PNG file of the program's own,
// in a folder that goes with the window.
class ClipboardPaste {
public:
    // The paths the clipboard's data gives (UTF-8); none when it holds
    // neither files nor a picture, or the picture cannot be written.
    std::vector<std::string> pathsOf(const QMimeData& data);

private:
    std::string writePicture(const QMimeData& data);

    std::unique_ptr<QTemporaryDir> folder_;
    int pasted_ = 0;
};
