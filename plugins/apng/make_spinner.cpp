// Draws the login button's busy spinner as an endless animated PNG:
//   apng-make-spinner <output> [side in pixels]
// The picture shipped in the login resources is made with it.
#include "apng/ApngWriter.h"

#include <QPainter>
#include <QPen>
#include <QTextStream>
#include <QVector>

int main(int argc, char **argv)
{
    QTextStream err(stderr);
    if (argc < 2 || argc > 3) {
        err << "usage: apng-make-spinner <output> [side]\n";
        return 2;
    }
    const int side = argc == 3 ? QString::fromLocal8Bit(argv[2]).toInt() : 16;
    if (side < 8 || side > 256) {
        err << "side must lie between 8 and 256\n";
        return 2;
    }
    constexpr int kFrames = 12;
    QVector<apng::ApngFrame> frames;
    for (int i = 0; i < kFrames; ++i) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = qMax<qreal>(2.0, side / 8.0);
        const QRectF ring(width / 2 + 0.5, width / 2 + 0.5, side - width - 1, side - width - 1);
        // A faint full ring with a bright arc running round it.
        painter.setPen(QPen(QColor(255, 255, 255, 70), width));
        painter.drawEllipse(ring);
        painter.setPen(QPen(QColor(255, 255, 255), width, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, -i * 16 * 360 / kFrames, 16 * 100);
        painter.end();
        apng::ApngFrame frame;
        frame.image = image;
        frame.delayNum = 1;
        frame.delayDen = 12; // twelve frames a second: one turn a second
        frames.append(frame);
    }
    if (!apng::ApngWriter::writeFile(QString::fromLocal8Bit(argv[1]), QSize(side, side), frames, 0)) {
        err << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
