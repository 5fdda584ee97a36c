/*
 * Holds a row of five tiles made once in the constructor and kept for the widget's life. Their
 * signals are passed straight on as the list's own, so a room connects to the list and not to
 * single tiles. Clearing users or hiding raised hands runs over all tiles.
 */
#include "AGroupListWidget.h"

#include "AGroupItemWidget.h"
#include "VideoUser.h"

AGroupListWidget::AGroupListWidget(QWidget *parent)
    : QWidget(parent)
{
    for (int i = 0; i < 5; ++i) {
        // The list widget is the Qt parent and deletes the tiles; m_tiles only keeps them in
        // creation order.
        auto *tile = new AGroupItemWidget(this);
        connect(tile, &AGroupItemWidget::signalShowReportWidget, this, &AGroupListWidget::signalShowReportWidget);
        connect(tile, &AGroupItemWidget::sigAddDot, this, &AGroupListWidget::sigAddDot);
        connect(tile, &AGroupItemWidget::signalShowToast, this, &AGroupListWidget::signalShowToast);
        connect(tile, &AGroupItemWidget::signalUserKickOff, this, &AGroupListWidget::signalUserKickOff);
        m_tiles.append(tile);
    }
}

void AGroupListWidget::setHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
}

void AGroupListWidget::resizeTiles(int, int) {}

void AGroupListWidget::addVideoUser(VideoUser *) {}

void AGroupListWidget::clearUsers()
{
    // The tiles themselves stay and can take new users. qAsConst keeps the loop from detaching a
    // shared container.
    for (AGroupItemWidget *tile : qAsConst(m_tiles))
        tile->setVideoUser(nullptr);
}

void AGroupListWidget::hideHandups()
{
    for (AGroupItemWidget *tile : qAsConst(m_tiles))
        tile->setHandupVisible(false);
}
