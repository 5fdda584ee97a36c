/*
 * Shows one name with a slot of fixed size before it, which holds the badge picture when
 * setIsMe(true) marks the student's own entry.
 */
#include "interactions/APraiseItemWidget.h"

#include "interactions/PraiseNameText.h"
#include "interactions/RewardPictures.h"

#include <trellis/ABorderLabel.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {
const char *const kMeBadge = "imageDir:/interactWidget/praise/me.png";
}

APraiseItemWidget::APraiseItemWidget(QWidget *parent)
    : QWidget(parent)
    , m_badgeSlot(new QWidget(this))
    , m_name(new QLabel(this))
{
    kwointeractions::ensureRewardPictures();
    // The slot has the badge's size even while empty, so names with and without a badge start at
    // the same x. A picture that cannot be loaded gives a 0 x 0 slot.
    m_badgeSlot->setFixedSize(QPixmap(QString::fromLatin1(kMeBadge)).size());
    auto *slotLayout = new QGridLayout(m_badgeSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setStyleSheet(QStringLiteral("color: #333333;"));
    QFont font = m_name->font();
    font.setPixelSize(18);
    m_name->setFont(font);
    // Filler text until setName is called. It comes after setFont because elidedName measures with
    // the label's current font.
    setName(QStringLiteral("超级宝宝棒棒棒"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_badgeSlot);
    row->addWidget(m_name);
}

void APraiseItemWidget::setName(const QString &name)
{
    m_name->setText(kwointeractions::elidedName(m_name->font(), name, NameWidthLimit));
}

void APraiseItemWidget::setIsMe(bool isMe)
{
    // False does not take a badge away; a marked cell stays marked.
    if (!isMe)
        return;
    // A repeated call keeps the one badge instead of adding another to the slot.
    if (!m_badge) {
        m_badge = new ABorderLabel(QString::fromLatin1(kMeBadge), true, m_badgeSlot);
        m_badgeSlot->layout()->addWidget(m_badge);
    }
    m_name->setStyleSheet(QStringLiteral("color: #14A078;"));
}
