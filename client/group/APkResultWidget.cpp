/*
 * Plays the result page: it pops up, shrinks away again and comes back with a box that the student
 * can click to see the gold. The first show starts m_appear, and from there finished signals and
 * short timers lead from step to step, with one click in between. m_appear and m_rise each run
 * forward and then backward, and their handlers tell the two ends apart by the animation's
 * direction. The page reports its progress by signals, on which APkEndWidget bases the flowers,
 * the falling gold and its closing time.
 */
#include "group/APkResultWidget.h"

#include "group/AddGoldWidget.h"
#include "group/AudioPlayer.h"
#include "group/PkResources.h"

#include <trellis/ABorderLabel.h>
#include <trellis/ALabel.h>
#include "widgets/APngAnimationLabel.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kVictoryStyle[] =
    "background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop:0.07 #FF2E60, stop:0.993 #FF5D02);"
    "border-radius: 11px;font-weight: 800;font-size: 33px;color: #FFFFFF;";
const char kFailStyle[] =
    "background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop:0.07 #00D1FF, stop:0.993 #2D81FF);"
    "border-radius: 11px;font-weight: 800;font-size: 33px;color: #FFFFFF;";

// Fades by way of an opacity effect, which the circle owns once it is set. The fixed start value
// makes each new start begin fully visible again, which matters because the circles fade twice.
QPropertyAnimation *fadeOut(QWidget *circle, QObject *owner)
{
    auto *effect = new QGraphicsOpacityEffect(circle);
    effect->setOpacity(1);
    circle->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", owner);
    fade->setDuration(500);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    return fade;
}

} // namespace

APkResultWidget::APkResultWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    kwogroup::ensurePkPictures();
    setFixedSize(330, 330);
    // The parts share one grid cell and lie over each other in order of creation, background first
    // and boxes last. Spacings inside the nested layouts shift the background and the ribbon up
    // from the lower edge.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_background = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/bj_victory.png"), true, this);
    auto *backgroundBox = new QVBoxLayout;
    backgroundBox->addStretch();
    backgroundBox->addWidget(m_background, 0, Qt::AlignHCenter);
    backgroundBox->addSpacing(54);
    grid->addLayout(backgroundBox, 0, 0);

    m_bigCircle = new ABaseStyleWidget(this);
    m_bigCircle->setObjectName(QStringLiteral("WidgetBigCircle"));
    grid->addWidget(m_bigCircle, 0, 0);
    m_smallCircle = new ABaseStyleWidget(this);
    m_smallCircle->setObjectName(QStringLiteral("WidgetSmallCircle"));
    auto *smallBox = new QVBoxLayout;
    smallBox->setContentsMargins(34, 34, 34, 34);
    smallBox->addWidget(m_smallCircle);
    grid->addLayout(smallBox, 0, 0);

    m_emblem = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/emblem_panda_big.png"), true, this);
    grid->addWidget(m_emblem, 0, 0, Qt::AlignCenter);
    m_animal = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/panda_big.png"), true, this);
    grid->addWidget(m_animal, 0, 0, Qt::AlignCenter);

    m_ribbon = new ALabel(QStringLiteral("胜利"), this);
    m_ribbon->setTextFormat(Qt::PlainText);
    m_ribbon->setFixedSize(180, 60);
    m_ribbon->setAlignment(Qt::AlignCenter);
    m_ribbon->setStyleSheet(QLatin1String(kVictoryStyle));
    auto *ribbonBox = new QVBoxLayout;
    ribbonBox->addStretch();
    ribbonBox->addWidget(m_ribbon, 0, Qt::AlignHCenter);
    ribbonBox->addSpacing(44);
    grid->addLayout(ribbonBox, 0, 0);

    m_box = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/box.png"), true, this);
    grid->addWidget(m_box, 0, 0, Qt::AlignCenter);
    m_box->hide();
    // The closed box waits for its step and the opened one for the click.
    m_goldBox = new APngAnimationLabel(QStringLiteral("imageDir:/groupRoom/pk/apng/gold_box.png"), this);
    m_goldBox->setCursor(Qt::PointingHandCursor);
    grid->addWidget(m_goldBox, 0, 0, Qt::AlignCenter);
    m_goldBox->hide();
    m_openedBox = new APngAnimationLabel(QStringLiteral("imageDir:/groupRoom/pk/apng/box_open.png"), this);
    m_openedBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Pins the size the label has now, which onGoldBoxClicked uses to work out the height where
    // the pill ends.
    m_openedBox->setFixedSize(m_openedBox->size());
    grid->addWidget(m_openedBox, 0, 0, Qt::AlignCenter);
    m_openedBox->hide();
    // The pill moves on its own, so it stays out of the layout.
    m_goldPill = new AddGoldWidget(this);
    m_goldPill->setGoldNum(50);
    m_goldPill->hide();

    m_headSound = AudioPlayer::createEffectPlayer(QStringLiteral("headImageAppear.wav"), false, this);

    // Two animations for the same property: m_pagePop belongs to m_appear and shrinks the page
    // along with the other parts, while m_pageRepop stands outside the group and lets the page
    // grow again alone when the box comes.
    m_pagePop = new QPropertyAnimation(this, "widgetFixedSize", this);
    m_pagePop->setDuration(500);
    m_pageRepop = new QPropertyAnimation(this, "widgetFixedSize", this);
    m_pageRepop->setDuration(500);
    m_appear = new QParallelAnimationGroup(this);
    m_appear->addAnimation(m_pagePop);
    for (QWidget *part : {static_cast<QWidget *>(m_emblem), static_cast<QWidget *>(m_animal),
                          static_cast<QWidget *>(m_background), static_cast<QWidget *>(m_ribbon)})
        m_appear->addAnimation(createPopAnimation(part));
    // createPopAnimation returns an animation without a parent. The group takes over the ones
    // added to it; this one stands alone and needs an owner.
    m_boxPop = createPopAnimation(m_box);
    m_boxPop->setParent(this);
    m_circles = new QParallelAnimationGroup(this);
    m_circles->addAnimation(fadeOut(m_bigCircle, m_circles));
    m_circles->addAnimation(fadeOut(m_smallCircle, m_circles));
    m_rise = new QPropertyAnimation(m_goldPill, "pos", this);
    m_rise->setDuration(500);

    connect(m_appear, &QParallelAnimationGroup::finished, this, &APkResultWidget::onGroupParallelAppearFinished);
    connect(m_boxPop, &QPropertyAnimation::finished, this, &APkResultWidget::onBoxAnimationFinished);
    connect(m_goldBox, &APngAnimationLabel::labelClicked, this, &APkResultWidget::onGoldBoxClicked);
    connect(m_rise, &QPropertyAnimation::finished, this, &APkResultWidget::onRiseFinished);
}

