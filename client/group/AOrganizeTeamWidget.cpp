/*
 * Plays a timed sequence in which two team cards meet, built as a chain where the end of one step
 * starts the next. showEvent resets the widgets, records their laid-out positions and pops the own
 * card; signals from the cards, the card group and the blue light then call the slots in turn
 * until m_exit has run. Layouts give the resting places and position animations move the same
 * widgets between them, so a position has to be read while the layout is in the matching state.
 * The team data in m_info is read at the step that needs it.
 */
#include "group/AOrganizeTeamWidget.h"

#include "group/ATeamWidget.h"
#include "group/AudioPlayer.h"
#include "group/PkResources.h"

#include <trellis/ABorderLabel.h>
#include "widgets/AColorLightWidget.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// An empty icon name takes the fallback: "cat" gives animal/cat_mid.png, while an empty name with
// the fallback "fox" gives animal/fox_mid.png. Whether the picture exists is not checked here.
QString animalPicture(const QString &icon, const char *fallback)
{
    return QStringLiteral("imageDir:/groupRoom/pk/animal/%1_mid.png")
        .arg(icon.isEmpty() ? QLatin1String(fallback) : icon);
}

} // namespace

AOrganizeTeamWidget::AOrganizeTeamWidget(QWidget *parent)
    : QWidget(parent)
{
    // Comes before the labels below, which name pictures under groupRoom/pk and whose sizes are
    // read while the constructor is still running.
    kwogroup::ensurePkPictures();
    m_blueMask = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/mask_blue.png"), true, this);
    m_redMask = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/mask_red.png"), true, this);
    m_blueLight = new AColorLightWidget(QStringLiteral("imageDir:/groupRoom/pk/lg.png"), m_blueMask);
    m_blueLight->setDirection(1);
    m_redLight = new AColorLightWidget(QStringLiteral("imageDir:/groupRoom/pk/hg.png"), m_redMask);
    m_redLight->setDirection(2);
    auto *blueBox = new QHBoxLayout(m_blueMask);
    blueBox->setContentsMargins(0, 0, 0, 38);
    blueBox->setSpacing(0);
    blueBox->addWidget(m_blueLight, 0, Qt::AlignVCenter);
    blueBox->addStretch();
    auto *redBox = new QHBoxLayout(m_redMask);
    redBox->setContentsMargins(0, 0, 0, 0);
    redBox->addStretch();
    redBox->addWidget(m_redLight);

    // V and S are children of the masks, so they travel with them, and their coordinates here and
    // in onGroupTeamFinished count from the mask's corner. These are also the points where their
    // flights begin.
    m_v = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/V.png"), true, m_blueMask);
    m_v->move(m_blueMask->width() - m_v->width(), 0);
    m_v->hide();
    m_s = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/S.png"), true, m_redMask);
    m_s->move(0, m_redMask->height() - m_s->height());
    m_s->hide();

    m_own = new ATeamWidget(1, this);
    m_own->setEmblemImage(QStringLiteral("imageDir:/groupRoom/pk/emblem_panda_mid.png"));
    m_own->setAnimalImage(QStringLiteral("imageDir:/groupRoom/pk/panda_mid.png"));
    m_own->setMyGroupTagVisible(true);
    m_gap = new QStackedWidget(this);
    m_gap->setFixedWidth(182);
    m_opponent = new ATeamWidget(0, this);
    m_opponent->setEmblemImage(QStringLiteral("imageDir:/groupRoom/pk/emblem_fox_mid.png"));
    m_opponent->setTeamName(QStringLiteral("红狐队"));

    // Both mask rows and the card column share the single grid cell and so lie over each other.
    // Siblings stack in order of creation, which puts the cards, made after the masks, on top.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *blueRow = new QHBoxLayout;
    blueRow->addWidget(m_blueMask);
    blueRow->addStretch();
    grid->addLayout(blueRow, 0, 0);
    auto *redRow = new QHBoxLayout;
    redRow->addStretch();
    redRow->addWidget(m_redMask);
    grid->addLayout(redRow, 0, 0);
    auto *cardRow = new QHBoxLayout;
    cardRow->setSpacing(0);
    cardRow->addStretch();
    cardRow->addWidget(m_own, 0, Qt::AlignVCenter);
    cardRow->addWidget(m_gap);
    cardRow->addWidget(m_opponent, 0, Qt::AlignVCenter);
    cardRow->addStretch();
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addStretch();
    column->addLayout(cardRow);
    column->addStretch();
    grid->addLayout(column, 0, 0);

    for (const char *name : {"myAnimalAppear.wav", "pkAnimalAppear.wav", "matching.wav"})
        m_warmUps << AudioPlayer::createEffectPlayer(QLatin1String(name), true, this);

    // A group owns the animations added to it and runs them as one. The two slides later change
    // between m_maskEntry and m_exit, and m_exit stays empty until the exit fills it.
    m_maskEntry = new QParallelAnimationGroup(this);
    m_blueSlide = posAnimation(m_blueMask, m_maskEntry);
    m_redSlide = posAnimation(m_redMask, m_maskEntry);
    m_cards = new QParallelAnimationGroup(this);
    m_ownMove = posAnimation(m_own, m_cards);
    m_gapMove = posAnimation(m_gap, m_cards);
    m_opponentMove = posAnimation(m_opponent, m_cards);
    m_letters = new QParallelAnimationGroup(this);
    m_vFlight = posAnimation(m_v, m_letters);
    m_sFlight = posAnimation(m_s, m_letters);
    m_exit = new QParallelAnimationGroup(this);

    connect(m_own, &ATeamWidget::sigReduceAnimationFinished, this, &AOrganizeTeamWidget::onReduceAnimationFinished);
    connect(m_own, &ATeamWidget::sigAnimalAnimationFinished, this, &AOrganizeTeamWidget::onMyAnimalAnimationFinished);
    connect(m_cards, &QParallelAnimationGroup::finished, this, &AOrganizeTeamWidget::onGroupTeamFinished);
    // The blue light's end alone moves the sequence on; the red light runs beside it and its end
    // is not listened to.
    connect(m_blueLight, &AColorLightWidget::finished, this, &AOrganizeTeamWidget::onPngAnimationFinished);
    connect(m_opponent, &ATeamWidget::sigAnimalAnimationFinished, this,
            &AOrganizeTeamWidget::onAnimalAnimationFinished);
    connect(m_opponent, &ATeamWidget::sigTeamAnimationFinished, this, &AOrganizeTeamWidget::onTeamAnimationFinished);
    connect(m_exit, &QParallelAnimationGroup::finished, this, &AOrganizeTeamWidget::sigPkAnimationFinished);
}

