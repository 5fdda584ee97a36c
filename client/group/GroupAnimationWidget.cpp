/*
 * Leads through the whole team forming show on one fixed stage with three stacked pages: shuffling
 * cards, the formed group, and the matching. startAnimation sets off a chain of timers that ends
 * by showing the group page and starting its compose step; from there the signals of the two later
 * pages drive the page change, the title pictures and the final close. setGroupInfo feeds both
 * later pages and fetches missing member photos, whose finished downloads are passed on to the
 * group page. The title lies above the stack, so it stays in place while pages change.
 */
#include "group/GroupAnimationWidget.h"

#include "group/AOrganizeTeamWidget.h"
#include "group/GroupSucceedWidget.h"
#include "group/MemberPicture.h"
#include "group/PkResources.h"
#include "widgets/SequenceFrameAnimation.h"

#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QDebug>
#include <QFile>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 1220;
constexpr int kHeight = 768;
constexpr int kCentre = kWidth / 2;        // b
constexpr int kCardX = (kWidth - 200) / 2; // a

// Adds one card's 250 ms flight to the group, which takes ownership of the animation. The start
// keeps the card's x at the time of this call but always uses y 270, not the card's own y. The
// group argument must really be a QParallelAnimationGroup, as the cast does not check it.
QPropertyAnimation *flyOut(QWidget *card, const QRect &end, QObject *group)
{
    auto *fly = new QPropertyAnimation(card, "geometry");
    fly->setDuration(250);
    fly->setStartValue(QRect(card->x(), 270, card->width(), card->height()));
    fly->setEndValue(end);
    static_cast<QParallelAnimationGroup *>(group)->addAnimation(fly);
    return fly;
}

} // namespace

