#include "platform/qt/preview_widget.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <optional>

#include "imaging/raster.h"
#include "platform/qt/gbk_text.h"
#include "platform/qt/sunken_edge.h"
#include "window/controls.h"
#include "window/preview_menu.h"
#include "window/picture_box.h"

namespace {

constexpr int edge = 1;
constexpr int eighthsInANotch = 120;  // 15 degrees, as Qt counts a wheel's notch

}  // namespace

PreviewWidget::PreviewWidget(PictureBox& box, QWidget* parent) : QWidget(parent), box_(box) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(fromGbk(previewTooltip));
    setFocusPolicy(Qt::ClickFocus);  // so that the menu key reaches it
}

// The fits and the grounds are each a group of one choice, checked as the
// core has them now; the choice goes to the core after the menu is gone.
void PreviewWidget::showFitMenu(const QPoint& globalPosition) {
    QMenu menu(this);
    QActionGroup fits(&menu);
    QActionGroup grounds(&menu);
    for (const PreviewMenuEntry& entry : previewMenuEntries) {
        if (entry.separatorBefore) menu.addSeparator();
        QAction* action = menu.addAction(fromGbk(entry.text));
        action->setCheckable(true);
        action->setChecked(previewMenuItemChecked(entry.item));
        action->setData(static_cast<int>(entry.item));
        const bool fit = entry.item == PreviewMenuItem::Stretch || entry.item == PreviewMenuItem::Crop ||
                         entry.item == PreviewMenuItem::Pad;
        (fit ? fits : grounds).addAction(action);
    }
    const QAction* chosen = menu.exec(globalPosition);
    if (chosen != nullptr) raisePreviewItemChosen(static_cast<PreviewMenuItem>(chosen->data().toInt()));
}

// From the mouse's right button, or the menu key, which Qt's X11 platform
// turns into a context menu event at the pointer.
void PreviewWidget::contextMenuEvent(QContextMenuEvent* event) {
    showFitMenu(event->globalPos());
    event->accept();
}

// Shift+F10 opens the menu over the preview's middle, as desktops have it
// open a context menu; Qt makes a context menu of the menu key alone.
void PreviewWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        showFitMenu(mapToGlobal(rect().center()));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragFrom_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void PreviewWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - dragFrom_;
    dragFrom_ = at;
    if (!moved.isNull()) raisePreviewDragged(moved.x(), moved.y());
}

void PreviewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) raisePreviewDoubleClicked();
}

// A wheel that reports finer turns than a notch is summed until it makes one.
void PreviewWidget::wheelEvent(QWheelEvent* event) {
    wheelEighths_ += event->angleDelta().y();
    const int notches = wheelEighths_ / eighthsInANotch;
    wheelEighths_ -= notches * eighthsInANotch;
    if (notches != 0) raisePreviewWheel(notches);
    event->accept();
}

void PreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawSunkenEdge(painter, rect(), palette());
    const QRect client = rect().adjusted(edge, edge, -edge, -edge);
    std::optional<Raster> raster = Raster::create(client.width(), client.height());
    if (!raster) return;
    box_.paint(*raster);
    // The raster's 0x00RRGGBB pixels are Qt's RGB32 layout; its unused top
    // byte is set to opaque on the way, as RGB32 asks.
    QImage image(client.width(), client.height(), QImage::Format_RGB32);
    for (int y = 0; y < client.height(); ++y) {
        const std::uint32_t* source = raster->row(y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < client.width(); ++x) target[x] = source[x] | 0xFF000000u;
    }
    painter.drawImage(client.topLeft(), image);
}
