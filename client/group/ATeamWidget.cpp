/*
 * Shows a team card, an emblem with an animal or a question mark on it above a name tag, and runs
 * its animations. startPop makes the emblem pop in, startShake swings it until stopShake, and
 * showAnimal drops the animal into place; each end is reported by a signal. The card must have
 * been shown before a shake or drop starts, because showEvent takes their positions from the
 * finished layout.
 */
#include "group/ATeamWidget.h"

#include "group/ATeamNameWidget.h"
#include "group/PkResources.h"

#include <trellis/ABorderLabel.h>

#include <QGridLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

ATeamWidget::ATeamWidget(int flag, QWidget *parent)
    : QWidget(parent)
    , m_flag(flag)
{
    kwogroup::ensurePkPictures();
    auto *emblemHolder = new QWidget(this);
    m_emblem = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/emblem_panda_mid.png"), true, emblemHolder);
    const QSize emblemSize = m_emblem->size();
    // The holder has the size of the pop's largest step, so the emblem can grow without pushing
    // the name tag: an emblem of 200 by 200 gets a holder of 240 by 240. Keep the factor equal to
    // the one in m_pop.
    emblemHolder->setFixedSize(qRound(emblemSize.width() * 1.2), qRound(emblemSize.height() * 1.2));
    auto *holderBox = new QGridLayout(emblemHolder);
    holderBox->setContentsMargins(0, 0, 0, 0);
    holderBox->addWidget(m_emblem, 0, 0, Qt::AlignCenter);

    m_question = new QLabel(QStringLiteral("?"), m_emblem);
    m_question->setFixedSize(100, 100);
    m_question->setAlignment(Qt::AlignCenter);
    m_question->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0);border-radius:50px;font-weight: 600;"
                                             "font-size: 73px;color: #FFFFFF;"));
    m_question->hide();
    m_animal = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/panda_mid.png"), true, m_emblem);
    auto *emblemGrid = new QGridLayout(m_emblem);
    emblemGrid->setContentsMargins(0, 0, 0, 0);
    // The question mark and the animal share one cell, so they lie on top of each other in the
    // emblem's centre.
    emblemGrid->addWidget(m_question, 0, 0, Qt::AlignCenter);
    emblemGrid->addWidget(m_animal, 0, 0, Qt::AlignCenter);

    m_nameTag = new ATeamNameWidget(this);
    auto *tagHolder = new QWidget(this);
    // The fixed size keeps the tag's place free while startPop hides the tag, so the card does not
    // change its height.
    tagHolder->setFixedSize(emblemHolder->width(), m_nameTag->height());
    auto *tagBox = new QHBoxLayout(tagHolder);
    tagBox->setContentsMargins(0, 0, 0, 0);
    tagBox->addWidget(m_nameTag, 0, Qt::AlignHCenter);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(emblemHolder);
    box->addWidget(tagHolder);

    m_pop = new QPropertyAnimation(m_emblem, "widgetFixedSize");
    m_pop->setDuration(500);
    m_pop->setKeyValueAt(0.0, QSize(0, 0));
    // The emblem overshoots to 1.2 times its size after 400 of the 500 ms, then settles at its own
    // size.
    m_pop->setKeyValueAt(0.8, QSize(qRound(emblemSize.width() * 1.2), qRound(emblemSize.height() * 1.2)));
    m_pop->setKeyValueAt(1.0, emblemSize);
    m_popGroup = new QParallelAnimationGroup(this);
    m_popGroup->addAnimation(m_pop);
    m_drop = new QPropertyAnimation(m_animal, "pos", this);
    m_drop->setDuration(300);
    m_rightShake = new QPropertyAnimation(m_emblem, "pos", this);
    m_rightShake->setDuration(400);
    // A loop count of -1 runs until stop() is called. Qt emits finished when such an endless
    // animation is stopped, so stopShake is what leads to sigTeamAnimationFinished.
    m_rightShake->setLoopCount(-1);
    m_leftShake = new QPropertyAnimation(m_emblem, "pos", this);
    m_leftShake->setDuration(400);
    m_leftShake->setLoopCount(-1);

    connect(m_popGroup, &QParallelAnimationGroup::finished, this, [this] {
        // The signal goes out first, so a directly connected slot still finds the name tag hidden.
        emit sigReduceAnimationFinished();
        m_nameTag->show();
    });
    connect(m_drop, &QPropertyAnimation::finished, this, &ATeamWidget::sigAnimalAnimationFinished);
    connect(m_rightShake, &QPropertyAnimation::finished, this, &ATeamWidget::sigTeamAnimationFinished);
    connect(m_leftShake, &QPropertyAnimation::finished, this, &ATeamWidget::sigTeamAnimationFinished);
}

