/*
 * Turns one lesson's JSON object into a row with a date box, a name line, time segments and a
 * status area, and sends clicks on its live or replay button on as signals. setLessonData drives
 * it: it builds the children, then applies the live status and last the refund status, which may
 * replace what the live status showed. The status area is a stack of three pages, and the click
 * handler reads the current page to tell which request to emit. Texts in the number badge, date
 * and corner triangle keep their places and are shrunk until measured font metrics fit.
 */
#include "home/LessonItemWidget.h"
#include "common/WholeNumber.h"

#include <common/AppPropertyKeys.h>
#include <common/DisplayText.h>

#include "home/HomeResources.h"

#include "widgets/APngAnimationLabel.h"
#include <trellis/AUIHelper.h>
#include <limits>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtMath>

#include <functional>

namespace {

const char *const kReplayGrey =
    "QPushButton{background:transparent;border:none;font-size:18px;color:#CCCCCC;text-align:right;"
    "padding-left:0px;padding-right:24px;padding-top:15px;padding-bottom:15px;}";
const char *const kReplayGreen =
    "QPushButton{background:transparent;border:none;font-size:18px;color:#1ED278;text-align:right;"
    "padding-left:0px;padding-right:24px;padding-top:15px;padding-bottom:15px;}";
// Holds only the hover and pressed rules. It is appended to kReplayGreen when the replay can be
// opened, so the grey look never reacts to the mouse.
const char *const kReplayGreenStates =
    "QPushButton::hover{background:transparent;border:none;font-size:18px;color:#1ED278;text-align:right;"
    "padding-left:0px;padding-right:24px;padding-top:15px;padding-bottom:15px;}"
    "QPushButton::pressed{background:transparent;border:none;font-size:18px;color:#0D9266;text-align:right;"
    "padding-left:0px;padding-right:24px;padding-top:15px;padding-bottom:15px;}";

// Going through QVariant accepts a JSON string as well as a number, so a lesson number sent as 12
// or "12" gives the same text. A missing key gives an empty string.
QString textOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toString();
}

// Accepts the milliseconds as a number or as a numeric string. A missing key gives 0, so callers
// that must tell "absent" from a time test contains() first.
qint64 timeOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toLongLong();
}

// Takes milliseconds since the epoch and shows them in local time on the 24-hour clock.
QString clock(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("hh:mm"));
}

// An empty family means that no font file could be used; the default family then stays and only
// the size is set.
QFont familyFont(const QString &family, int pixelSize)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    return font;
}

// The row's places: the date box sits at the layout's top-left margins; in it
// the number badge at (0, 0) and the date at (11, 12); the current lesson's
// corner triangle covers the points x + y < 44 of the row.
constexpr int kRowLeft = 6;
// These margins are used twice: for the row's layout and in dateFits, which converts a point of
// the date box to row coordinates. Changing the layout alone would make the triangle test wrong.
constexpr int kRowTop = 9;
constexpr int kBoxWidth = 66;
constexpr QSize kBadgeSize(26, 18);
// Must match the padding-right of the badge's style sheet; 26 - 10 leaves 16 px for the digits.
constexpr int kBadgeRightPadding = 10;
constexpr QPoint kDatePlace(11, 12);
constexpr int kDateHeight = 23;
constexpr int kTriangleSide = 44;
// Given in the coordinates of the triangle's label, which sits at the row's top-left corner, so x
// + y can be compared with kTriangleSide directly.
constexpr QRect kCornerNumber(0, 10, 23, 14);
constexpr int kSmallestText = 8;

// The largest pixel size from the font's own down at which the metrics
// satisfy `fits` (the smallest tried when none does): the places stay, the
// text is sized to them.
int fittedPixelSize(QFont font, const std::function<bool(const QFontMetrics &)> &fits)
{
    // The font must carry a pixel size, since pixelSize() is -1 for a font set in points. From 12
    // the sizes 12 down to 9 are tested; if none fits, the result is 8, which is not tested
    // itself.
    int size = font.pixelSize();
    for (; size > kSmallestText; --size) {
        font.setPixelSize(size);
        if (fits(QFontMetrics(font)))
            break;
    }
    return size;
}

