/*
 * Shows one clickable card and turns the item JSON into what the card displays. setData() works
 * out the kind, the time text and the seek position in seconds, then hands the display values to
 * initUi(), which creates the child widgets on the first call and only updates them on later ones.
 * Content type 0 takes a path of its own: its times come in milliseconds and are converted here,
 * while those of the classroom codes are used as they come. The release of the mouse reports the
 * stored position.
 */
#include "replay/AInteractiveMarkupItem.h"

#include "common/ClassroomCodeTable.h"

#include "common/WholeNumber.h"

#include <trellis/AUIHelper.h>

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <limits>

namespace {

constexpr int kWideWidth = 263;
constexpr int kNarrowWidth = 196;
constexpr int kHeight = 148;
constexpr int kLabelHeight = 18;
constexpr qint64 kDayMs = 24 * 3600 * 1000LL;

const char *const kLabelStyle =
    "QLabel{background:transparent;font-style:normal;font-weight:normal;font-size:14px;color:#FFFFFF;}";

QString picture(const char *name, bool wide)
{
    // The selector names the item's class, so the labels inside the card do not get the picture as
    // well.
    return QStringLiteral(
               "AInteractiveMarkupItem{background:transparent;border-image:url(imageDir:/interactiveMarkup/%1%2.png);}")
        .arg(QLatin1String(name), wide ? QStringLiteral("169") : QStringLiteral("43"));
}

// The picture and title of a marker of the interaction of a classroom code;
// none for a code that the marker list does not offer, or a number that is
// no code.
struct MarkerKind
{
    // Null stands for a kind without a card picture; kindStyle() tests it before it builds a
    // style.
    const char *picture = nullptr;
    const char *title = "";
};

MarkerKind markerKind(int contentType)
{
    const std::optional<ClassroomCode> code = ClassroomCodeTable::fromNumber(contentType);
    if (!code)
        return {};
    // There is no default label on purpose: with one, the compiler would no longer warn about a
    // code that is missing here.
    switch (*code) {
    case ClassroomCode::VoteStart:
        return {"vote", "投票互动"};
    case ClassroomCode::RedPacket:
        return {"redPacket", "红包"};
    case ClassroomCode::ExerciseSend:
        return {"interaction", "互动题"};
    case ClassroomCode::CourseRecommendStart:
        return {"courseRecommend", "课程推荐"};
    // The rest opens no interaction the marker list offers. A new code is
    // placed here or given a kind above; the compiler asks.
    case ClassroomCode::LecturerClassOn:
    case ClassroomCode::LecturerClassOff:
    case ClassroomCode::AssistantClassOn:
    case ClassroomCode::AssistantClassOff:
    case ClassroomCode::VoteEnd:
    case ClassroomCode::HandsUpOpen:
    case ClassroomCode::HandsUpClose:
    case ClassroomCode::SpeakingStart:
    case ClassroomCode::SpeakingEnd:
    case ClassroomCode::SwitchPushRoom:
    case ClassroomCode::PraiseListOpen:
    case ClassroomCode::PraiseListClose:
    case ClassroomCode::SpeakingForcedEnd:
    case ClassroomCode::FinalPkResult:
    case ClassroomCode::LinkmicStart:
    case ClassroomCode::LinkmicEnd:
    case ClassroomCode::StudentLinkmicStart:
    case ClassroomCode::StudentLinkmicEnd:
    case ClassroomCode::HomeworkPush:
    case ClassroomCode::HomeworkCollect:
    case ClassroomCode::CarriedMessage:
    case ClassroomCode::ExerciseEnd:
    case ClassroomCode::InteractRankingOpen:
    case ClassroomCode::InteractRankingClose:
    case ClassroomCode::EmergencyStreamSwitch:
    case ClassroomCode::StudentLike:
    case ClassroomCode::StudentSpeech:
    case ClassroomCode::StudentHandUp:
    case ClassroomCode::GroupPkScore:
    case ClassroomCode::StudentCombo:
    case ClassroomCode::VoiceTalk:
    case ClassroomCode::EvaluationPop:
    case ClassroomCode::CourseRecommendEnd:
    case ClassroomCode::LecturerLinkmicStart:
    case ClassroomCode::LecturerLinkmicEnd:
    case ClassroomCode::LecturerStudentLinkmicStart:
    case ClassroomCode::LecturerStudentLinkmicEnd:
    case ClassroomCode::SpeakRequestAgreed:
    case ClassroomCode::SpeakRequestRefused:
    case ClassroomCode::SpeakInvitation:
        return {};
    }
    // Reached only when the value matches none of the labels above.
    return {};
}

// A JSON value as text: a whole number gives its decimal digits.
QString text(const QJsonValue &value)
{
    // Going through the variant alone could write a large number in exponent form, such as 1e+08,
    // which toLongLong() in setData() cannot read.
    if (value.isDouble()) {
        const std::optional<qint64> whole = kwo::WholeNumber::of(value.toDouble());
        if (whole)
            return QString::number(*whole);
    }
    return value.toVariant().toString();
}

} // namespace

AInteractiveMarkupItem::AInteractiveMarkupItem(QWidget *parent)
    : QWidget(parent)
{
}

QString AInteractiveMarkupItem::kindStyle(int contentType, bool wide)
{
    // Tested before the code table is asked, so 0 means a mark whatever the table holds for that
    // number.
    if (contentType == 0)
        return picture("default", wide);
    const MarkerKind kind = markerKind(contentType);
    return kind.picture ? picture(kind.picture, wide) : QString();
}