// Grows from nothing past the full size and settles back. For 330 and a duration of 500 ms that is
// 0 at the start, 396 after 400 ms and 330 at the end; run backward, it swells first and then
// shrinks to 0.
void APkResultWidget::setPopValues(QPropertyAnimation *animation, const QSize &size)
{
    animation->setKeyValueAt(0.0, QSize(0, 0));
    animation->setKeyValueAt(0.8, QSize(qRound(size.width() * 1.2), qRound(size.height() * 1.2)));
    animation->setKeyValueAt(1.0, size);
}

// The part needs a widgetFixedSize property and must already have its full size, because the key
// values are taken from it here. A picture set later does not change them.
QPropertyAnimation *APkResultWidget::createPopAnimation(QWidget *part)
{
    auto *pop = new QPropertyAnimation(part, "widgetFixedSize");
    pop->setDuration(500);
    setPopValues(pop, part->size());
    return pop;
}

void APkResultWidget::setResultType(int type)
{
    // Kept for showEvent, which picks the sound by it, so the type has to be set before the first
    // show. Types 1 and 3 share the victory look, 2 has its own, and another value leaves
    // background and ribbon unchanged.
    m_type = type;
    if (type == 1 || type == 3) {
        m_background->setImagePath(QStringLiteral("imageDir:/groupRoom/pk/bj_victory.png"), true);
        m_ribbon->setStyleSheet(QLatin1String(kVictoryStyle));
    } else if (type == 2) {
        m_background->setImagePath(QStringLiteral("imageDir:/groupRoom/pk/bj_fail.png"), true);
        m_ribbon->setStyleSheet(QLatin1String(kFailStyle));
    }
}

void APkResultWidget::setResultText(const QString &text)
{
    m_ribbon->setText(text);
}

void APkResultWidget::setGoldNum(int num)
{
    m_goldPill->setGoldNum(num);
}

void APkResultWidget::setAnimalImage(const QString &path)
{
    m_animal->setImagePath(path, true);
}

void APkResultWidget::showEvent(QShowEvent *event)
{
    ABaseStyleWidget::showEvent(event);
    // The sequence runs once in the page's life; hiding and showing it again does not repeat it.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // The size must be read before m_appear starts, since starting applies the first key value and
    // makes the page 0 by 0.
    setPopValues(m_pagePop, size());
    setPopValues(m_pageRepop, size());
    m_appear->setDirection(QAbstractAnimation::Forward);
    m_appear->start();
    if (m_type == 1 || m_type == 3)
        AudioPlayer::playEffect(QStringLiteral("headImageAppear.wav"));
    // The delay equals the length of the pop, so the circles begin to fade when the page has
    // reached its full size.
    QTimer::singleShot(500, this, [this] { m_circles->start(); });
}