// The date, left-aligned and vertically centred in its label, fits when it
// stays inside the box, its ink starts below the badge and its top-left
// corner lies outside the corner triangle.
bool dateFits(const QFontMetrics &metrics, const QString &text)
{
    // The ink rectangle is relative to the baseline, so its top is negative for digits. Adding the
    // ascent and the centring offset turns it into a position in the date box.
    const QRect ink = metrics.tightBoundingRect(text);
    // Rounding down assumes the higher of two possible positions, the stricter case here. With
    // height 18, ascent 14 and ink top -10 the ink starts at 12 + 2 + 14 - 10 = 16 + 2 = 18, just
    // below the 18 px badge.
    const int inkTop = kDatePlace.y() + qFloor((kDateHeight - metrics.height()) / 2.0) + metrics.ascent() + ink.top();
    const int inkLeft = kDatePlace.x() + ink.left();
    // The 2 px of slack are the same that buildRow adds to the label's width, so the advance may
    // be at most 53. For ink at (11, 18) the last test gives 17 + 27 = 44, which is just outside
    // the triangle.
    return kDatePlace.x() + metrics.horizontalAdvance(text) + 2 <= kBoxWidth && inkTop >= kBadgeSize.height()
           && (kRowLeft + inkLeft) + (kRowTop + inkTop) >= kTriangleSide;
}

// The white number, right-aligned and vertically centred in the corner
// triangle's label, fits when its bottom-right corner stays on the green.
bool cornerNumberFits(const QFontMetrics &metrics, const QString &text)
{
    const QRect ink = metrics.tightBoundingRect(text);
    // right() is the last pixel inside the rectangle, so 1 is added to get the edge the text is
    // aligned to: 23 here.
    const int inkRight = kCornerNumber.right() + 1 - metrics.horizontalAdvance(text) + ink.right();
    // Rounding up assumes the lower position, the stricter case for the bottom corner. With
    // advance 14, ink right 12, height 14, ascent 11 and ink bottom -1 the corner is at (21, 20);
    // 41 is below 44, so it fits.
    const int inkBottom = kCornerNumber.top() + qCeil((kCornerNumber.height() - metrics.height()) / 2.0)
                          + metrics.ascent() + ink.bottom();
    return metrics.horizontalAdvance(text) <= kCornerNumber.width() && inkRight + inkBottom < kTriangleSide;
}

} // namespace

LessonItemWidget::LessonItemWidget(QWidget *parent)
    : QWidget(parent)
{
    // Registers the home pictures before a child of the row is built.
    kwohome::ensureHomePictures();
}

LessonItemWidget::~LessonItemWidget()
{
    // The icon exists only once setLessonData has run. It is still valid here because QWidget's
    // own destructor, which deletes the children, runs after this body.
    if (m_livingIcon)
        m_livingIcon->stop();
}

QString LessonItemWidget::weekdayText(const QString &shortName)
{
    static const QMap<QString, QString> table = {
        {QStringLiteral("周一"), QStringLiteral("星期一")}, {QStringLiteral("周二"), QStringLiteral("星期二")},
        {QStringLiteral("周三"), QStringLiteral("星期三")}, {QStringLiteral("周四"), QStringLiteral("星期四")},
        {QStringLiteral("周五"), QStringLiteral("星期五")}, {QStringLiteral("周六"), QStringLiteral("星期六")},
        {QStringLiteral("周日"), QStringLiteral("星期日")}};
    return table.value(shortName);
}

