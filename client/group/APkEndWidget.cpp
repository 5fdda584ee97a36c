/*
 * Shows the result page, a summary line and five member seats, and closes itself by one timer that
 * each step sets again. The signals of APkResultWidget drive it: its appearing may start the
 * flowers, the box being shown or opened arms the timer, and the end of the opening lets gold fall
 * on the seats. m_slots and m_golds run in parallel by index, and index 2 is the local student,
 * whose gold sets the final delay. setPkResult and setStudentInfo fill in the data and should come
 * before the sequence starts.
 */
#include "group/APkEndWidget.h"

#include "common/AppPropertyKeys.h"
#include "group/AGoldAnimationWidget.h"
#include "group/APkResultWidget.h"
#include "group/AudioPlayer.h"
#include "group/GroupLabel.h"
#include "group/MemberPicture.h"
#include "group/PkResources.h"

#include "widgets/AScatterFlowers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kDefaultPhoto[] = "imageDir:/common/defaultPhoto.png";
// Beyond the close delay, how long the opened box's gold may take to rise
// and fall before the popup closes anyway.
const int kGoldRunMs = 10000;

} // namespace

APkEndWidget::APkEndWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    kwogroup::ensurePkPictures();
    // close() also deletes the popup, so it has to be created with new, and a pointer kept
    // elsewhere is dangling after the timer has fired.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral(".APkEndWidget{background: rgba(0, 0, 0, 0.7);}"));

    m_result = new APkResultWidget(this);
    auto *holder = new QWidget(this);
    // The page overshoots to 1.2 times its size while it pops up. A holder of 396 for a page of
    // 330 keeps that room reserved, so the summary and the seats do not shift.
    holder->setFixedSize(qRound(m_result->width() * 1.2), qRound(m_result->height() * 1.2));
    auto *holderBox = new QGridLayout(holder);
    holderBox->setContentsMargins(0, 0, 0, 0);
    holderBox->addWidget(m_result, 0, 0, Qt::AlignCenter);

    m_summary = new QLabel(QStringLiteral("熊猫队：3胜2负"), this);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setStyleSheet(QStringLiteral("font-weight: 500;font-size: 24px;color: #FFFFFF;"));
    m_summary->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(2);
    for (int i = 0; i < 5; ++i) {
        auto *slot = new GroupLabel(this);
        slot->setFixedSize(188, 228);
        slot->setCheckVisible(false);
        slot->setObjectName(QString::number(i));
        m_slots << slot;
        row->addWidget(slot);
        if (i < 4)
            row->addStretch(1);
    }
    row->addStretch(2);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(2);
    column->addWidget(holder, 0, Qt::AlignHCenter);
    column->addWidget(m_summary);
    column->addStretch(2);
    column->addLayout(row);
    column->addStretch(1);

    m_flowers = new AScatterFlowers(this);
    // The flowers cover the whole popup in the same grid cell; without this they would catch the
    // click meant for the gold box.
    m_flowers->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_flowers->setDuration(2000);
    m_flowers->hide();
    // They fall once and are then deleted. m_flowers is a QPointer and turns null with that, which
    // onAppearFinished and flowers() rely on.
    connect(m_flowers, &AScatterFlowers::finished, m_flowers, &QObject::deleteLater);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addLayout(column, 0, 0);
    grid->addWidget(m_flowers, 0, 0);

    // One gold per seat, kept out of the layout because it overlaps its seat; placeGoldAnimations
    // positions it. It stays hidden until setStudentInfo finds a member for the seat.
    for (int i = 0; i < 5; ++i) {
        auto *gold = new AGoldAnimationWidget(this);
        gold->hide();
        gold->setAttribute(Qt::WA_TransparentForMouseEvents);
        gold->setFixedWidth(188);
        m_golds << gold;
    }
    m_warmUp = AudioPlayer::createEffectPlayer(QStringLiteral("goldFall.wav"), true, this);

    connect(m_result, &APkResultWidget::sigGoldOpenAnimationFinished, this, &APkEndWidget::onResultAnimationFinished);
    // Queued, so the flowers start from the event loop after the page's own handler has returned.
    connect(m_result, &APkResultWidget::sigAppearAnimationFinished, this, &APkEndWidget::onAppearFinished,
            Qt::QueuedConnection);
    connect(m_golds.at(2), &AGoldAnimationWidget::sigGoldAddFinished, this, &APkEndWidget::onGoldAddFinished);

    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);
    // The waits are read when the signal arrives, so the setters still work after construction.
    // With the defaults an unopened box closes the popup after 5000 ms, and opening it moves the
    // limit to 5000 + 10000 ms.
    connect(m_result, &APkResultWidget::sigGoldBoxShown, this, [this] { closeIn(m_unopenedWait); });
    connect(m_result, &APkResultWidget::sigGoldBoxOpened, this, [this] { closeIn(m_closeDelay + kGoldRunMs); });
}

