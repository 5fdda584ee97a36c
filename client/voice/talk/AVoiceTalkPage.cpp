/*
 * Stacks the dialogue list, the microphone, the countdown bar and the score overlay in one grid
 * cell and runs the student's turn over them. The list's sigTurnIRead opens a turn and puts its
 * line into m_readInfo, which the start and stop signals then carry, so it must keep that line
 * until the reading has ended. A turn leaves its countdown either through the microphone's start
 * or through the skip at zero. Positions and sizes are given in design pixels and scaled again on
 * each resize.
 */
#include "voice/talk/AVoiceTalkPage.h"

#include "voice/talk/ATalkListWidget.h"
#include "voice/talk/TalkResources.h"

#include <trellis/ABorderLabel.h>
#include "widgets/ACenterProgressBar.h"
#include <trellis/AImageButton.h>
#include "voice/score/AVoiceInputWidget.h"
#include "widgets/scaledSizeForScreen.h"
#include <common/JsonText.h>
#include "recording/ReadingParams.h"

#include <QDebug>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kCountdownMs = 10000;
// The tick must divide both kCountdownMs and kWarnAtMs, because countdownTick compares for
// equality: 10000 / 40 gives zero on tick 250 and 5000 / 40 gives the warning on tick 125. A tick
// of 30 would step past both values.
constexpr int kTickMs = 40;
constexpr int kWarnAtMs = 5000;
// %1 is the height, as a share of the mask, where the fade begins and %2 the radius of both bottom
// corners. arg() fills every place of the lowest number at once, so the stop has to be passed
// first and the radius second.
const char kMaskStyle[] =
    "QWidget#widgetMask{background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop:%1 rgba(187, 169, 248, 0), "
    "stop:0.9894 rgba(188, 169, 248, 0.48));border-bottom-left-radius:%2px;border-bottom-right-radius:%2px}";

QString picture(const char *name)
{
    return QStringLiteral("imageDir:/interactWidget/voiceTalk/") + QString::fromLatin1(name);
}

// Loads the digits' font and returns its family name, or an empty string if the file can't be
// loaded or names no family. The path is relative, so it is looked up in the process's current
// directory.
QString numberFamily()
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("./kwostudentNum.otf"));
    if (id < 0)
        return QString();
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}
} // namespace

AVoiceTalkPage::AVoiceTalkPage(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    // Comes before initUI, which builds its labels from the talk pictures and takes their sizes as
    // the design sizes.
    kwovoicetalk::ensureTalkPictures();
    initUI();
    initConnect();
}

AVoiceTalkPage::~AVoiceTalkPage() = default;