// Creates the row's children, so the widget getters return null before this has run. The order
// matters: buildRow loads the number font that buildAnchorFrame uses and creates the status
// widgets without which both status setters return at once.
void LessonItemWidget::setLessonData(const QJsonObject &lesson)
{
    m_lesson = lesson;
    buildRow();
    buildAnchorFrame(textOf(lesson, "lessonNum"));
    // A status for which no whole number is obtained becomes 0, which setLiveStatus handles in its
    // default branch.
    setLiveStatus(
        int(kwo::WholeNumber::of(lesson.value(QStringLiteral("lessonLiveStatus")), 0, std::numeric_limits<int>::max())
                .value_or(0)));
    // Has to be stored before setUserCourseStatus, which reads it to decide whether the refund
    // texts apply.
    m_frozenStatus = int(
        kwo::WholeNumber::of(lesson.value(QStringLiteral("frozenStatus")), 0, std::numeric_limits<int>::max())
            .value_or(0));
    // Comes after setLiveStatus so that a refund text replaces the page chosen there.
    setUserCourseStatus(
        int(kwo::WholeNumber::of(lesson.value(QStringLiteral("userCourseStatus")), 0, std::numeric_limits<int>::max())
                .value_or(0)));
}

void LessonItemWidget::buildRow()
{
    m_numberFamily = AUIHelper::loadFontFamilyFromFiles(QStringLiteral("./kwostudentNum.otf"));
    m_textFamily = AUIHelper::loadFontFamilyFromFiles(QStringLiteral("./kwostudentCustom.TTF"));

    // Placed directly on the row without a layout, so its size is copied by hand at the end of
    // this method and in resizeEvent.
    m_background = new QWidget(this);
    m_background->setStyleSheet(QStringLiteral("QWidget{background-color:#FFFFFF;border-radius:8px;}"));
    auto *layout = new QHBoxLayout(m_background);
    layout->setContentsMargins(kRowLeft, kRowTop, 24, 19);
    layout->setSpacing(11);

    // Date box: number badge, date and weekday.
    auto *dateBox = new QWidget;
    dateBox->setFixedSize(kBoxWidth, 54);
    auto *number = new QLabel(dateBox);
    number->setTextFormat(Qt::PlainText);
    number->setFixedSize(kBadgeSize);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    number->setFont(familyFont(m_numberFamily, 12));
    const QString numberStyle = QStringLiteral(
        "QLabel{background:transparent;padding-left:0px;padding-top:0px;padding-right:10px;padding-bottom:3px;"
        "font-size:%1px;font-weight:bold;border-image:url(:/images/lessonNumBackground.png);color:#CCCCCC;}");
    // The style sheet is applied at 12 px first and polished below, so that font() reports the
    // size and bold weight the fitting has to measure.
    number->setStyleSheet(numberStyle.arg(12));
    number->setText(textOf(m_lesson, "lessonNum"));
    number->move(0, 0);
    // A number of several digits is drawn smaller rather than cut.
    number->ensurePolished();
    number->setStyleSheet(numberStyle.arg(fittedPixelSize(number->font(), [&](const QFontMetrics &metrics) {
        return metrics.horizontalAdvance(number->text()) <= kBadgeSize.width() - kBadgeRightPadding;
    })));
    // Without a start time the row shows neither date nor weekday, and the core segment is left
    // out too.
    const bool hasStart = m_lesson.contains(QStringLiteral("lessonStartTime"));
    if (hasStart) {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(timeOf(m_lesson, "lessonStartTime"));
        auto *date = new QLabel(dateBox);
        date->setTextFormat(Qt::PlainText);
        date->move(kDatePlace);
        date->setFixedHeight(kDateHeight);
        date->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        date->setFont(familyFont(m_numberFamily, 20));
        const QString dateStyle = QStringLiteral("QLabel{font-size:%1px;font-weight:bold;color:#333333;}");
        date->setStyleSheet(dateStyle.arg(20));
        date->setText(start.toString(QStringLiteral("MM.dd")));
        // The date keeps its place; where the font's digits would run past
        // the box, over the badge above or under the current lesson's corner
        // triangle, it is drawn at the largest size that clears them.
        date->ensurePolished();
        const int dateSize = fittedPixelSize(
            date->font(), [&](const QFontMetrics &metrics) { return dateFits(metrics, date->text()); });
        date->setStyleSheet(dateStyle.arg(dateSize));
        // Polished a second time so that fontMetrics() below measures the reduced size. The width
        // is the text plus 2 px, capped at 66 - 11 = 55 so that it ends at the box's edge.
        date->ensurePolished();
        date->setFixedWidth(qMin(kBoxWidth - kDatePlace.x(), date->fontMetrics().horizontalAdvance(date->text()) + 2));
        auto *weekday = new QLabel(dateBox);
        weekday->setTextFormat(Qt::PlainText);
        weekday->setFixedSize(36, 14);
        weekday->move(17, 40);
        weekday->setAlignment(Qt::AlignCenter);
        weekday->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:#999999;}"));
        // The table's keys are Chinese short names, so the system locale decides whether a weekday
        // appears: 周三 becomes 星期三, while a name in another language leaves the label empty.
        weekday->setText(weekdayText(QLocale::system().toString(start, QStringLiteral("ddd"))));
    }
    layout->addWidget(dateBox, 0, Qt::AlignTop);

    auto *separator = new QLabel;
    separator->setTextFormat(Qt::PlainText);
    separator->setFixedSize(1, 52);
    separator->setStyleSheet(QStringLiteral("QLabel{background:#F6F6F6;}"));
    layout->addWidget(separator, 0, Qt::AlignBottom);

    // Name line and segment line.
    layout->addSpacing(6);
    auto *info = new QWidget;
    info->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(8);
    const QString lessonName = m_lesson.value(QStringLiteral("lessonName")).toString();
    auto *nameLine = new QLabel;
    nameLine->setTextFormat(Qt::PlainText);
    nameLine->setObjectName(QStringLiteral("lessonName"));
    nameLine->setFixedHeight(24);
    nameLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nameLine->setStyleSheet(QStringLiteral("QLabel{font-size:20px;color:#333333;}"));
    nameLine->setFont(familyFont(m_textFamily, 20));
    // A name of 30 characters is shown whole; one of 31 is cut to 30 plus the ellipsis. The
    // tooltip is made from the uncut name.
    nameLine->setText(lessonName.size() <= 30 ? lessonName : lessonName.left(30) + QStringLiteral("…"));
    nameLine->setToolTip(kwo::DisplayText::toolTip(lessonName));
    infoLayout->addWidget(nameLine);

    auto *segments = new QHBoxLayout;
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(20);
    if (m_lesson.contains(QStringLiteral("assistantLessonStartTime"))) {
        segments->addWidget(makeSegmentCell(Segment::Review, timeOf(m_lesson, "assistantLessonStartTime"),
                                            timeOf(m_lesson, "assistantLessonEndTime"),
                                            textOf(m_lesson, "assistantName")));
        // The sign-in close time is the start of the earliest listed segment present, review
        // before core. With a review at 18:30 and a core lesson at 19:00 it stays 18:30, because
        // the core branch only fills in a value that is still -1. Tutoring does not set it.
        m_signCloseTime = timeOf(m_lesson, "assistantLessonStartTime");
    }
    if (hasStart) {
        segments->addWidget(makeSegmentCell(Segment::Core, timeOf(m_lesson, "lessonStartTime"),
                                            timeOf(m_lesson, "lessonEndTime"), textOf(m_lesson, "teacherName")));
        if (m_signCloseTime == -1)
            m_signCloseTime = timeOf(m_lesson, "lessonStartTime");
    }
    if (m_lesson.contains(QStringLiteral("assistantAfterLessonStartTime")))
        segments->addWidget(makeSegmentCell(Segment::Tutoring, timeOf(m_lesson, "assistantAfterLessonStartTime"),
                                            timeOf(m_lesson, "assistantAfterLessonEndTime"),
                                            textOf(m_lesson, "assistantName")));
    segments->addStretch();
    infoLayout->addLayout(segments);
    layout->addWidget(info, 0, Qt::AlignBottom);

    // Status area.
    layout->addStretch();
    m_statusStack = new QStackedWidget;
    m_statusStack->setFixedSize(136, 48);

    m_statusLabel = new QLabel;
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setFixedSize(136, 48);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    // The paddings leave 136 - 58 - 24 = 54 px, the width of three 18 px characters, which puts
    // the text at the same place as the wording on the live button.
    m_statusLabel->setStyleSheet(
        QStringLiteral("QLabel{font-size:18px;color:#CCCCCC;padding-left:58px;padding-right:24px;padding-top:15px;"
                       "padding-bottom:15px;}"));
    m_statusLabel->setText(QStringLiteral("未开始"));

    m_liveButton = new QPushButton;
    m_liveButton->setFixedSize(136, 48);
    m_liveButton->setObjectName(QStringLiteral("living"));
    m_liveButton->setStyleSheet(
        QStringLiteral("QPushButton#living{background:#1ED278;color:#FFFFFF;border-radius:24px;}"
                       "QPushButton#living::hover{background:#1ED278;color:#FFFFFF;border-radius:24px;}"
                       "QPushButton#living::pressed{background:#0D9266;color:#FFFFFF;border-radius:24px;}"));
    m_liveButton->setCursor(Qt::PointingHandCursor);
    auto *buttonLayout = new QHBoxLayout(m_liveButton);
    // Adds up to the button's fixed size: 24 + 24 (icon) + 10 + 54 (label) + 24 = 136 across and
    // 12 + 24 + 12 = 48 down.
    buttonLayout->setContentsMargins(24, 12, 24, 12);
    buttonLayout->setSpacing(10);
    m_livingIcon = new APngAnimationLabel(QStringLiteral(":/images/lessonLivingIcon.png"));
    m_livingIcon->setFixedSize(24, 24);
    m_livingIcon->setStyleSheet(QStringLiteral("QLabel{background:transparent;}"));
    // Lets a press on the animation reach the button beneath it.
    m_livingIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_livingLabel = new QLabel;
    m_livingLabel->setTextFormat(Qt::PlainText);
    m_livingLabel->setFixedSize(54, 18);
    m_livingLabel->setAlignment(Qt::AlignCenter);
    m_livingLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-size:18px;color:#FFFFFF;}"));
    m_livingLabel->setText(QStringLiteral("直播中"));
    buttonLayout->addWidget(m_livingIcon);
    buttonLayout->addWidget(m_livingLabel);

    m_replayButton = new QPushButton;
    m_replayButton->setObjectName(QStringLiteral("lessonReplay"));
    m_replayButton->setFixedSize(136, 48);
    m_replayButton->setStyleSheet(QLatin1String(kReplayGreen));
    m_replayButton->setText(QStringLiteral("看回放"));

    // The order of insertion gives the page indexes and must match StatusPage: text 0, live 1,
    // replay 2.
    m_statusStack->addWidget(m_statusLabel);
    m_statusStack->addWidget(m_liveButton);
    m_statusStack->addWidget(m_replayButton);
    // Both buttons share one slot, which tells them apart by the page on display.
    connect(m_liveButton, &QPushButton::clicked, this, &LessonItemWidget::onLivingBtnClicked);
    connect(m_replayButton, &QPushButton::clicked, this, &LessonItemWidget::onLivingBtnClicked);
    layout->addWidget(m_statusStack, 0, Qt::AlignBottom);

    m_background->setFixedSize(size());
}

