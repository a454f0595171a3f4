#include "platform/qt/clipboard_paste.h"

#include <QImage>
#include <QMimeData>

#include "platform/qt/local_paths.h"
#include "platform/qt/qt_drag_data.h"

std::vector<std::string> ClipboardPaste::pathsOf(const QMimeData& data) {
    std::vector<std::string> files = QtDragData(data).files();
    if (!files.empty()) return files;
    if (!data.hasImage()) return {};
    std::string path = writePicture(data);
    if (path.empty()) return {};
    return {std::move(path)};
}

// Each paste gets a file of its own, so the square of an earlier paste is
// never drawn from a later one's picture.
std::string ClipboardPaste::writePicture(const QMimeData& data) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull()) return {};
    if (!folder_) folder_ = std::make_unique<QTemporaryDir>();
    if (!folder_->isValid()) return {};
    const QString path = folder_->filePath(QStringLiteral("pasted-%1.png").arg(++pasted_));
    if (!image.save(path, "PNG")) return {};
    return corePathOf(path);
}
