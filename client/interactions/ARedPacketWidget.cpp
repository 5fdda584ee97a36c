/*
 * Runs a red packet as a chain in which the end of one step starts the next. startAnimation()
 * plays the count-down movie, whose end opens the clicking time; the last tick sends the click
 * count to the controller; the answer shrinks the packet, hops the prompt, plays the opening movie
 * and shows a result page until a timer closes the overlay. The outcome waits in m_success and
 * m_gold until the result page is due. A replay of a taken packet enters the chain at the opening
 * movie.
 */
#include "interactions/ARedPacketWidget.h"

#include "widgets/APngAnimationLabel.h"
#include "interactions/ARedPacketDataController.h"
#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "common/FreedMemoryRelease.h"
#include "interactions/RewardPictures.h"

#include <trellis/ABorderLabel.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// %1 takes the font size in pixels: 64 at rest, and a new value on each step of the pulse in
// setScaleFactor().
const char *const kComboCountStyle = "font-weight: 600;font-size: %1px;color:qlineargradient(x1: 0, y1: 0, x2: 0, "
                                     "y2: 1, stop:0 #FFE500, stop:1.0 #FF2F01);";
const char *const kComboWordStyle = "font-size: %1px;color:qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop:0 "
                                    "#FBF882, stop:0.67 #FFD180,stop:1.0 #FBF882);";
// The word changes above this count, so the 25th click still shows "连击" and the 26th brings "好厉害"
// and the larger font.
constexpr int kComboWordChange = 25;

// The label has no parent yet: the layout it is added to gives it one, and with that an owner.
// Plain text keeps Qt from reading markup in it.
QLabel *styledLabel(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

// The order matters: buildOpeningMovie() creates the packet and the prompt, which the animations
// below take as targets, and the connections need both.
ARedPacketWidget::ARedPacketWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
    , m_controller(new ARedPacketDataController(this))
{
    // Comes before buildOpeningMovie(), which loads pictures and takes sizes from them.
    kwointeractions::ensureRewardPictures();
    // Its animations' decoded frames (some 8 MB) go with it.
    kwo::FreedMemoryRelease::afterDestroyed(this);
    setObjectName(QStringLiteral("redPacket"));
    // The leading dot matches this exact class alone, so the dark background does not spread to
    // the child widgets.
    setStyleSheet(QStringLiteral(".ARedPacketWidget{background: rgba(0, 0, 0, 0.7);}"));
    m_countdown.setInterval(TickMs);
    m_fade.setInterval(FadeTickMs);

    m_countdownLabel = styledLabel(QString(), QStringLiteral("font-size: 32px;color: #FFFFFF;"));
    m_countdownLabel->setFixedHeight(38);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 55);
    column->setSpacing(22);
    column->addStretch();
    column->addWidget(buildOpeningMovie(), 0, Qt::AlignHCenter);
    column->addWidget(m_countdownLabel, 0, Qt::AlignHCenter);
    column->addStretch();

    m_shrink = new QPropertyAnimation(m_packetMovie, "widgetFixedSize", this);
    m_shrink->setDuration(500);
    // Read after buildOpeningMovie() has fitted the packet to its cell, so the shrink starts from
    // the size on screen.
    m_shrink->setStartValue(m_packetMovie->size());
    m_shrink->setEndValue(QSize(0, 0));
    // The hop and the drop get their key positions later, from where the layout has put the
    // prompt: the drop in showEvent(), the hop in onShrinkFinished().
    m_hop = new QPropertyAnimation(m_prompt, "pos", this);
    m_hop->setDuration(500);
    m_drop = new QPropertyAnimation(m_prompt, "pos", this);
    m_drop->setDuration(500);
    m_pulse = new QPropertyAnimation(this, "scaleFactor", this);
    m_pulse->setDuration(200);
    m_pulse->setStartValue(1.0f);
    m_pulse->setEndValue(1.3f);
    m_pulse->setEasingCurve(QEasingCurve::InQuad);

    connect(m_countdownMovie, &APngAnimationLabel::movieFinished, this, &ARedPacketWidget::onCountdownFinished);
    connect(m_packetMovie, &APngAnimationLabel::labelClicked, this, &ARedPacketWidget::onPacketClicked);
    connect(m_openMovie, &APngAnimationLabel::movieFinished, this, &ARedPacketWidget::onOpeningFinished);
    connect(&m_countdown, &QTimer::timeout, this, &ARedPacketWidget::onTick);
    connect(&m_fade, &QTimer::timeout, this, &ARedPacketWidget::onFadeTick);
    connect(m_shrink, &QPropertyAnimation::finished, this, &ARedPacketWidget::onShrinkFinished);
    connect(m_hop, &QPropertyAnimation::finished, this, &ARedPacketWidget::onHopFinished);
    connect(m_pulse, &QPropertyAnimation::finished, this, [this] {
        // One click gives one swell and shrink.
        if (m_pulse->direction() == QAbstractAnimation::Forward) {
            // Started backward, the animation runs from 1.3 down to 1.0. That run also ends in
            // finished, but with the direction Backward, so the test above stops the cycle there.
            m_pulse->setDirection(QAbstractAnimation::Backward);
            m_pulse->start();
        }
    });
    connect(m_controller, &ARedPacketDataController::signal_get_red_packet_finished, this,
            &ARedPacketWidget::onGetRedPacketFinished);
    connect(m_controller, &ARedPacketDataController::signalUserKickOff, this, &ARedPacketWidget::signalUserKickOff);
    connect(m_controller, &ARedPacketDataController::sigGoldIsGet, this, &ARedPacketWidget::sigGoldIsGet);
}