// Returns a cell without a parent; the caller hands it over by adding it to the segment layout.
QWidget *LessonItemWidget::makeSegmentCell(Segment segment, qint64 start, qint64 end, const QString &person) const
{
    auto *cell = new QWidget;
    cell->setFixedHeight(18);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *tag = new QLabel;
    tag->setTextFormat(Qt::PlainText);
    tag->setObjectName(QStringLiteral("icon"));
    tag->setStyleSheet(
        QStringLiteral("QLabel#icon{border-radius:4px;font-size:10px;color:#FF8002;border:1px solid #FF8002;}"));
    tag->setAlignment(Qt::AlignCenter);
    // The tag widths follow the 10 px font: four characters take 40 px of 48 and three take 30 px
    // of 38, so each tag keeps about 4 px on either side.
    switch (segment) {
    case Segment::Review:
        tag->setText(QStringLiteral("课前回顾"));
        tag->setFixedSize(48, 18);
        break;
    case Segment::Core:
        tag->setText(QStringLiteral("核心课"));
        tag->setFixedSize(38, 18);
        break;
    case Segment::Tutoring:
        tag->setText(QStringLiteral("课后辅导"));
        tag->setFixedSize(48, 18);
        break;
    }

    auto *range = new QLabel(clock(start) + QStringLiteral("-") + clock(end));
    range->setTextFormat(Qt::PlainText);
    range->setFixedHeight(18);
    range->setStyleSheet(QStringLiteral("QLabel{color:#999999;font-size:13px;}"));

    // Only the first four characters are shown to keep the segment line short; the tooltip is made
    // from the full name.
    auto *name = new QLabel(person.left(4));
    name->setTextFormat(Qt::PlainText);
    name->setFixedHeight(18);
    name->setStyleSheet(QStringLiteral("QLabel{color:#999999;font-size:13px;}"));
    name->setToolTip(kwo::DisplayText::toolTip(person));

    layout->addWidget(tag);
    layout->addWidget(range);
    layout->addWidget(name);
    return cell;
}