void AVoiceTalkPage::initUI()
{
    setStyleSheet(QStringLiteral(".AVoiceTalkPage{background:#271562;}"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Keeps the layout from forcing its parts' minimum size on the page, which must be able to
    // shrink below the pictures' full size.
    grid->setSizeConstraint(QLayout::SetNoConstraint);

    m_top = new ABorderLabel(picture("top"), false, this);
    // The size before any scaling. resizeEvent computes from this and not from the current size,
    // so rounding doesn't add up over many resizes.
    m_topDesign = m_top->size();
    grid->addWidget(m_top, 0, 0, Qt::AlignTop | Qt::AlignHCenter);

    auto *leftBox = new QHBoxLayout;
    leftBox->setContentsMargins(0, 0, 0, 0);
    m_left = new ABorderLabel(picture("left"), false, this);
    leftBox->addWidget(m_left);
    grid->addLayout(leftBox, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_right = new ABorderLabel(picture("right"), false, this);
    grid->addWidget(m_right, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

    m_screen = new ABorderLabel(picture("computer"), false, this);
    m_screenDesign = m_screen->size();
    m_screenLayout = new QGridLayout(m_screen);
    // The same four numbers stand in resizeEvent, multiplied by the scale; a change here has to be
    // made there too.
    m_screenLayout->setContentsMargins(196, 96, 196, 153);
    m_screenLayout->setSpacing(0);
    auto *area = new QWidget(m_screen);
    m_screenLayout->addWidget(area, 0, 0);
    auto *layers = new QGridLayout(area);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->setSpacing(0);
    m_listBox = new QVBoxLayout;
    m_listBox->setContentsMargins(18, 20, 18, 16);
    m_listBox->setSpacing(0);
    m_list = new ATalkListWidget(area);
    m_listBox->addWidget(m_list);
    layers->addLayout(m_listBox, 0, 0);
    m_topMask = new ABorderLabel(picture("maskTop.png"), false, area);
    m_topMask->setFixedSize(905, 36);
    // Both fades lie over the list, so they let the mouse through to the lines beneath.
    m_topMask->setAttribute(Qt::WA_TransparentForMouseEvents);
    layers->addWidget(m_topMask, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    m_bottomMask = new QWidget(area);
    m_bottomMask->setObjectName(QStringLiteral("widgetMask"));
    m_bottomMask->setAttribute(Qt::WA_StyledBackground);
    m_bottomMask->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bottomMask->setFixedHeight(100);
    // The values for scale 1; resizeEvent works out the same two there, 0.6 / 1 and 100 * 1 * 0.5.
    m_bottomMask->setStyleSheet(QString::fromLatin1(kMaskStyle).arg(0.6).arg(50));
    layers->addWidget(m_bottomMask, 0, 0, Qt::AlignBottom);
    grid->addWidget(m_screen, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);

    auto *closeBox = new QHBoxLayout;
    closeBox->setContentsMargins(34, 32, 34, 32);
    m_closeButton = new AImageButton(picture("close_btn"), this);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    closeBox->addWidget(m_closeButton);
    grid->addLayout(closeBox, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    m_voiceInput = new AVoiceInputWidget(this);
    m_voiceInput->hide();
    grid->addWidget(m_voiceInput, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);

    m_countdownBar = new ACenterProgressBar(this);
    // The bar's value is the countdown itself, in milliseconds left: countdownTick reads it back
    // and lowers it, and no other variable holds the time.
    m_countdownBar->setRange(0, kCountdownMs);
    m_countdownBar->setFixedSize(1366, 16);
    m_countdownBar->hide();
    grid->addWidget(m_countdownBar, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);

    m_answered = buildAnswered();
    m_answered->hide();
    grid->addWidget(m_answered, 0, 0, Qt::AlignCenter);

    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setInterval(kTickMs);
}

// Builds the overlay shown after the talk and sets m_scoreLabel on the way. It stays hidden until
// showAnswered.
QWidget *AVoiceTalkPage::buildAnswered()
{
    auto *overlay = new QWidget(this);
    // Covers the whole page once shown, so mouse events must pass through it and its children for
    // the list to be scrolled and the close button to be pressed.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setStyleSheet(QStringLiteral("QWidget{background-color:transparent;}"));
    auto *column = new QVBoxLayout(overlay);
    column->setContentsMargins(0, 40, 0, 72);
    column->setSpacing(0);
    auto *answeredLabel = new QLabel(overlay);
    answeredLabel->setFixedSize(192, 80);
    answeredLabel->setStyleSheet(
        QStringLiteral("QLabel{border-image:url(imageDir:/interactWidget/voiceTalk/answeredLabel.png);}"));
    column->addWidget(answeredLabel, 0, Qt::AlignRight);
    column->addStretch();

    auto *scoreBox = new QWidget(overlay);
    scoreBox->setFixedSize(360, 168);
    scoreBox->setAttribute(Qt::WA_StyledBackground);
    // The leading dot limits the rule to plain QWidget objects; without it the labels inside would
    // draw the background picture as well.
    scoreBox->setStyleSheet(
        QStringLiteral(".QWidget{border-image:url(imageDir:/interactWidget/voiceTalk/scoreBackground.png)}"));
    column->addWidget(scoreBox, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout(scoreBox);
    row->setContentsMargins(0, 40, 0, 40);
    row->setSpacing(0);
    m_scoreLabel = new QLabel(scoreBox);
    m_scoreLabel->setTextFormat(Qt::PlainText);
    m_scoreLabel->setFixedHeight(88);
    m_scoreLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_scoreLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-family:%1;font-size:88px;"
                                               "font-weight:600;color:#FFFFFF;padding:0px;}")
                                    .arg(numberFamily()));
    auto *unit = new QLabel(QStringLiteral("分"), scoreBox);
    unit->setTextFormat(Qt::PlainText);
    unit->setFixedHeight(56);
    unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    unit->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-size:40px;font-weight:600;color:#FFFFFF;"
                                       "padding-top:0px;padding-bottom:8px;padding-left:0px;padding-right:0px;}"));
    row->addStretch();
    row->addWidget(m_scoreLabel, 0, Qt::AlignCenter);
    row->addWidget(unit, 0, Qt::AlignBottom);
    row->addStretch();
    return overlay;
}

void AVoiceTalkPage::initConnect()
{
    connect(m_closeButton, &AImageButton::clicked, this, &AVoiceTalkPage::sigCloseButtonClicked);
    connect(m_countdownTimer, &QTimer::timeout, this, &AVoiceTalkPage::countdownTick);
    connect(m_list, &ATalkListWidget::sigTurnIRead, this, &AVoiceTalkPage::slotTurnIRead);
    connect(m_voiceInput, &AVoiceInputWidget::sigStartRecord, this, &AVoiceTalkPage::onRecordStarted);
    connect(m_voiceInput, &AVoiceInputWidget::sigStopRecord, this, &AVoiceTalkPage::onRecordStopped);
}

// Opens the student's turn for one line. Starting a running timer restarts it and the bar is
// filled first, so a turn that arrives during another's countdown still gets its full time.
void AVoiceTalkPage::slotTurnIRead(QVariantMap mapReadInfo)
{
    qDebug() << "AVoiceTalkPage::slotTurnIRead";
    m_readInfo = mapReadInfo;
    m_countdownBar->setValue(kCountdownMs);
    m_voiceInput->setDuration(int(ReadingParams::durationMs(mapReadInfo.value(QStringLiteral("followTime")))));
    m_countdownTimer->start();
    m_countdownBar->show();
    m_voiceInput->resetData();
    m_voiceInput->show();
}

// Lowers the time left by one tick. At 0 the line is skipped, and the bar stays at 0 until the
// next tick computes -40 and stops the timer, so the skip goes out once. A skip emits
// sigStopRecord with no sigStartRecord before it, and receivers have to accept that.
void AVoiceTalkPage::countdownTick()
{
    const int v = m_countdownBar->value() - kTickMs;
    if (v < 0) {
        m_countdownTimer->stop();
        return;
    }
    m_countdownBar->setValue(v);
    if (v == kWarnAtMs) {
        m_voiceInput->startMicAnimation();
        emit sigToastTip(QStringLiteral("5秒后你将被跳过，快点击话筒开始读吧"));
    } else if (v == 0) {
        qDebug() << "AVoiceTalkPage::countdownTick"
                 << "turn skipped";
        m_voiceInput->hide();
        emit sigStopRecord(m_list->isLastTurn(), m_readInfo);
    }
}

// Ends the countdown before the reading is announced; a timer left running would skip the line
// while the student reads it.
void AVoiceTalkPage::onRecordStarted()
{
    m_countdownTimer->stop();
    m_countdownBar->hide();
    emit sigStartRecord(m_readInfo, m_list->isLastTurn());
}

// Emits last, because the receiver may begin the next turn within the call; hiding the microphone
// after that would take it away from the new turn.
void AVoiceTalkPage::onRecordStopped()
{
    m_voiceInput->hide();
    m_list->setCurrentSpeaking(false);
    emit sigStopRecord(m_list->isLastTurn(), m_readInfo);
}

// Emits nothing, unlike onRecordStopped. The stored id comes from a variant map, so it is turned
// into text before it is compared with sentenceId.
void AVoiceTalkPage::readingFailed(const QString &sentenceId)
{
    // Only the line that is being read: another line's failure, or one that
    // comes after the student stopped, leaves the page as it is.
    if (!m_voiceInput->isRecording()
        || kwo::JsonText::of(QJsonValue::fromVariant(m_readInfo.value(QStringLiteral("id")))) != sentenceId)
        return;
    qDebug() << "AVoiceTalkPage::readingFailed" << sentenceId;
    m_voiceInput->resetData();
    m_voiceInput->hide();
    m_list->setCurrentSpeaking(false);
}

void AVoiceTalkPage::setTopic(const QVariantMap &topic)
{
    m_list->setTopic(topic);
}

void AVoiceTalkPage::recSource(const QString &source, const QString &id)
{
    m_list->recSource(source, id);
}

void AVoiceTalkPage::recOtherAudio(bool enableAudio)
{
    m_list->setCurrentSpeaking(enableAudio);
}

void AVoiceTalkPage::talkItemChanged(const QVariantMap &change)
{
    m_list->talkItemChanged(change);
}

// Clears the microphone before the list moves on: the list may open the student's next turn within
// the call, and slotTurnIRead then shows the microphone again.
void AVoiceTalkPage::startNextTalk(bool isJumpOther)
{
    qDebug() << "AVoiceTalkPage::startNextTalk";
    m_voiceInput->hide();
    m_voiceInput->resetData();
    m_list->startNextTalk(isJumpOther);
}

// A negative score leaves the label as it was, while 0 is shown as a score.
void AVoiceTalkPage::setScore(int score)
{
    if (m_scoreLabel && score >= 0)
        m_scoreLabel->setText(QString::number(score));
}

void AVoiceTalkPage::showAnswered()
{
    m_answered->raise();
    m_answered->show();
}

void AVoiceTalkPage::enableReview()
{
    m_list->enableReview();
}

void AVoiceTalkPage::resizeEvent(QResizeEvent *event)
{
    const QSize page = event->size();
    m_top->setFixedSize(scaledSizeForScreen(m_topDesign.width(), m_topDesign.height(), page.width(), page.height()));
    m_screen->setFixedSize(
        scaledSizeForScreen(m_screenDesign.width(), m_screenDesign.height(), page.width(), page.height()));
    // The share of the design width that the screen picture now has; 1.0 if the picture has no
    // width, which avoids a division by zero.
    const double s = m_screenDesign.width() > 0 ? double(m_screen->width()) / m_screenDesign.width() : 1.0;
    m_scale = float(s);
    m_screenLayout->setContentsMargins(int(196 * s), int(96 * s), int(196 * s), int(153 * s));
    m_countdownBar->setFixedSize(page.width(), 16);
    // The lines end above the microphone's ring, which keeps its size at the
    // page's bottom while the screen shrinks with the page (the screen
    // stands on the page's bottom, its lines 153 design pixels above it).
    const int reserve = m_voiceInput->ringTop() + 8 - int(153 * s);
    // The larger bottom margin wins. With a ring top of 150, scale 0.5 reserves 150 + 8 - 76 = 82
    // against 8 and takes 82; scale 1 reserves 5 against 16 and takes 16.
    m_listBox->setContentsMargins(int(18 * s), int(20 * s), int(18 * s), qMax(int(16 * s), reserve));
    m_bottomMask->setFixedHeight(int(100 * s));
    // A gradient stop lies within 0..1, also on a page smaller than 60 %.
    const double stop = s > 0.6 ? 0.6 / s : 1.0;
    // Pixel values inside a style sheet don't follow the widget's size, so the sheet is written
    // anew. At scale 0.8 the fade begins at about 0.75 with corners of 40 pixels.
    m_bottomMask->setStyleSheet(QString::fromLatin1(kMaskStyle).arg(stop).arg(100 * s * 0.5));
    m_topMask->setFixedSize(int(905 * s), int(36 * s));
    // The fade keeps within the screen's light face (190, 90 and 954 wide
    // with 50-pixel corners in the screen's picture), 3 pixels inside its
    // rounded corners: its top rows ran past them as a thin light line.
    const int maskLeft = int(196 * s) + (m_screen->width() - 2 * int(196 * s) - m_topMask->width()) / 2;
    QPainterPath face;
    // The rectangle is in the fade's own coordinates, hence the subtracted maskLeft and top
    // margin. For a screen 1334 wide at scale 1, maskLeft is 196 + 18 = 214 and the face runs from
    // x = -21 to 927, so only its rounded top corners cut the 905-pixel fade. The height of 400
    // merely keeps the bottom corners far below the fade.
    face.addRoundedRect(QRectF(190 * s - maskLeft + 3, 90 * s - int(96 * s) + 3, 954 * s - 6, 400 * s), 50 * s - 3,
                        50 * s - 3);
    m_topMask->setMask(QRegion(face.toFillPolygon().toPolygon()));
    m_answered->setFixedSize(page);
    ABaseStyleWidget::resizeEvent(event);
}

QWidget *AVoiceTalkPage::topMask() const
{
    return m_topMask;
}