void APkEndWidget::setPkResult(const QVariantMap &result)
{
    const QVariantMap totals = result.value(QStringLiteral("totalResult")).toMap();
    // A missing status reads as 0: the text stays empty and setResultType leaves the page's look
    // as it is.
    m_status = totals.value(QStringLiteral("status")).toInt();
    const QVariantMap groupInfo = qApp->property(kwo::appkey::GroupInfo).toMap();
    QString text;
    if (m_status == 1)
        text = QStringLiteral("胜利");
    else if (m_status == 2)
        text = QStringLiteral("继续加油");
    else if (m_status == 3)
        text = QStringLiteral("势均力敌");
    m_result->setResultText(text);
    m_result->setResultType(m_status);
    m_summary->setText(groupInfo.value(QStringLiteral("groupName")).toString() + QStringLiteral("：")
                       + totals.value(QStringLiteral("content")).toString());
    // "score" is the "+N" above each member, while "totalScore" is the number that rises from the
    // gold box.
    const int score = result.value(QStringLiteral("score")).toInt();
    for (AGoldAnimationWidget *gold : qAsConst(m_golds))
        gold->setGoldNum(score);
    m_result->setGoldNum(result.value(QStringLiteral("totalScore")).toInt());
    m_result->setAnimalImage(QStringLiteral("imageDir:/groupRoom/pk/animal/%1_big.png")
                                 .arg(groupInfo.value(QStringLiteral("groupIconName")).toString()));
}

void APkEndWidget::setStudentInfo(const QVariantList &members)
{
    const QString own = qApp->property(kwo::appkey::StudentPhotoPath).toString();
    m_slots.at(2)->setPhoto(!own.isEmpty() && QFile::exists(own) ? own : QLatin1String(kDefaultPhoto));
    m_slots.at(2)->setName(QStringLiteral("我"));
    m_golds.at(2)->show();

    // Only the seats of members show: an empty seat is no member.
    for (int j = 0; j < m_slots.size(); ++j)
        m_slots.at(j)->setVisible(j == 2 || (j < 2 ? j : j - 1) < members.size());
    for (int i = 0; i < members.size(); ++i) {
        // Members 0 and 1 sit left of the local student, members 2 and 3 go to seats 3 and 4. A
        // fifth would get seat 5, which does not exist, so the loop ends there.
        const int j = i < 2 ? i : i + 1;
        if (j >= m_slots.size())
            break;
        const QVariantMap member = members.at(i).toMap();
        const QString name = member.value(QStringLiteral("studentName")).toString();
        const QString key = kwogroup::MemberPicture::memberKey(member.value(QStringLiteral("qvzStudentId")));
        GroupLabel *slot = m_slots.at(j);
        slot->setName(name);
        slot->setProperty("headIcon", key);
        const QString path = kwogroup::MemberPicture::path(key);
        qDebug() << "[ Function:"
                 << "APkEndWidget::setStudentInfo"
                 << "Line:" << 228 << "] =" << path;
        slot->setPhoto(QFile::exists(path) ? path : QLatin1String(kDefaultPhoto));
        m_golds.at(j)->show();
    }
    placeGoldAnimations();
}

void APkEndWidget::onAppearFinished()
{
    if (m_status == 1 && m_flowers) {
        m_flowers->raise();
        m_flowers->startScatterFlowers();
    }
}

void APkEndWidget::onResultAnimationFinished()
{
    for (AGoldAnimationWidget *gold : qAsConst(m_golds)) {
        // isHidden() tells whether the gold itself was left hidden, which marks a seat without a
        // member.
        if (!gold->isHidden()) {
            gold->raise();
            gold->start();
        }
    }
    AudioPlayer::playEffect(QStringLiteral("goldFall.wav"));
    // Without the middle member's gold no "+N" ends the sequence.
    if (m_golds.at(2)->isHidden())
        closeIn(m_closeDelay);
}

void APkEndWidget::onGoldAddFinished()
{
    closeIn(m_closeDelay);
}

void APkEndWidget::closeIn(int ms)
{
    // Starting a running timer restarts it, so the latest step replaces the earlier deadline. A
    // negative delay counts as 0 and closes at the next turn of the event loop.
    m_closeTimer.start(qMax(0, ms));
}

void APkEndWidget::showEvent(QShowEvent *event)
{
    Q_UNUSED(event)
}

void APkEndWidget::resizeEvent(QResizeEvent *event)
{
    // Qt lets the layout handle a resize before this handler runs, so the seat geometry read by
    // placeGoldAnimations is already the new one.
    ABaseStyleWidget::resizeEvent(event);
    placeGoldAnimations();
}

void APkEndWidget::placeGoldAnimations()
{
    for (int i = 0; i < m_slots.size(); ++i) {
        GroupLabel *slot = m_slots.at(i);
        AGoldAnimationWidget *gold = m_golds.at(i);
        const QPoint centre = slot->geometry().center();
        // Puts the gold's lower edge about 50 pixels below the seat's top. With a seat centre at
        // 600, a seat height of 228 and a gold height of 200, y is 600 - 100 - 114 - 100 + 50 =
        // 336, and the gold ends at 536 with the seat starting at 486.
        const int y = centre.y() - gold->height() / 2 - slot->height() / 2 - gold->height() / 2 + 50;
        gold->move(centre.x() - gold->width() / 2, y);
    }
}

AScatterFlowers *APkEndWidget::flowers() const
{
    return m_flowers.data();
}