// Draws the marking of the current lesson over the whole row. Being created after m_background, it
// lies on top of it, and it stays hidden until setAnchorVisible shows it.
void LessonItemWidget::buildAnchorFrame(const QString &lessonNum)
{
    m_anchorFrame = new QWidget(this);
    m_anchorFrame->hide();
    // The frame covers the status area as well, so without this attribute it would take the clicks
    // meant for the buttons.
    m_anchorFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The leading dot limits the rule to plain QWidget objects, so the labels inside do not
    // inherit the green border.
    m_anchorFrame->setStyleSheet(
        QStringLiteral(".QWidget{background:transparent;border:1px solid #1ED278;border-radius:8px;}"));
    auto *layout = new QHBoxLayout(m_anchorFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *badge = new QLabel;
    badge->setTextFormat(Qt::PlainText);
    badge->setFixedSize(44, 44);
    badge->setStyleSheet(QStringLiteral(
        "QLabel{background:transparent;border-image:url(:/images/lessonAnchoringTriangle.png);border-radius:0px;}"));
    auto *number = new QLabel(badge);
    number->setTextFormat(Qt::PlainText);
    number->setGeometry(kCornerNumber);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    number->setFont(familyFont(m_numberFamily, 12));
    const QString style = QStringLiteral(
        "QLabel{background:transparent;color:#FFFFFF;font-size:%1px;font-weight:bold;}");
    number->setStyleSheet(style.arg(12));
    number->setText(lessonNum);
    // White on the green only: a number whose corner would reach past the
    // triangle's edge is drawn smaller.
    number->ensurePolished();
    number->setStyleSheet(style.arg(fittedPixelSize(
        number->font(), [&](const QFontMetrics &metrics) { return cornerNumberFits(metrics, lessonNum); })));
    layout->addWidget(badge, 0, Qt::AlignLeft | Qt::AlignTop);
    m_anchorFrame->setFixedSize(size());
}

// Chooses the page, text and look for a live status. It does nothing until the row is built, and a
// later call replaces a refund text set by setUserCourseStatus.
void LessonItemWidget::setLiveStatus(int status)
{
    if (!m_statusStack || !m_replayButton || !m_livingLabel || !m_statusLabel)
        return;
    // Stored before the switch, so getLiveStatus also returns values that have no case of their
    // own.
    m_liveStatus = status;
    switch (status) {
    case 1:
        m_statusLabel->setText(QStringLiteral("未开始"));
        m_statusStack->setCurrentIndex(TextPage);
        break;
    // Both values use the live page and start its animation; only the wording differs.
    case 2:
    case 6:
        m_livingLabel->setText(status == 2 ? QStringLiteral("去上课") : QStringLiteral("直播中"));
        m_statusStack->setCurrentIndex(LivePage);
        if (m_livingIcon)
            m_livingIcon->start();
        break;
    case 3:
        m_replayButton->setText(QStringLiteral("回放生成中"));
        m_replayButton->setStyleSheet(QLatin1String(kReplayGrey));
        m_replayButton->setCursor(Qt::ArrowCursor);
        // A disabled button emits no clicked signal, so no replay can be requested while it is
        // being generated.
        m_replayButton->setEnabled(false);
        m_statusStack->setCurrentIndex(ReplayPage);
        break;
    case 4:
        m_replayButton->setText(QStringLiteral("看回放"));
        m_replayButton->setStyleSheet(QLatin1String(kReplayGreen) + QLatin1String(kReplayGreenStates));
        m_replayButton->setCursor(Qt::PointingHandCursor);
        // Needed because status 3 may have disabled the same button earlier.
        m_replayButton->setEnabled(true);
        m_statusStack->setCurrentIndex(ReplayPage);
        break;
    case 5:
        m_statusLabel->setText(QStringLiteral("去上课"));
        m_statusStack->setCurrentIndex(TextPage);
        break;
    default:
        // An unknown status keeps the label's last text, which is 未开始 on a freshly built row.
        m_statusStack->setCurrentIndex(TextPage);
        qDebug() << "[ Function:"
                 << "LessonItemWidget::setLiveStatus"
                 << "Line:" << 144 << "] "
                 << "status"
                 << " = " << status;
        break;
    }
}

// Shows a refund text in place of the live status, but only for a row whose frozen status is 1.
// Values outside 1 to 7 are logged and ignored, and 1 to 3 leave the page as it is. With frozen
// status 1, a value of 5 shows 退费中 and 4, 6 or 7 shows 已退费; m_liveStatus is not touched.
void LessonItemWidget::setUserCourseStatus(int status)
{
    if (!m_statusLabel || !m_statusStack)
        return;
    if (status <= 0 || status > 7) {
        qDebug() << "[ Function:"
                 << "LessonItemWidget::setUserCourseStatus"
                 << "Line:" << 377 << "] "
                 << "courseStatus"
                 << " = " << status;
        return;
    }
    if (m_frozenStatus != 1)
        return;
    if (status == 4 || status == 6 || status == 7) {
        m_statusLabel->setText(QStringLiteral("已退费"));
        m_statusStack->setCurrentIndex(TextPage);
    } else if (status == 5) {
        m_statusLabel->setText(QStringLiteral("退费中"));
        m_statusStack->setCurrentIndex(TextPage);
    }
}

void LessonItemWidget::setAnchorVisible(bool visible)
{
    if (m_anchorFrame)
        m_anchorFrame->setVisible(visible);
}

void LessonItemWidget::onLivingBtnClicked()
{
    qDebug() << "LessonItemWidget::onLivingBtnClicked";
    // sender() is null when the slot is called directly, so the requests go out only for a click
    // on a button.
    if (!qobject_cast<QPushButton *>(sender()) || !m_statusStack)
        return;
    QJsonObject value;
    // The ids come from application properties and not from m_lesson, so the report carries
    // whatever values are set there at the moment of the click.
    value.insert(QStringLiteral("ryid"), qApp->property(kwo::appkey::RyId).toString());
    value.insert(QStringLiteral("courseId"), qApp->property(kwo::appkey::CourseId).toString());
    value.insert(QStringLiteral("lessonId"), qApp->property(kwo::appkey::LessonId).toString());
    const QString text = QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    if (m_statusStack->currentIndex() == LivePage) {
        emit addDotSignal(QStringLiteral("KWOZXJSDZXZB_57"), text);
        // Set before the signal is emitted, so a directly connected receiver already finds the
        // close time of this lesson.
        qApp->setProperty(kwo::appkey::SignCloseTime, QVariant::fromValue<qint64>(m_signCloseTime));
        // The whole lesson object is passed on as it was given to setLessonData.
        emit requestForLiving(m_lesson);
    } else {
        emit addDotSignal(QStringLiteral("KWOZXJSDZXZB_58"), text);
        emit requestForReplay(m_lesson);
    }
}

void LessonItemWidget::resizeEvent(QResizeEvent *event)
{
    // The background and the frame are in no layout, so they are given the row's new size here;
    // both are still null if the row is resized before setLessonData.
    QWidget::resizeEvent(event);
    if (m_background)
        m_background->setFixedSize(size());
    if (m_anchorFrame)
        m_anchorFrame->setFixedSize(size());
}

void LessonItemWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // Qt does not draw a style-sheet background for a QWidget subclass by itself, so the painting
    // is requested here.
    AUIHelper::paintStyleBackground(this);
}
