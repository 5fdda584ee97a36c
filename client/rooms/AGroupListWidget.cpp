/*
 * Holds a fixed set of member tiles and shows them as a row or as a column. The tiles are created
 * once and moved between two containers, of which one is visible; binding and emptying them is
 * left to AGroupItemWidget, whose signals are passed on. After setHorizontal the sizes stay as
 * they were until resizeTiles is called.
 */
#include "rooms/AGroupListWidget.h"

#include "rooms/AGroupItemWidget.h"
#include "lesson/VideoUser.h"

#include <QBoxLayout>

namespace {

// The first tile is for the student, which leaves four for teammates.
const int kTiles = 5;
const int kRowSpacing = 20;
const int kColumnSpacing = 10;
const int kWidestRowTile = 236;

QWidget *container(QWidget *list)
{
    auto *widget = new QWidget(list);
    widget->setStyleSheet(QStringLiteral("background:transparent;"));
    widget->setFixedSize(list->size());
    widget->setMouseTracking(true);
    return widget;
}

} // namespace

AGroupListWidget::AGroupListWidget(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_rowWidget = container(this);
    m_columnWidget = container(this);
    m_rowLayout = new QHBoxLayout(m_rowWidget);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(kRowSpacing);
    m_columnLayout = new QVBoxLayout(m_columnWidget);
    m_columnLayout->setContentsMargins(0, kColumnSpacing, 0, kColumnSpacing);
    m_columnLayout->setSpacing(kColumnSpacing);

    for (int i = 0; i < kTiles; ++i) {
        auto *tile = new AGroupItemWidget(this);
        tile->setMouseTracking(true);
        connect(tile, &AGroupItemWidget::signalShowReportWidget, this, &AGroupListWidget::signalShowReportWidget);
        connect(tile, &AGroupItemWidget::sigAddDot, this, &AGroupListWidget::sigAddDot);
        connect(tile, &AGroupItemWidget::signalShowToast, this, &AGroupListWidget::signalShowToast);
        // Unlike the other three, a dead login must reach the window.
        connect(tile, &AGroupItemWidget::signalUserKickOff, this, &AGroupListWidget::signalUserKickOff);
        m_tiles.append(tile);
    }
    arrange(false);
}

void AGroupListWidget::setHorizontal(bool horizontal)
{
    arrange(horizontal);
    m_horizontal = horizontal;
}

// Can be repeated for the same direction: removing a tile from a layout that lacks it does
// nothing, and adding the tiles again in list order keeps that order.
void AGroupListWidget::arrange(bool horizontal)
{
    QBoxLayout *from = horizontal ? static_cast<QBoxLayout *>(m_columnLayout) : m_rowLayout;
    QBoxLayout *to = horizontal ? static_cast<QBoxLayout *>(m_rowLayout) : m_columnLayout;
    for (AGroupItemWidget *tile : qAsConst(m_tiles)) {
        from->removeWidget(tile);
        to->addWidget(tile);
        tile->show();
        if (!horizontal) {
            tile->setHandupVisible(false);
            tile->refreshLocalVideo();
        }
    }
    m_rowWidget->setVisible(horizontal);
    m_columnWidget->setVisible(!horizontal);
}

void AGroupListWidget::resizeTiles(int width, int height)
{
    QSize tile;
    QSize list;
    if (m_horizontal) {
        // The 100 covers four gaps of 20 and some spare. Width 1100 gives a = 200, tiles of 200 x
        // 150 and a list of 216 x 5 = 1080, which is five tiles and four gaps. From width 1280 on,
        // a stays at 236.
        const int a = qMin((width - 100) / kTiles, kWidestRowTile);
        tile = QSize(a, (3 * a) / 4);
        list = QSize((a + 16) * kTiles, (3 * a) / 4);
    } else {
        // The 60 is four gaps and two margins of 10. Height 720 gives d = 132 and tiles of 176 x
        // 132.
        const int d = (height - 60) / kTiles;
        tile = QSize((4 * d) / 3, d);
        list = QSize((4 * d) / 3, height);
    }
    // With too little room the former sizes stay.
    if (tile.width() <= 0 || tile.height() <= 0)
        return;
    for (AGroupItemWidget *item : qAsConst(m_tiles))
        item->setFixedSize(tile);
    setFixedSize(list);
    m_rowWidget->setFixedSize(list);
    m_columnWidget->setFixedSize(list);
}

void AGroupListWidget::addVideoUser(VideoUser *user)
{
    if (!user)
        return;
    // The own member replaces whoever is in the first tile.
    if (user->isLocal()) {
        m_tiles.first()->setVideoUser(user);
        return;
    }
    AGroupItemWidget *empty = nullptr;
    // Looks through all teammates' tiles before binding, because the member may already sit behind
    // an empty one. When no tile is free, the member is not shown.
    for (int i = 1; i < m_tiles.size(); ++i) {
        VideoUser *shown = m_tiles.at(i)->videoUser();
        if (shown == user)
            return;
        if (!shown && !empty)
            empty = m_tiles.at(i);
    }
    if (empty)
        empty->setVideoUser(user);
}

void AGroupListWidget::clearUsers()
{
    for (AGroupItemWidget *tile : qAsConst(m_tiles))
        tile->setVideoUser(nullptr);
}

void AGroupListWidget::hideHandups()
{
    for (AGroupItemWidget *tile : qAsConst(m_tiles))
        tile->setHandupVisible(false);
}