// Reached at both ends of m_appear. After the forward run the result stays for 1500 ms before it
// shrinks; after the backward run the page has no size left and the box step follows.
void APkResultWidget::onGroupParallelAppearFinished()
{
    if (m_appear->direction() == QAbstractAnimation::Forward) {
        emit sigAppearAnimationFinished();
        QTimer::singleShot(1500, this, [this] {
            m_appear->setDirection(QAbstractAnimation::Backward);
            m_appear->start();
            // After 300 of the 500 ms the backward run stands at 0.4 of its course, where a part
            // has 0.4 / 0.8 * 1.2 = 0.6 of its size: the ribbon is then about 108 by 36. It is
            // hidden from there on.
            QTimer::singleShot(300, this, [this] { m_ribbon->hide(); });
        });
        return;
    }
    QTimer::singleShot(500, this, [this] {
        m_box->show();
        // The page was shrunk to nothing and has to grow along with the box, or the box would have
        // no room to show in. The circles start again at full opacity and fade out during this.
        m_pageRepop->start();
        m_circles->start();
        m_boxPop->setDirection(QAbstractAnimation::Forward);
        m_boxPop->start();
    });
}

void APkResultWidget::onBoxAnimationFinished()
{
    if (m_appear->direction() == QAbstractAnimation::Backward) {
        // The animated gold box takes the place of the still picture in the same cell. The signal
        // tells that a click is possible from now on, and APkEndWidget counts its wait for the
        // student from here.
        m_box->hide();
        m_goldBox->show();
        m_goldBox->start();
        emit sigGoldBoxShown();
        return;
    }
    QTimer::singleShot(500, this, [this] {
        m_boxPop->setDirection(QAbstractAnimation::Backward);
        m_boxPop->start();
    });
}

void APkResultWidget::onGoldBoxClicked()
{
    // Hiding the box also keeps a second click from starting the opening again.
    m_goldBox->stop();
    m_goldBox->hide();
    m_openedBox->show();
    m_openedBox->start();
    // The number may have changed the width the pill needs, so it is resized before its width is
    // used for centring.
    m_goldPill->adjustSize();
    const int x = (width() - m_goldPill->width()) / 2;
    // The opened box sits in the middle of the page.
    const int y = (height() - m_openedBox->height()) / 2;
    // The pill rises by its own height to the top of the opened box. With a box 200 high and a
    // pill 40 high on the 330 page, y is 65, and the pill goes from 105 to 65.
    m_goldPill->move(x, y + m_goldPill->height());
    m_goldPill->show();
    // Lifts the pill above the opened box, which would otherwise be free to cover it depending on
    // the stacking order.
    m_goldPill->raise();
    m_rise->setStartValue(QPoint(x, y + m_goldPill->height()));
    m_rise->setEndValue(QPoint(x, y));
    m_rise->setDirection(QAbstractAnimation::Forward);
    m_rise->start();
    emit sigGoldBoxOpened();
}

// Reached at both ends of m_rise. At the top the pill waits 500 ms and turns back; at the bottom
// it is hidden. The signal goes out as the way down begins, so the gold over the members starts
// falling while the pill is still sinking.
void APkResultWidget::onRiseFinished()
{
    if (m_rise->direction() == QAbstractAnimation::Forward) {
        QTimer::singleShot(500, this, [this] {
            m_rise->setDirection(QAbstractAnimation::Backward);
            m_rise->start();
            emit sigGoldOpenAnimationFinished();
        });
        return;
    }
    m_goldPill->hide();
}

void APkResultWidget::resizeEvent(QResizeEvent *event)
{
    ABaseStyleWidget::resizeEvent(event);
    // A radius of half the height keeps the shapes round, and it has to follow each size the page
    // takes while popping. At 330 the big circle gets 165, and the small one, with margins of 34
    // on each side, is 262 high and gets 131.
    m_bigCircle->setStyleSheet(
        QStringLiteral("QWidget#WidgetBigCircle{background: rgba(255, 214, 0, 0.09);border-radius:%1px;}")
            .arg(m_bigCircle->height() / 2));
    m_smallCircle->setStyleSheet(
        QStringLiteral("QWidget#WidgetSmallCircle{background: rgba(255, 214, 0, 0.09);border-radius:%1px;}")
            .arg(m_smallCircle->height() / 2));
}