// Makes a 500 ms animation of the target's position. The parent counts only if it is a parallel
// group, which then owns the animation; with another parent the animation would have no owner.
// Start and end values are left to the caller because they depend on the layout at that moment.
QPropertyAnimation *AOrganizeTeamWidget::posAnimation(QWidget *target, QObject *parent)
{
    auto *animation = new QPropertyAnimation(target, "pos");
    animation->setDuration(500);
    if (auto *group = qobject_cast<QParallelAnimationGroup *>(parent))
        group->addAnimation(animation);
    return animation;
}

void AOrganizeTeamWidget::setGroupPkInfo(const QVariantMap &info)
{
    // Stored first, because ownAnimal() reads the icon name back from m_info. The opponent's
    // entries are not read until onPngAnimationFinished, so a later call can still change them up
    // to then.
    m_info = info;
    m_own->setTeamName(info.value(QStringLiteral("groupName")).toString());
    const QString picture = ownAnimal();
    m_own->setAnimalImage(picture);
    qDebug() << "AOrganizeTeamWidget::setGroupPkInfo" << picture;
}

void AOrganizeTeamWidget::setPauses(int beforeSearchMs, int beforeExitMs)
{
    // A pause is read when its timer is armed, so a change does not affect one already running.
    m_searchPause = beforeSearchMs;
    m_exitPause = beforeExitMs;
}

QString AOrganizeTeamWidget::ownAnimal() const
{
    return animalPicture(m_info.value(QStringLiteral("groupIconName")).toString(), "panda");
}

void AOrganizeTeamWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A new run: the exit of the last one gives its slides back and drops
    // its card animations; everything returns to its laid-out place.
    m_exit->stop();
    // The slides have to leave m_exit before clear() below, which deletes the animations still in
    // the group. The members would otherwise point at deleted objects.
    for (QPropertyAnimation *slide : {m_blueSlide, m_redSlide}) {
        if (slide->group() == m_exit)
            m_exit->removeAnimation(slide);
        slide->stop();
        if (slide->group() != m_maskEntry)
            m_maskEntry->addAnimation(slide);
    }
    m_exit->clear();
    // Stopping a group before its end sends no finished(), so cutting a run short here does not
    // set off the step that follows it.
    m_cards->stop();
    m_letters->stop();
    m_maskEntry->stop();
    // Takes back what the exit set. If the hidden gap kept its 182 pixels, the own card alone
    // would sit 91 pixels left of the middle.
    QSizePolicy gapPolicy = m_gap->sizePolicy();
    gapPolicy.setRetainSizeWhenHidden(false);
    m_gap->setSizePolicy(gapPolicy);
    for (QWidget *w : {static_cast<QWidget *>(m_blueMask), static_cast<QWidget *>(m_redMask),
                       static_cast<QWidget *>(m_gap), static_cast<QWidget *>(m_opponent)})
        w->show();
    // The layout is forced to run now, with both masks, the gap and the opponent visible. Without
    // this the new geometry would come with a later event and the pos() calls below would read old
    // places.
    layout()->invalidate();
    layout()->activate();

    // Each mask starts one own width outside its resting place: a blue mask 600 wide resting at x
    // 0 slides from -600 to 0, the red one comes from the right in the same way.
    const QPoint blue = m_blueMask->pos();
    m_blueSlide->setStartValue(QPoint(blue.x() - m_blueMask->width(), blue.y()));
    m_blueSlide->setEndValue(blue);
    const QPoint red = m_redMask->pos();
    m_redSlide->setStartValue(QPoint(red.x() + m_redMask->width(), red.y()));
    m_redSlide->setEndValue(red);
    m_blueMask->hide();
    m_redMask->hide();
    // These are the places of the full row, so they must be taken before the gap and the opponent
    // are hidden. After that the layout centres the own card alone.
    m_ownMove->setEndValue(m_own->pos());
    m_gapMove->setEndValue(m_gap->pos());
    m_opponentMove->setEndValue(m_opponent->pos());
    m_gap->hide();
    m_opponent->hide();
    m_v->hide();
    m_s->hide();
    m_opponent->setTeamName(QStringLiteral("红狐队"));
    m_own->startPop();
    m_blueLight->hide();
    m_redLight->hide();
}

void AOrganizeTeamWidget::onReduceAnimationFinished()
{
    AudioPlayer::playEffect(QStringLiteral("myAnimalAppear.wav"));
    m_own->showAnimal(ownAnimal());
}

void AOrganizeTeamWidget::onMyAnimalAnimationFinished()
{
    // The own card now stands alone in the middle, and the row opens from there. In a widget 1000
    // wide with cards of 200, the own card starts at 400, the gap at 600 and the opponent at 782;
    // the recorded ends are 209, 409 and 591, so the three move left together by 191.
    QTimer::singleShot(m_searchPause, this, [this] {
        const QPoint own = m_own->pos();
        m_ownMove->setStartValue(own);
        m_gapMove->setStartValue(QPoint(own.x() + m_own->width(), own.y()));
        m_opponentMove->setStartValue(QPoint(own.x() + m_own->width() + m_gap->width(), own.y()));
        m_gap->show();
        m_opponent->show();
        // Showing the gap and the opponent asks for a new layout. Starting from the event loop
        // keeps that layout from putting the cards at their final places after the movement has
        // begun.
        QTimer::singleShot(0, m_cards, [this] { m_cards->start(); });
        m_opponent->setTeamName(QStringLiteral("对手匹配中..."));
        emit sigPkStarted();
        m_blueMask->show();
        m_redMask->show();
        m_blueMask->move(-m_blueMask->width(), 0);
        m_redMask->move(width(), 0);
        m_maskEntry->start();
    });
}