// The opening movie's label is also the container: the combo row, result, packet and prompt lie on
// its picture. The combo area, result area and movie cell have fixed heights, so showing or hiding
// their contents does not shift the prompt, whose place the animations rely on.
QWidget *ARedPacketWidget::buildOpeningMovie()
{
    m_openMovie = new APngAnimationLabel(QStringLiteral("imageDir:/interactWidget/redPacket/apng/red_packet_open.png"));
    m_openMovie->jumpToNextFrame();
    auto *movieColumn = new QVBoxLayout(m_openMovie);
    movieColumn->setContentsMargins(0, 0, 0, 0);
    movieColumn->setSpacing(0);

    auto *top = new QWidget;
    top->setFixedHeight(116);
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    m_comboRow = new QWidget;
    auto *comboRow = new QHBoxLayout(m_comboRow);
    comboRow->setContentsMargins(0, 0, 0, 0);
    comboRow->setSpacing(4);
    m_comboCount = styledLabel(QStringLiteral("1"), QString::fromLatin1(kComboCountStyle).arg(64));
    m_comboCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_comboWord = styledLabel(QStringLiteral("连击"), QString::fromLatin1(kComboWordStyle).arg(40));
    comboRow->addStretch();
    comboRow->addWidget(m_comboCount);
    comboRow->addWidget(m_comboWord);
    comboRow->addStretch();
    // Stays hidden until the first counted click.
    m_comboRow->hide();
    topColumn->addWidget(m_comboRow);
    movieColumn->addWidget(top);

    auto *lower = new QVBoxLayout;
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    constexpr int resultRowHeight = 48;
    auto *resultArea = new QWidget;
    resultArea->setFixedHeight(resultRowHeight);
    auto *resultColumn = new QVBoxLayout(resultArea);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    m_result = new QStackedWidget;
    auto *goldPage = new QWidget;
    auto *goldRow = new QHBoxLayout(goldPage);
    goldRow->setContentsMargins(0, 0, 0, 0);
    goldRow->setSpacing(0);
    goldRow->addStretch();
    // The diamond's picture is larger than the row: scaled to its height.
    auto *diamond = new ABorderLabel(QStringLiteral("imageDir:/interactWidget/redPacket/redPacketDiamond.png"), false);
    diamond->setObjectName(QStringLiteral("redPacketDiamond"));
    // Fits the picture into a 48 x 48 box: one of 96 x 72 would become 48 x 36.
    diamond->setFixedSize(
        diamond->pixmap().size().scaled(QSize(resultRowHeight, resultRowHeight), Qt::KeepAspectRatio));
    goldRow->addWidget(diamond);
    goldRow->addSpacing(10);
    goldRow->addWidget(
        styledLabel(QStringLiteral("+"), QStringLiteral("font-size: 38px;color: #8E4C24;font-weight:500")));
    goldRow->addSpacing(4);
    m_goldNumber = styledLabel(QStringLiteral("8"), QStringLiteral("font-size: 48px;color: #8E4C24;font-weight:500"));
    goldRow->addWidget(m_goldNumber);
    goldRow->addStretch();
    auto *taken = styledLabel(QStringLiteral("已经领过啦"), QStringLiteral("font-size: 40px;color: #8E4C24;"));
    taken->setAlignment(Qt::AlignCenter);
    // onOpeningFinished() picks the pages by index: 0 is the gold, 1 is "已经领过啦".
    m_result->addWidget(goldPage);
    m_result->addWidget(taken);
    m_result->hide();
    resultColumn->addWidget(m_result);
    lower->addWidget(resultArea);
    lower->addSpacing(38);

    m_countdownMovie = new APngAnimationLabel(QStringLiteral("imageDir:/interactWidget/redPacket/apng/count_down.png"));
    m_packetMovie = new APngAnimationLabel(QStringLiteral("imageDir:/interactWidget/redPacket/apng/get.png"));
    m_packetMovie->setObjectName(QStringLiteral("redPacketGet"));
    m_packetMovie->setCursor(Qt::PointingHandCursor);
    m_packetMovie->setScaledContents(true);
    auto *cell = new QWidget;
    cell->setFixedHeight(m_countdownMovie->height());
    // The packet is drawn in the cell, its picture scaled to the cell's
    // height with its own proportions.
    const QSize packet = m_packetMovie->size();
    // Only shrinks, never enlarges. With the old width as the limit, the height decides: a 400 x
    // 600 packet in a cell 300 high becomes 200 x 300.
    if (packet.height() > cell->height())
        m_packetMovie->setFixedSize(packet.scaled(QSize(packet.width(), cell->height()), Qt::KeepAspectRatio));
    auto *cellGrid = new QGridLayout(cell);
    cellGrid->setContentsMargins(0, 0, 0, 0);
    // Both movies share one grid cell; hide() and show() decide which of them is seen.
    cellGrid->addWidget(m_countdownMovie, 0, 0, Qt::AlignCenter);
    cellGrid->addWidget(m_packetMovie, 0, 0, Qt::AlignCenter);
    lower->addWidget(cell);
    lower->addStretch(1);
    m_prompt = styledLabel(QStringLiteral("准备领红包吧"), QStringLiteral("font-size: 33px;color: #FFFFFF;"));
    m_prompt->setAlignment(Qt::AlignCenter);
    lower->addWidget(m_prompt);
    // Spare height is split one part above the prompt and three below, which keeps it near the
    // packet.
    lower->addStretch(3);
    movieColumn->addLayout(lower);
    return m_openMovie;
}

