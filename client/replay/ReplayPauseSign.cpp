/*
 * Sets up the notice for a paused replay, drawing its symbol in code rather than loading a picture
 * file.
 */
#include "replay/ReplayPauseSign.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {
constexpr int kSymbolSize = 64;
}

ReplayPauseSign::ReplayPauseSign(QWidget *parent)
    : ReplayNotice(parent, QStringLiteral("已暂停"), QStringLiteral("点击画面或按空格键继续播放"))
{
    setObjectName(QStringLiteral("replayPauseSign"));
    titleLabel()->setObjectName(QStringLiteral("replayPauseTitle"));
    hintLabel()->setObjectName(QStringLiteral("replayPauseHint"));
    setSign(pauseSymbol());
}

QPixmap ReplayPauseSign::pauseSymbol()
{
    QPixmap symbol(kSymbolSize, kSymbolSize);
    symbol.fill(Qt::transparent);
    QPainter painter(&symbol);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 3-wide pen reaches 1.5 beyond the ellipse's rectangle, so the inset of 2 keeps the ring
    // inside the pixmap.
    painter.setPen(QPen(QColor(255, 255, 255, 200), 3));
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawEllipse(QRectF(2, 2, kSymbolSize - 4, kSymbolSize - 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // With size 64 the bars are 7.68 wide and 25.6 high from y 19.2; they span x 21.12 to 28.8 and
    // 35.2 to 42.88, leaving 6.4 between.
    const qreal barWidth = kSymbolSize * 0.12;
    const qreal barHeight = kSymbolSize * 0.4;
    const qreal top = (kSymbolSize - barHeight) / 2;
    const qreal gap = kSymbolSize * 0.1;
    painter.drawRoundedRect(QRectF(kSymbolSize / 2.0 - gap / 2 - barWidth, top, barWidth, barHeight), 2, 2);
    painter.drawRoundedRect(QRectF(kSymbolSize / 2.0 + gap / 2, top, barWidth, barHeight), 2, 2);
    return symbol;
}
