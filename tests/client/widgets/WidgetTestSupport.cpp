/*
 * Builds picture material for widget tests and checks what was drawn. Sprite sheets and animated
 * PNGs take their colours from the same index, so a test can tell which frame a widget shows by
 * its colour.
 */
#include "WidgetTestSupport.h"

#include "apng/ApngWriter.h"

#include <QCoreApplication>
#include <QPainter>

namespace widgettest {

void loadApngPlugin()
{
    QCoreApplication::addLibraryPath(KWO_PROGRAM_DIR);
}

QColor frameColor(int index)
{
    // Steps of 37 degrees keep neighbouring frames apart: index 1 gives hue 37, index 10 gives 370
    // % 360 = 10. Going through rgb() leaves a colour in RGB form, as QColor's comparison also
    // looks at the form.
    return QColor(QColor::fromHsv((index * 37) % 360, 255, 255).rgb());
}

QPixmap *spriteSheet(int columns, int rows, const QSize &frame)
{
    auto *sheet = new QPixmap(columns * frame.width(), rows * frame.height());
    QPainter painter(sheet);
    for (int i = 0; i < columns * rows; ++i) {
        // Frames run row by row: with 3 columns, frame 4 lands in column 1 of row 1.
        const QRect cell(QPoint((i % columns) * frame.width(), (i / columns) * frame.height()), frame);
        painter.fillRect(cell, frameColor(i));
        painter.fillRect(QRect(cell.topLeft(), frame / 4), Qt::black); // a mark so frames are not flat
    }
    return sheet;
}

bool writeApng(const QString &path, int frames, int plays, int delayMs)
{
    QVector<apng::ApngFrame> list;
    for (int i = 0; i < frames; ++i) {
        apng::ApngFrame frame;
        frame.image = QImage(24, 12, QImage::Format_ARGB32);
        frame.image.fill(frameColor(i));
        frame.image.setPixelColor(0, 0, Qt::black);
        frame.delayNum = quint16(delayMs);
        frame.delayDen = 1000;
        list.append(frame);
    }
    return apng::ApngWriter::writeFile(path, QSize(24, 12), list, plays);
}

bool hasContent(const QImage &image)
{
    if (image.isNull())
        return false;
    // One pixel that differs from the first is enough, so a flat image of whatever colour counts
    // as empty.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace widgettest