// With opened set, the clicking time, the request and the shrink are skipped. m_success is still
// false then, so the opening ends on the "已经领过啦" page, and m_outcomeTaken shuts out an answer that
// comes later.
void ARedPacketWidget::startAnimation(bool opened)
{
    if (opened) {
        // Replay of a packet whose gold was taken: straight to the open packet.
        m_outcomeTaken = true;
        m_prompt->hide();
        m_countdownMovie->hide();
        m_packetMovie->hide();
        m_openMovie->start();
        return;
    }
    m_packetMovie->hide();
    m_countdownMovie->start();
}

// The answer comes back through sigGoldIsGet, which the overlay only passes on; it does not change
// its own state.
void ARedPacketWidget::queryGoldStatus()
{
    if (m_controller)
        m_controller->interactGoldStatus();
}

// Opens the clicking time. The label shows the full 8 seconds at once, and the first tick a second
// later makes it 7.
void ARedPacketWidget::onCountdownFinished()
{
    m_countdownMovie->hide();
    m_prompt->setText(QStringLiteral("快来点点吧"));
    m_packetMovie->show();
    m_packetMovie->start();
    m_countdownLabel->setText(QStringLiteral("%1秒后关闭").arg(m_secondsLeft));
    m_countdown.start();
}

// The running timer is the gate: the packet stays visible while the answer is awaited, but clicks
// after the last tick no longer count.
void ARedPacketWidget::onPacketClicked()
{
    if (!m_countdown.isActive())
        return;
    m_comboRow->show();
    ++m_clicks;
    m_comboCount->setText(QString::number(m_clicks));
    if (m_clicks > kComboWordChange)
        m_comboWord->setText(QStringLiteral("好厉害"));
    // A click during the shrinking half only turns the running animation round, so the text grows
    // again from its present size instead of jumping back to 1.0.
    m_pulse->setDirection(QAbstractAnimation::Forward);
    if (m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
}

// Ticks one to seven show 7 down to 1; the eighth reaches 0 and ends the clicking. The timer stops
// before anything is sent, so the event and the request carry the same final count, which may be
// 0.
void ARedPacketWidget::onTick()
{
    --m_secondsLeft;
    if (m_secondsLeft > 0) {
        m_countdownLabel->setText(QStringLiteral("%1秒后关闭").arg(m_secondsLeft));
        return;
    }
    m_countdownLabel->clear();
    m_countdown.stop();
    sendDot();
    m_controller->GetRedPacket(m_playType, m_clicks);
}

// Reports the clicks as a JSON text in sigAddDot. Play type 1 has its own event code; every other
// value shares the second one.
void ARedPacketWidget::sendDot()
{
    // The red packet is named by the log id of its message, which the window
    // stored before it made this overlay.
    const QJsonObject value{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                            {"lessonId", kwo::AppProperty::text(kwo::appkey::LessonId)},
                            {"ryId", kwo::AppProperty::text(kwo::appkey::RyId)},
                            {"interactLogId", kwo::AppProperty::text(kwo::appkey::PacketInteractLogId)},
                            {"clickTimes", m_clicks}};
    emit sigAddDot(m_playType == 1 ? QStringLiteral("KWOZXJSDZXZB_69") : QStringLiteral("KWOZXJSDZXZB_85"),
                   QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Indented)));
}

