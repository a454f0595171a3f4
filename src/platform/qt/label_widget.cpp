#include "platform/qt/label_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>

#include "platform/qt/colours.h"
#include "platform/qt/gbk_text.h"

namespace {

// The pieces of a paragraph between the places where a line may break, by
// the Unicode line-breaking rules: after the spaces that end a word, and
// between two ideographs (but not before closing punctuation such as "。").
// Each piece keeps the spaces that follow it.
QStringList breakablePieces(const QString& paragraph) {
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start) pieces.append(paragraph.mid(start, end - start));
        start = end;
    }
    return pieces;
}

// A line as it is measured and drawn: the spaces at its end are not shown.
QString withoutTrailingSpaces(const QString& line) {
    qsizetype length = line.size();
    while (length > 0 && line[length - 1].isSpace()) --length;
    return line.left(length);
}

// Greedy wrapping of one paragraph: a line takes pieces while they fit.
void wrapParagraph(const QString& paragraph, const QFontMetrics& metrics, int width, QStringList& lines) {
    QString line;
    for (const QString& piece : breakablePieces(paragraph)) {
        const QString longer = line + piece;
        if (!line.isEmpty() && metrics.horizontalAdvance(withoutTrailingSpaces(longer)) > width) {
            lines.append(withoutTrailingSpaces(line));
            line = piece;
        } else {
            line = longer;
        }
    }
    lines.append(withoutTrailingSpaces(line));
}

}  // namespace

LabelWidget::LabelWidget(const ControlDescription& description, QWidget* parent)
    : QWidget(parent),
      text_(fromGbk(description.text)),
      textColour_(description.textColour),
      background_(description.background),
      lines_(description.lines) {}

void LabelWidget::setText(const QString& text) {
    text_ = text;
    update();
}

QStringList LabelWidget::wrappedLines(const QString& text, const QFontMetrics& metrics, int width) {
    QString paragraphs = text;
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    for (const QString& paragraph : paragraphs.split(QLatin1Char('\n'))) wrapParagraph(paragraph, metrics, width, lines);
    return lines;
}

// Wrapped lines follow each other at the height of the label's font, as
// the layout was made for, whatever fallback font draws their characters.
void LabelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), qtColourOf(background_, palette()));
    painter.setPen(qtColourOf(textColour_, palette()));
    const QFontMetrics metrics(font());
    if (lines_ == LabelLines::OneLine) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
        return;
    }
    int top = 0;
    for (const QString& line : wrappedLines(text_, metrics, width())) {
        painter.drawText(QRect(0, top, width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                         line);
        top += metrics.height();
    }
}