ATeamWidget::~ATeamWidget()
{
    // The animations go with the children, after this part of the widget is
    // gone; a running one that ends then reaches nothing of it.
    for (QObject *animation : {static_cast<QObject *>(m_popGroup), static_cast<QObject *>(m_drop),
                               static_cast<QObject *>(m_rightShake), static_cast<QObject *>(m_leftShake)})
        animation->disconnect(this);
}

void ATeamWidget::setEmblemImage(const QString &path)
{
    m_emblem->setImagePath(path, true);
}

void ATeamWidget::setAnimalImage(const QString &path)
{
    m_animal->setImagePath(path, true);
}

void ATeamWidget::setTeamName(const QString &name)
{
    m_nameTag->setTeamName(name);
}

void ATeamWidget::setMyGroupTagVisible(bool visible)
{
    m_nameTag->setMyGroupTagVisible(visible);
}

void ATeamWidget::startPop()
{
    // start() does nothing on a running animation, so the stop makes a second call begin again
    // from size 0.
    m_popGroup->stop();
    m_popGroup->start();
    m_nameTag->hide();
}

void ATeamWidget::showAnimal(const QString &path)
{
    // The old animal is hidden while its picture is exchanged, then the new one appears with the
    // drop.
    m_animal->hide();
    m_question->hide();
    m_animal->setImagePath(path, true);
    m_animal->show();
    m_drop->stop();
    m_drop->start();
}

void ATeamWidget::startShake(bool right)
{
    if (right) {
        m_rightShake->start();
    } else {
        m_leftShake->start();
        // Only the left shake brings up the question mark, which stays until showAnimal hides it.
        m_question->show();
    }
}

void ATeamWidget::stopShake(bool right)
{
    (right ? m_rightShake : m_leftShake)->stop();
}

// A stopped shake leaves the emblem where it was, up to 20 pixels off; this moves it back to the
// place noted in showEvent.
void ATeamWidget::restorePosition()
{
    m_emblem->move(m_position);
}

void ATeamWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_position = m_emblem->pos();
    m_rightShake->setKeyValueAt(0.0, m_position);
    // An emblem at x 20 swings to 40 after 200 ms and is back at 20 after 400 ms; the left shake
    // goes to 0 instead.
    m_rightShake->setKeyValueAt(0.5, m_position + QPoint(20, 0));
    m_rightShake->setKeyValueAt(1.0, m_position);
    m_leftShake->setKeyValueAt(0.0, m_position);
    m_leftShake->setKeyValueAt(0.5, m_position - QPoint(20, 0));
    m_leftShake->setKeyValueAt(1.0, m_position);
    const QPoint a = m_animal->pos();
    const int h = m_animal->height();
    // An animal 100 high that rests at y 30 starts at -70, falls past its place to 50 at 240 ms
    // and comes back to 30 at 300 ms.
    m_drop->setKeyValueAt(0.0, QPoint(a.x(), a.y() - h));
    m_drop->setKeyValueAt(0.8, QPoint(a.x(), a.y() + 20));
    m_drop->setKeyValueAt(1.0, a);
    // Hidden only after its position has been read; showAnimal brings it back.
    m_animal->hide();
}
