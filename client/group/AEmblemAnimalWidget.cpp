/*
 * Stacks an animal picture and a draw badge on an emblem and plays the badge's appearance.
 * showDraw runs one size animation forward; when it finishes, a timer holds the badge for 1500 ms
 * and then runs the same animation backward. Only the end of the backward run emits
 * sigResultAnimationFinished, about 2500 ms after the start.
 */
#include "group/AEmblemAnimalWidget.h"

#include "group/PkResources.h"

#include <trellis/ABorderLabel.h>

#include <QGridLayout>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

AEmblemAnimalWidget::AEmblemAnimalWidget(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensurePkPictures();
    m_emblem = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/emblem_panda_small.png"), true, this);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_emblem);

    m_animal = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/panda_small.png"), true, m_emblem);
    m_draw = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/draw.png"), true, m_emblem);
    // Read now, before the animation starts to overwrite the badge's size.
    const QSize badge = m_draw->size();
    m_draw->hide();
    auto *grid = new QGridLayout(m_emblem);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Both share one cell, so they overlap at the centre; the badge, created later, lies on top.
    grid->addWidget(m_animal, 0, 0, Qt::AlignCenter);
    grid->addWidget(m_draw, 0, 0, Qt::AlignCenter);

    const int emblemWidth = m_emblem->width();
    QSize popped = badge;
    // Scales the badge to the emblem's width and keeps its proportions: 40 x 20 on an emblem 60
    // wide becomes 60 x 30. A badge of zero width skips this, avoiding a division by zero.
    if (badge.width() > 0)
        popped = QSize(qRound(double(badge.width()) * emblemWidth / badge.width()),
                       qRound(double(badge.height()) * emblemWidth / badge.width()));
    m_drawAnimation = new QPropertyAnimation(m_draw, "widgetFixedSize", this);
    m_drawAnimation->setDuration(500);
    m_drawAnimation->setKeyValueAt(0.0, QSize(0, 0));
    m_drawAnimation->setKeyValueAt(0.5, popped);
    // Full size is reached at 250 ms and settles to 80 percent at 500 ms, so 60 x 30 ends as 48 x
    // 24.
    m_drawAnimation->setKeyValueAt(1.0, QSize(qRound(popped.width() * 0.8), qRound(popped.height() * 0.8)));
    connect(m_drawAnimation, &QPropertyAnimation::finished, this, &AEmblemAnimalWidget::onDrawAnimationFinished);
}

void AEmblemAnimalWidget::setEmblemImage(const QString &path)
{
    m_emblem->setImagePath(path, true);
}

void AEmblemAnimalWidget::setAnimalImage(const QString &path)
{
    m_animal->setImagePath(path, true);
}

void AEmblemAnimalWidget::showDraw()
{
    // start() does nothing on a running animation, so it is stopped first; stop() does not emit
    // finished.
    m_drawAnimation->stop();
    m_drawAnimation->setDirection(QAbstractAnimation::Forward);
    m_drawAnimation->start();
    // Shown after start() has set the size to zero, so the badge does not flash at its old size.
    m_draw->show();
}

void AEmblemAnimalWidget::onDrawAnimationFinished()
{
    // Both runs end here; the direction tells the pop-in from the shrinking.
    if (m_drawAnimation->direction() == QAbstractAnimation::Forward) {
        QTimer::singleShot(1500, this, [this] {
            m_drawAnimation->setDirection(QAbstractAnimation::Backward);
            m_drawAnimation->start();
        });
        return;
    }
    emit sigResultAnimationFinished();
}
