// Writes what an X window shows as a PNG file and prints the colour at each
// point given, as RRGGBB, one a line: the screenshot of the README and the
// checks of the running program under Xvfb.
// usage: grab_window WINDOW_ID OUT.png [X,Y ...]

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <cstdio>

namespace {

bool printColourAt(const QImage& image, const QString& point) {
    const QStringList coordinates = point.split(QLatin1Char(','));
    bool xRead = false;
    bool yRead = false;
    const int x = coordinates.value(0).toInt(&xRead);
    const int y = coordinates.value(1).toInt(&yRead);
    if (coordinates.size() != 2 || !xRead || !yRead || !image.valid(x, y)) return false;
    std::printf("%06X\n", image.pixel(x, y) & 0xFFFFFFu);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: grab_window WINDOW_ID OUT.png [X,Y ...]\n", stderr);
        return 2;
    }
    bool read = false;
    const WId window = arguments[1].toULongLong(&read, 0);
    if (!read) return 2;
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    if (image.isNull() || !image.save(arguments[2], "PNG")) {
        std::fputs("grab_window: the window could not be saved\n", stderr);
        return 1;
    }
    for (int i = 3; i < arguments.size(); ++i) {
        if (!printColourAt(image, arguments[i])) return 2;
    }
    return 0;
}