// Starts the closing half of the chain. The values are stored because they are shown only after
// the shrink, the hop and the opening movie.
void ARedPacketWidget::onGetRedPacketFinished(bool bSuccess, int nGoldNum)
{
    // The first outcome decides; a late reply after a time-out adds its gold
    // (the controller does that) but plays nothing a second time.
    if (m_outcomeTaken)
        return;
    m_outcomeTaken = true;
    m_success = bSuccess;
    m_gold = nGoldNum;
    m_comboRow->hide();
    m_packetMovie->stop();
    m_shrink->start();
}

// The prompt jumps up by its own height, then falls to one height below its place while it fades.
// At y 300 with height 40 it goes to 260 after about 165 ms and ends at 340.
void ARedPacketWidget::onShrinkFinished()
{
    const QPoint p = m_prompt->pos();
    const int h = m_prompt->height();
    m_hop->setKeyValueAt(0, p);
    m_hop->setKeyValueAt(0.33, p - QPoint(0, h));
    m_hop->setKeyValueAt(1, p + QPoint(0, h));
    m_hop->start();
    m_fade.start();
}

// One step of 0.2 per tick, so a full fade takes about half a second, much like the hop. The
// limits snap to exactly 0 or 1 and stop the timer, which keeps rounding errors from leaving a
// faint rest.
void ARedPacketWidget::onFadeTick()
{
    if (m_fadeDirection == 0) {
        m_promptOpacity -= 0.2;
        if (m_promptOpacity < 0.2) {
            m_promptOpacity = 0;
            m_fade.stop();
        }
    } else {
        m_promptOpacity += 0.2;
        if (m_promptOpacity > 0.8) {
            m_promptOpacity = 1.0;
            m_fade.stop();
        }
    }
    m_prompt->setStyleSheet(
        QStringLiteral("font-size: 33px;color: rgba(255,255,255,%1);").arg(static_cast<int>(m_promptOpacity * 255)));
}

// Only a success brings the prompt back, with new text, dropping in as it fades in. Otherwise it
// stays faded out, and the packet opens in both cases.
void ARedPacketWidget::onHopFinished()
{
    if (m_success) {
        m_prompt->setText(QStringLiteral("恭喜你获得"));
        m_drop->start();
        m_fadeDirection = 1;
        m_fade.start();
    }
    m_openMovie->start();
}

void ARedPacketWidget::onOpeningFinished()
{
    // A repeated end of the movie must not start a second closing timer.
    if (m_resultShown)
        return;
    m_resultShown = true;
    m_result->show();
    if (m_success) {
        m_goldNumber->setText(QString::number(m_gold));
        m_result->setCurrentIndex(0);
    } else {
        m_result->setCurrentIndex(1);
    }
    // Bound to the overlay: nothing happens once it is gone.
    QTimer::singleShot(m_resultShowMs, this, [this] {
        // Runs for both result pages and for a replay, so afterGoldAppear does not by itself mean
        // that gold was earned.
        close();
        emit signalClose();
        emit afterGoldAppear(m_resultShowMs);
    });
}

// Called by m_pulse on every step. The sizes are cut to whole pixels: at 1.3 the count is 83 px,
// from 64 * 1.3 = 83.2.
void ARedPacketWidget::setScaleFactor(float factor)
{
    m_scale = factor;
    m_comboCount->setStyleSheet(QString::fromLatin1(kComboCountStyle).arg(static_cast<int>(64 * factor)));
    const int base = m_clicks > kComboWordChange ? 44 : 40;
    m_comboWord->setStyleSheet(QString::fromLatin1(kComboWordStyle).arg(static_cast<int>(base * factor)));
}

// The prompt's resting place is known only once the layout has run, hence here and not in the
// constructor. It is read on the first show alone, before an animation has moved the prompt. The
// drop starts two heights above, lands, bounces up one height and settles.
void ARedPacketWidget::showEvent(QShowEvent *event)
{
    ABaseStyleWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    const QPoint p = m_prompt->pos();
    const int h = m_prompt->height();
    m_drop->setKeyValueAt(0, p - QPoint(0, 2 * h));
    m_drop->setKeyValueAt(0.5, p);
    m_drop->setKeyValueAt(0.75, p - QPoint(0, h));
    m_drop->setKeyValueAt(1, p);
}

// A plain QWidget ignores a press, and Qt would then offer it to the parent.
void ARedPacketWidget::mousePressEvent(QMouseEvent *event)
{
    // Presses on the overlay stay on the overlay.
    event->accept();
}