GroupAnimationWidget::GroupAnimationWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    kwogroup::ensurePkPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Closing the widget also deletes it, so a pointer kept elsewhere is no longer valid after the
    // show has ended.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral(".GroupAnimationWidget{background:black;border-radius:5px;}"));
    // The centre belongs to the program, never to this passing widget.
    m_resOperator = KWONetworkCenter::getInstance()->getIKWOResOperator();
    // The operator's signal is repeated as this widget's own, which the constructor later connects
    // to the group page. The string form is matched by signature at run time, so both signals must
    // keep the same parameter list.
    connect(m_resOperator->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)), this,
            SIGNAL(signalDownloadFinished(bool, QJsonObject)));

    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("groundBackground"));
    m_background->setAttribute(Qt::WA_StyledBackground);
    m_background->setFixedSize(kWidth, kHeight);
    m_background->setStyleSheet(QStringLiteral("QWidget#groundBackground{background-image:url(imageDir:/groupRoom/"
                                               "groupRoomBackground.png);border-radius:5px;}"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_background, 0, Qt::AlignCenter);

    m_stack = new QStackedWidget(m_background);
    m_stack->setObjectName(QStringLiteral("animationStatckedWidget"));
    m_stack->setFixedSize(kWidth, kHeight);
    m_stack->setStyleSheet(QStringLiteral("QWidget#animationStatckedWidget{background:transparent;}"));

    m_cardPage = new QWidget;
    m_cardPage->setObjectName(QStringLiteral("group"));
    m_cardPage->setWindowFlags(Qt::FramelessWindowHint);
    m_cardPage->setAttribute(Qt::WA_TranslucentBackground);
    m_cardPage->setFixedSize(kWidth, kHeight);
    m_cardPage->setStyleSheet(QStringLiteral("QWidget#group{background:transparent;}"));
    // Each card begins on a different frame, so the four do not show the same picture while they
    // turn.
    const int firstFrames[] = {0, 6, 4, 2};
    for (int i = 0; i < 4; ++i) {
        auto *card = new SequenceFrameAnimation(m_cardPage);
        card->setSequenceFrame(QStringLiteral(":/images/groupSequence.png"), 168, 168, 40);
        card->setPlayDirection(0);
        card->setCurrentFrame(firstFrames[i]);
        card->setLoop(true);
        card->setSpeedUp(true);
        if (i >= 2) {
            // 2912 x 182 is sixteen squares of 182 side by side, in step with the larger size
            // given to the last two cards.
            card->setScaledSize(QSize(2912, 182));
            card->resize(182, 182);
        } else {
            card->resize(168, 168);
        }
        card->move(kCardX, 320);
        card->hide();
        m_cards << card;
    }
    // Created after the cards and so stacked above them, which lets it cover the spot they fly out
    // from.
    m_burst = new QWidget(m_cardPage);
    m_burst->setAttribute(Qt::WA_StyledBackground);
    m_burst->resize(100, 100);
    m_burst->move(kCardX, 320);
    m_burst->setStyleSheet(QStringLiteral("QWidget{background-color:qradialgradient(cx:0.5,cy:0.5,radius:0.5,fx:0.5,"
                                          "fy:0.5,stop:0 white, stop:0.99 white, stop:1 transparent)}"));

    m_title = new QWidget(m_background);
    m_title->setAttribute(Qt::WA_StyledBackground);
    m_title->setFixedSize(762, 50);
    m_title->move((kWidth - 762) / 2, 105);
    m_title->setStyleSheet(
        QStringLiteral("QWidget{background:transparent;background-image:url(imageDir:/groupRoom/groupTitle.png)}"));
    m_title->hide();

    m_succeed = new GroupSucceedWidget;
    m_matching = new AOrganizeTeamWidget;
    // The pages were made without a parent; the stack takes ownership of them here.
    m_stack->addWidget(m_cardPage);
    m_stack->addWidget(m_succeed);
    m_stack->addWidget(m_matching);
    m_stack->setCurrentIndex(0);
    m_title->raise();

    m_firstTimer = new QTimer(this);
    m_secondTimer = new QTimer(this);
    connect(m_firstTimer, &QTimer::timeout, this, &GroupAnimationWidget::onfirstAnimationTimeout);
    connect(m_secondTimer, &QTimer::timeout, this, &GroupAnimationWidget::onSecondAnimationTimeout);

    SequenceFrameAnimation *c1 = m_cards.at(0);
    SequenceFrameAnimation *c2 = m_cards.at(1);
    SequenceFrameAnimation *c3 = m_cards.at(2);
    SequenceFrameAnimation *c4 = m_cards.at(3);
    m_cardGroup = new QParallelAnimationGroup(m_cardPage);
    const int w1 = c1->width(), w2 = c2->width(), h2 = c2->height(), w3 = c3->width(), w4 = c4->width();
    // The two larger cards land nearest the centre line at 610. The left one gets x = 610 - 182 -
    // 150 = 278 and the right one 610 + 150 = 760, so both stay 150 away from the centre.
    flyOut(c3, QRect(kCentre - w3 - 150, 310, w3, w3), m_cardGroup);
    flyOut(c4, QRect(kCentre + 150, 310, w4, w4), m_cardGroup);
    // The smaller cards land outside them: x = 610 - 182 - 168 - 200 = 60 on the left and 610 +
    // 200 + 182 = 992 on the right. That leaves 50 between neighbours and 60 to either stage edge,
    // since 992 + 168 = 1160. Changing a card size or an offset on one side breaks this symmetry.
    flyOut(c1, QRect(kCentre - w3 - w1 - 200, 350, w1, w1), m_cardGroup);
    flyOut(c2, QRect(kCentre + 200 + w3, 350, w2, h2), m_cardGroup);
    m_burstAnimation = new QPropertyAnimation(m_burst, "geometry");
    m_burstAnimation->setDuration(460);
    m_burstAnimation->setEasingCurve(QEasingCurve::OutBack);
    // All three rectangles are centred on x 610: 560 + 50, 500 + 110 and 510 + 100. The spot
    // therefore swells in place, up to 220, and settles at 200.
    m_burstAnimation->setKeyValueAt(0.0, QRect(kCardX + 50, 320, 100, 100));
    m_burstAnimation->setKeyValueAt(0.7, QRect(kCardX - 10, 280, 220, 220));
    m_burstAnimation->setKeyValueAt(1.0, QRect(kCardX, 270, 200, 200));
    m_cardGroup->addAnimation(m_burstAnimation);
    auto *drop = new QPropertyAnimation(m_title, "geometry");
    drop->setDuration(600);
    drop->setEasingCurve(QEasingCurve::OutBounce);
    // 229 is (1220 - 762) / 2, the same place the title was moved to above; the title dips 40
    // pixels and returns there.
    drop->setKeyValueAt(0.0, QRect(229, 105, 762, 50));
    drop->setKeyValueAt(0.68, QRect(229, 145, 762, 50));
    drop->setKeyValueAt(1.0, QRect(229, 105, 762, 50));
    m_cardGroup->addAnimation(drop);

    connect(this, &GroupAnimationWidget::signalDownloadFinished, m_succeed, &GroupSucceedWidget::slotDownloadFinished);
    connect(m_succeed, &GroupSucceedWidget::sigComposeFinished, this, &GroupAnimationWidget::onComposeFinished);
    connect(m_matching, &AOrganizeTeamWidget::sigPkStarted, this, &GroupAnimationWidget::onPkStarted);
    connect(m_matching, &AOrganizeTeamWidget::sigPkFinished, this, &GroupAnimationWidget::onPkFinished);
    connect(m_matching, &AOrganizeTeamWidget::sigPkAnimationFinished, this,
            &GroupAnimationWidget::onPkAnimationFinished);
}

