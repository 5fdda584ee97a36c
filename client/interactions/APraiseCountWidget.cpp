/*
 * Puts a count badge over an animated button and passes the button's click on as sigPraiseClicked.
 * A click does not change the count here; the owner does that through addCount or setCount. Both
 * end in showCount, which writes the badge from the count and the cap.
 */
#include "interactions/APraiseCountWidget.h"

#include <lattice/AnimationButton.h>

#include <QGridLayout>
#include <QLabel>

#include <limits>

APraiseCountWidget::APraiseCountWidget(const QString &picturePrefix, QWidget *parent)
    : ABaseStyleWidget(parent)
    , m_button(new AnimationButton(picturePrefix, this))
    , m_badge(new QLabel(QStringLiteral("0"), this))
{
    m_button->setCursor(Qt::PointingHandCursor);
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setFixedHeight(20);
    m_badge->setMinimumWidth(38);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0.4);border-radius: 10px;color: #FFFFFF;"
                                          "font-weight: 500;font-size: 12px;padding:0px 8px 0px 8px"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(26, 0, 26, 0);
    buttonRow->addWidget(m_button);
    grid->addLayout(buttonRow, 0, 0);
    auto *badgeRow = new QVBoxLayout;
    badgeRow->setContentsMargins(0, 5, 0, 0);
    badgeRow->addWidget(m_badge, 0, Qt::AlignHCenter | Qt::AlignTop);
    badgeRow->addStretch();
    // Same cell as the button, so the badge lies over the picture, 5 px from the top.
    grid->addLayout(badgeRow, 0, 0);

    connect(m_button, &AnimationButton::sigButtonClicked, this, &APraiseCountWidget::sigPraiseClicked);
}

void APraiseCountWidget::addCount(int n)
{
    // The school's total may stand at the top of the int range already.
    m_count = int(
        qBound<qint64>(std::numeric_limits<int>::min(), qint64(m_count) + n, std::numeric_limits<int>::max()));
    showCount();
}

void APraiseCountWidget::setCount(int n)
{
    // A total that does not yet hold the student's latest clicks cannot pull the badge back: with
    // 25 shown, 20 changes nothing and 30 shows 30.
    if (n > m_count)
        m_count = n;
    showCount();
}

void APraiseCountWidget::setMaxCount(int cap)
{
    m_cap = cap;
    showCount();
}

QString APraiseCountWidget::badgeText() const
{
    return m_badge->text();
}

void APraiseCountWidget::showCount()
{
    // The cap itself is still shown in full: 999 reads "999", 1000 reads "999+". count() keeps the
    // real number.
    m_badge->setText(m_count > m_cap ? QStringLiteral("%1+").arg(m_cap) : QString::number(m_count));
}