QString AInteractiveMarkupItem::kindTitle(int contentType)
{
    if (contentType == 0)
        return QStringLiteral("标记");
    return QString::fromUtf8(markerKind(contentType).title);
}

QString AInteractiveMarkupItem::markTimeText(qint64 milliseconds)
{
    // A negative time counts as 0. For example 3725000 ms gives 1 hour, 125000 / 60000 = 2 minutes
    // and 5000 / 1000 = 5 seconds, so "01:02:05"; 65000 ms gives "01:05". 25 hours wrap to
    // "01:00:00".
    const qint64 t = qMax<qint64>(0, milliseconds) % kDayMs;
    const qint64 hours = t / 3600000;
    const qint64 minutes = t % 3600000 / 60000;
    const qint64 seconds = t % 60000 / 1000;
    QString result;
    if (hours != 0)
        result = QStringLiteral("%1:").arg(hours, 2, 10, QLatin1Char('0'));
    result += QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return result;
}

void AInteractiveMarkupItem::setData(const QJsonObject &item)
{
    const bool wide = item.value(QStringLiteral("livingRoomType")).toBool();
    // toInt() gives 0 for a missing or non-numeric value, so such an item is treated as a mark.
    const int kind = item.value(QStringLiteral("contentType")).toInt();
    const QString num = text(item.value(QStringLiteral("num")));
    QString timeText;
    if (kind != 0) {
        // Already in seconds, so it is stored as it comes; a missing value gives 0.
        m_seekTime = item.value(QStringLiteral("seekTime")).toInt();
        timeText = text(item.value(QStringLiteral("time")));
    } else {
        // A time that is not a number counts as the start of the lesson.
        timeText = markTimeText(text(item.value(QStringLiteral("time"))).toLongLong());
        // Whole seconds, with the rest cut off: 125900 ms becomes 125. The value is bounded as a
        // 64-bit number before the cast, because an int could not hold every value that
        // toLongLong() returns.
        const qint64 seek = text(item.value(QStringLiteral("seekTime"))).toLongLong() / 1000;
        m_seekTime = int(qBound<qint64>(0, seek, std::numeric_limits<int>::max()));
    }
    initUi(wide, kind, timeText, num);
}

void AInteractiveMarkupItem::initUi(bool wide, int contentType, const QString &timeText, const QString &num)
{
    const QString ratio = wide ? QStringLiteral("169") : QStringLiteral("43");
    setFixedSize(wide ? kWideWidth : kNarrowWidth, kHeight);
    setStyleSheet(kindStyle(contentType, wide));
    setCursor(Qt::PointingHandCursor);

    // Later calls of setData() reuse these widgets; creating them again would stack a second set
    // of labels over the first.
    if (!m_content) {
        m_content = new QWidget(this);
        // The style sheet below selects the frame by this name, which keeps the frame picture off
        // the two labels.
        m_content->setObjectName(QStringLiteral("content"));
        m_title = new QLabel(m_content);
        m_time = new QLabel(m_content);
        for (QLabel *label : {m_title, m_time}) {
            // Times and numbers come from the server: never markup.
            label->setTextFormat(Qt::PlainText);
            label->setFixedHeight(kLabelHeight);
            label->setStyleSheet(QString::fromLatin1(kLabelStyle));
        }
        m_title->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        m_time->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        auto *row = new QHBoxLayout(m_content);
        row->setSpacing(0);
        row->addWidget(m_title);
        row->addStretch();
        row->addWidget(m_time);
    }
    // The item has no layout of its own that would size m_content, so it is done by hand. It must
    // follow setFixedSize(), which gives width() and height() their new values.
    m_content->setGeometry(0, 0, width(), height());
    m_content->setStyleSheet(
        QStringLiteral(
            "QWidget#content{background:transparent;border-image:url(imageDir:/interactiveMarkup/mark%1.png);}")
            .arg(ratio));
    // Pushes the row of labels to the lower edge: the top margin is 148 - 18 - 8 = 122, which with
    // the 8 below leaves exactly the 18 pixels of a label.
    m_content->layout()->setContentsMargins(8, m_content->height() - kLabelHeight - 8, 8, 8);

    const QString title = kindTitle(contentType);
    // A mark puts the number behind the title ("标记3"), an interaction in front of it ("3.红包").
    m_title->setText(contentType == 0 ? title + num : QStringLiteral("%1.%2").arg(num, title));
    QFont font = m_time->font();
    const QString family = AUIHelper::loadFontFamilyFromFiles(QStringLiteral("./kwostudentCustom.TTF"));
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(14);
    m_time->setFont(font);
    m_time->setText(timeText);
}

void AInteractiveMarkupItem::mousePressEvent(QMouseEvent *event)
{
    // Taken here, so that the release comes back to this item and the
    // panel behind does not take the press for one beside the lists.
    event->accept();
}

void AInteractiveMarkupItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Directly connected receivers run before the next line, so none of them may delete this item
    // at once; deleteLater() is the way to do it.
    emit clicked(m_seekTime);
    QWidget::mouseReleaseEvent(event);
}

// A QWidget subclass does not paint its style sheet background by itself; without this the card's
// picture would not appear.
void AInteractiveMarkupItem::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    AUIHelper::paintStyleBackground(this);
}