GroupAnimationWidget::~GroupAnimationWidget() = default;

void GroupAnimationWidget::setGroupInfo(const QJsonArray &members, const QJsonObject &pkInfo)
{
    if (m_succeed) {
        // The group page receives the members before any download is requested, so it knows them
        // when a finished download is reported.
        m_succeed->setGroupInfo(members);
        for (const QJsonValue &value : members) {
            const QJsonObject member = value.toObject();
            const QString key = kwogroup::MemberPicture::memberKey(
                member.value(QStringLiteral("qvzStudentId")).toVariant());
            const QString avatar = member.value(QStringLiteral("studentAvatar")).toString();
            const QString path = kwogroup::MemberPicture::path(key);
            qDebug() << "[ Function:"
                     << "GroupAnimationWidget::setGroupInfo"
                     << "Line:" << __LINE__ << "] =" << avatar << path;
            // A photo is fetched only when it has a target path, is not on disk yet and the member
            // has an address for it.
            if (!path.isEmpty() && !QFile::exists(path) && !avatar.isEmpty())
                m_resOperator->startDownload(QJsonObject{{"url", avatar}, {"dest", path}});
        }
    }
    // The classroom hands over the group result; its "groupPk" is what the
    // matching shows. A bare pairing map is taken as it is.
    if (m_matching) {
        // For {"groupPk": {"a": 1}} the matching gets {"a": 1}. When the key is absent or holds
        // something other than an object, the whole pkInfo is passed on.
        const QJsonValue pairing = pkInfo.value(QStringLiteral("groupPk"));
        m_matching->setGroupPkInfo(pairing.isObject() ? pairing.toObject().toVariantMap() : pkInfo.toVariantMap());
    }
}

// Plays the burst alone first, while the cards and the title are still hidden. The 600 ms timer
// leaves time for its 350 ms to end before the cards fly.
void GroupAnimationWidget::startAnimation()
{
    m_burst->resize(100, 100);
    m_burst->move((kWidth - 200) / 2 + 50, 320);
    // This duration stays set, so the burst also takes 350 ms when the group plays it again.
    m_burstAnimation->setDuration(350);
    m_burstAnimation->start();
    m_firstTimer->start(600);
}

void GroupAnimationWidget::onfirstAnimationTimeout()
{
    // The burst also belongs to the card group, so its solo run is ended before the group starts
    // it anew.
    m_burstAnimation->stop();
    // The timer repeats by default; without this stop the flight would start again every 600 ms.
    m_firstTimer->stop();
    for (int i : {0, 2, 1, 3})
        m_cards.at(i)->show();
    m_burst->show();
    m_title->show();
    // The longest part of the group is the title's 600 ms, so at 650 ms everything has landed
    // before the cards begin to turn.
    m_secondTimer->start(650);
    m_cardGroup->start();
}

void GroupAnimationWidget::onSecondAnimationTimeout()
{
    m_secondTimer->stop();
    for (int i : {2, 3, 0, 1})
        m_cards.at(i)->start();
    // Bound to this widget, so the call is dropped if the widget is deleted during the shuffle.
    QTimer::singleShot(m_shuffleTime, this, &GroupAnimationWidget::onShowGroupSucceed);
}

void GroupAnimationWidget::onShowGroupSucceed()
{
    for (SequenceFrameAnimation *card : qAsConst(m_cards))
        card->stop();
    m_stack->setCurrentWidget(m_succeed);
    // The group page is shown for half a second before it starts to compose; with that page as the
    // context, nothing runs if it is gone by then.
    QTimer::singleShot(500, m_succeed, &GroupSucceedWidget::startCompose);
}

void GroupAnimationWidget::onComposeFinished()
{
    m_title->setStyleSheet(
        QStringLiteral("QWidget{background:transparent;background-image:url(imageDir:/groupRoom/groupFinish.png)}"));
    // From here on the matching page is in front, and its three signals carry the show to its end.
    m_stack->setCurrentWidget(m_matching);
}

void GroupAnimationWidget::onPkStarted()
{
    m_title->setStyleSheet(
        QStringLiteral("QWidget{background:transparent;background-image:url(imageDir:/groupRoom/pk/group_pk.png)}"));
}

void GroupAnimationWidget::onPkFinished()
{
    // Only the stage picture and the title go; the matching page stays in front until it reports
    // that its own animation has finished.
    m_background->setStyleSheet(QStringLiteral("QWidget#groundBackground{background:transparent;}"));
    m_title->hide();
}

void GroupAnimationWidget::onPkAnimationFinished()
{
    // Ends the show and, through the delete-on-close attribute, the widget. Qt defers that
    // deletion to the event loop, so the matching page that emitted the signal still exists when
    // this slot returns.
    close();
}
