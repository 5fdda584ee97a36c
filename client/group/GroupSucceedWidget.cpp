/*
 * Lays out the local student and four teammate slots in a row, fills them from the member list and
 * plays the closing animation. setGroupInfo() gives each member a slot and stores the picture key
 * on it as the "headIcon" property; slotDownloadFinished() later rebuilds the path from that key
 * to find the slot a finished file belongs to. startCompose() runs two animations at once: the
 * teammates fly into the middle while the local slot swells and vanishes, and the end of the
 * swelling emits sigComposeFinished.
 */
#include "group/GroupSucceedWidget.h"

#include "common/AppPropertyKeys.h"
#include "group/GroupLabel.h"
#include "group/MemberPicture.h"
#include "group/PkResources.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QStyleOption>

namespace {

constexpr int kWidth = 1220;
constexpr int kHeight = 768;
constexpr int kSlotWidth = 184;
constexpr int kSlotHeight = 224;

} // namespace

GroupSucceedWidget::GroupSucceedWidget(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensurePkPictures();
    resize(kWidth, kHeight);
    // The centre slot starts at ((1220 - 184) / 2, (768 - 224) / 2) = (518, 272), and the
    // animations below reuse this point.
    const int cx = (kWidth - kSlotWidth) / 2;
    const int cy = (kHeight - kSlotHeight) / 2;

    m_local = new GroupLabel(this);
    m_local->setName(qApp->property(kwo::appkey::StudentName).toString());
    m_local->setAvatarMargin(10);
    m_local->setAvatarRadius(62.0);
    m_local->setPhoto(QStringLiteral(":/images/defaultPhoto.png"));
    m_local->move(cx, cy);

    // The slots stand 44 pixels apart. With cx = 518 the four x values are 62, 290, 746 and 974,
    // which leaves 62 pixels free at both ends of the row.
    const int xs[] = {cx - 2 * kSlotWidth - 88, cx - kSlotWidth - 44, cx + kSlotWidth + 44, cx + 2 * kSlotWidth + 88};
    m_gather = new QParallelAnimationGroup(this);
    for (int x : xs) {
        auto *slot = new GroupLabel(this);
        slot->move(x, cy);
        m_teammates << slot;
        auto *fly = new QPropertyAnimation(slot, "pos");
        fly->setDuration(300);
        fly->setStartValue(QPoint(x, cy));
        fly->setEndValue(QPoint(cx, cy));
        m_gather->addAnimation(fly);
    }
    // The flight takes 300 ms and the swelling 1700 ms, so the teammates are hidden while the
    // local slot is still animating and do not stay stacked behind it.
    connect(m_gather, &QParallelAnimationGroup::finished, this, [this] {
        for (GroupLabel *slot : qAsConst(m_teammates))
            slot->hide();
    });

    auto *swell = new QPropertyAnimation(m_local, "geometry");
    swell->setDuration(1700);
    swell->setEasingCurve(QEasingCurve::OutBack);
    swell->setKeyValueAt(0.0, QRect(cx, cy, kSlotWidth, kSlotHeight));
    // At its largest the slot measures 276 by 336 and sits at (472, 216), still centred. It then
    // shrinks to an empty rectangle at (610, 384), the middle of the page. The easing curve
    // applies to the whole run, not to each half, so the peak comes well before half of the time.
    const float big = 1.5f;
    swell->setKeyValueAt(0.5, QRect(int((kWidth - big * kSlotWidth) / 2), int((kHeight - big * kSlotHeight) / 2),
                                    int(big * kSlotWidth), int(big * kSlotHeight)));
    swell->setKeyValueAt(1.0, QRect(kWidth / 2, kHeight / 2, 0, 0));
    m_compose = new QSequentialAnimationGroup(this);
    m_compose->addAnimation(swell);
    connect(m_compose, &QSequentialAnimationGroup::finished, this, &GroupSucceedWidget::sigComposeFinished);
}

void GroupSucceedWidget::setGroupInfo(const QJsonArray &members)
{
    // The default photo set in the constructor stays unless the student's own file exists.
    const QString own = qApp->property(kwo::appkey::StudentPhotoPath).toString();
    if (!own.isEmpty() && QFile::exists(own))
        m_local->setPhoto(own);
    for (const QJsonValue &value : members) {
        const QJsonObject member = value.toObject();
        GroupLabel *slot = nullptr;
        for (GroupLabel *candidate : qAsConst(m_teammates)) {
            if (candidate->isFree()) {
                slot = candidate;
                break;
            }
        }
        // Once no slot is free the remaining members are dropped.
        if (!slot)
            break;
        const QString name = member.value(QStringLiteral("studentName")).toString();
        const QString key = kwogroup::MemberPicture::memberKey(
            member.value(QStringLiteral("qvzStudentId")).toVariant());
        slot->setName(name);
        slot->setProperty("headIcon", key);
        const QString path = kwogroup::MemberPicture::path(key);
        // The picture may already be on disk from an earlier download. If not, the slot waits for
        // slotDownloadFinished(), which needs the key stored just above.
        if (QFile::exists(path)) {
            qDebug() << "[ Function:"
                     << "GroupSucceedWidget::setGroupInfo"
                     << "Line:" << __LINE__ << "] =" << path;
            slot->setPhoto(path);
        }
    }
    update();
}

void GroupSucceedWidget::slotDownloadFinished(bool bSucceed, QJsonObject info)
{
    if (!bSucceed)
        return;
    const QString dest = info.value(QStringLiteral("dest")).toString();
    for (GroupLabel *slot : qAsConst(m_teammates)) {
        if (slot->isFree())
            continue;
        const QString path = kwogroup::MemberPicture::path(slot->property("headIcon").toString());
        qDebug() << "[ Function:"
                 << "GroupSucceedWidget::slotDownloadFinished"
                 << "Line:" << __LINE__ << "] =" << path << dest;
        // The match is by exact path text, so "dest" must be written the way MemberPicture::path()
        // writes it. An empty path, from a missing key or folder, never matches, not even an empty
        // "dest".
        if (!path.isEmpty() && path == dest)
            slot->setPhoto(path);
    }
}

void GroupSucceedWidget::startCompose()
{
    m_compose->start();
    // The local slot was created first and so lies below its siblings; without raising it the
    // teammates would fly in over it.
    m_local->raise();
    m_local->setHalo(true);
    m_local->setCheckVisible(false);
    m_local->setNameVisible(false);
    m_gather->start();
}

void GroupSucceedWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const QPixmap background(QStringLiteral("imageDir:/groupRoom/groupRoomBackground.png"));
    if (background.isNull())
        return;
    QPixmap rounded(background.size());
    // A new pixmap has undefined content, so the corners outside the rounded clip must be made
    // transparent first.
    rounded.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixmap it paints on is drawn to the widget.
        QPainter clip(&rounded);
        clip.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath path;
        path.addRoundedRect(QRectF(rounded.rect()), 5, 5);
        clip.setClipPath(path);
        clip.drawPixmap(0, 0, background);
    }
    painter.drawPixmap(0, 0, rounded);
}
