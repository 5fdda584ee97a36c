/*
 * Lays out one dialogue line as a row of avatar and bubble and hands each setter's value to the
 * child that shows it. The sentence record and the highlight go to the bubble; photo, player,
 * speaking state and score go to the avatar. Highlight and score are also kept here, since the two
 * properties read them back.
 */
#include "voice/talk/ATalkItemWidget.h"

#include "voice/talk/ATalkContentWidget.h"
#include "voice/talk/ATalkHeadImageWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ATalkItemWidget::ATalkItemWidget(int side, QWidget *parent)
    : ABaseStyleWidget(parent)
    , m_side(side)
    , m_avatar(new ATalkHeadImageWidget(side, this))
    , m_bubble(new ATalkContentWidget(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Side 1 reverses the row, so the same insertion order puts the avatar at the right edge.
    row->setDirection(side == 1 ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    auto *bubbleColumn = new QVBoxLayout;
    bubbleColumn->setContentsMargins(0, 0, 0, 12);
    bubbleColumn->addWidget(m_bubble);
    row->addLayout(bubbleColumn);
    row->addStretch(1);
}

void ATalkItemWidget::setContent(const QVariantMap &item)
{
    m_bubble->setItemData(item);
}

void ATalkItemWidget::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    m_bubble->setHighlighted(highlighted);
}

void ATalkItemWidget::setAvatar(const QString &path)
{
    m_avatar->setAvatar(path);
}

void ATalkItemWidget::setSpeaking(bool speaking)
{
    m_avatar->setSpeaking(speaking);
}

void ATalkItemWidget::setScore(int score)
{
    m_score = score;
    m_avatar->setScore(score);
}

void ATalkItemWidget::setPlayerData(const QVariantMap &player)
{
    m_avatar->setPlayerData(player);
}