void AOrganizeTeamWidget::onGroupTeamFinished()
{
    QTimer::singleShot(500, this, [this] {
        // At 0.7 of the 500 ms, after 350 ms, each letter touches the far edge of its mask, V the
        // bottom and S the top, and then turns towards its final point. The first key repeats the
        // constructor's place, so a new run starts there again.
        m_vFlight->setKeyValueAt(0.0, QPoint(m_blueMask->width() - m_v->width(), 0));
        m_vFlight->setKeyValueAt(0.7, QPoint(478 - m_v->width(), m_blueMask->height() - m_v->height()));
        m_vFlight->setKeyValueAt(1.0, QPoint(563, 340));
        m_sFlight->setKeyValueAt(0.0, QPoint(0, m_redMask->height() - m_s->height()));
        m_sFlight->setKeyValueAt(0.7, QPoint(235, 0));
        m_sFlight->setKeyValueAt(1.0, QPoint(113, 362));
        m_letters->start();
        m_v->show();
        m_s->show();
        AudioPlayer::playEffect(QStringLiteral("matching.wav"));
        m_blueLight->start();
        m_redLight->start();
        m_blueLight->show();
        m_redLight->show();
        m_own->startShake(true);
        m_opponent->startShake(false);
    });
}

void AOrganizeTeamWidget::onPngAnimationFinished()
{
    // Both shakes end with the flags they were started with, and the cards go back to their places
    // before the opponent is revealed. The end of showAnimal on the opponent card leads on to the
    // exit.
    m_own->stopShake(true);
    m_opponent->stopShake(false);
    m_own->restorePosition();
    m_opponent->restorePosition();
    AudioPlayer::playEffect(QStringLiteral("pkAnimalAppear.wav"));
    m_opponent->showAnimal(animalPicture(m_info.value(QStringLiteral("pkGroupIconName")).toString(), "fox"));
    const QString name = m_info.value(QStringLiteral("pkGroupName")).toString();
    m_opponent->setTeamName(name.isEmpty() ? QStringLiteral("红狐队") : name);
}

void AOrganizeTeamWidget::onAnimalAnimationFinished()
{
    QTimer::singleShot(m_exitPause, this, [this] {
        // Sent before the exit begins; sigPkAnimationFinished follows when m_exit has ended.
        emit sigPkFinished();
        // The gap keeps its room so the cards do not jump while they leave.
        QSizePolicy gapPolicy = m_gap->sizePolicy();
        gapPolicy.setRetainSizeWhenHidden(true);
        m_gap->setSizePolicy(gapPolicy);
        m_gap->hide();
        // The slides move into m_exit so that one finished() covers masks and cards together.
        // removeAnimation hands them over without deleting them, and showEvent returns them to
        // m_maskEntry.
        for (QPropertyAnimation *slide : {m_blueSlide, m_redSlide}) {
            m_maskEntry->removeAnimation(slide);
            m_exit->addAnimation(slide);
        }
        const QPoint blue = m_blueMask->pos();
        m_blueSlide->setStartValue(blue);
        m_blueSlide->setEndValue(QPoint(blue.x() - m_blueMask->width(), blue.y()));
        const QPoint red = m_redMask->pos();
        m_redSlide->setStartValue(red);
        m_redSlide->setEndValue(QPoint(red.x() + m_redMask->width(), red.y()));
        const QPoint own = m_own->pos();
        const QPoint opponent = m_opponent->pos();
        // With the own card at 209, the opponent at 591 and both 200 wide, the own card goes to
        // 209 - 791 = -582 and the opponent to 1182, both outside a widget 1000 wide. These two
        // animations are made anew for each exit and deleted by the clear() in showEvent.
        QPropertyAnimation *ownOut = posAnimation(m_own, m_exit);
        ownOut->setStartValue(own);
        ownOut->setEndValue(QPoint(own.x() - (opponent.x() + m_opponent->width()), own.y()));
        QPropertyAnimation *opponentOut = posAnimation(m_opponent, m_exit);
        opponentOut->setStartValue(opponent);
        opponentOut->setEndValue(QPoint(2 * opponent.x(), opponent.y()));
        m_exit->start();
    });
}

void AOrganizeTeamWidget::onTeamAnimationFinished() {}
