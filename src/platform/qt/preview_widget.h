#pragma once

#include <QPoint>
#include <QWidget>

class PictureBox;

// The preview 图片框1 on the screen: a one-pixel sunken edge around the
// client area, which the core's picture box paints into a raster that is
// then put on the widget as it is. Its context menu chooses the fit; the
// left button drags the picture under a crop, the wheel takes the crop
// closer or wider, and a double click brings it back to its focus. The
// core decides what each of them does.
class PreviewWidget : public QWidget {
public:
    PreviewWidget(PictureBox& box, QWidget* parent);

    // The fit menu at a point of the screen.
    void showFitMenu(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    PictureBox& box_;
    QPoint dragFrom_;
    int wheelEighths_ = 0;  // the wheel's turn not yet a whole notch, in eighths of a degree
};
