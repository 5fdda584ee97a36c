/*
 * Fills a course card from one course object and keeps its lesson area in step with later lesson
 * changes. setCourseData stores the fields the other methods read, builds the header, teacher row
 * and lesson stack, and then lets updateLessonInfo pick the page to show. The stored next lesson,
 * course status and sign-in close time are shared state: setNextLesson and updateLessonLiveStatus
 * change the lesson and run the same page choice again. Clicks on the card or the live button
 * first write application properties and then emit signals. Teacher photos start from a file on
 * disk or a default picture and are replaced when a download is reported.
 */
#include "home/CourseCardItem.h"
#include "common/WholeNumber.h"

#include <common/AppPropertyKeys.h>
#include <common/DisplayText.h>

#include "home/CourseCardTitle.h"
#include "home/HomeResources.h"

#include <trellis/AHighDefinitionIcon.h>
#include "widgets/APngAnimationLabel.h"
#include <trellis/AUIHelper.h>
#include <common/FileNameSanitizer.h>
#include <limits>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char *const kDefaultPhoto = ":/images/defaultPhoto.png";

// The result may be empty; both callers test for that and then keep the default family of their
// QFont.
QString customFontFamily()
{
    return AUIHelper::loadFontFamilyFromFiles(QStringLiteral("./kwostudentCustom.TTF"));
}

QString compactCardJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Going through QVariant lets an id sent as a number work like one sent as text: 123 and "123"
// both give "123", while QJsonValue::toString() would give an empty string for the number. A
// missing key gives an empty string.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toString();
}

// The range passed in ends at the largest int, so the cast loses nothing. A field without a usable
// value becomes 0, which callers cannot tell from a real 0.
int integer(const QJsonObject &object, const char *key)
{
    return int(kwo::WholeNumber::of(object.value(QLatin1String(key)), 0, std::numeric_limits<int>::max()).value_or(0));
}

// Takes a number or a numeric string; a missing key gives 0, so callers that must tell "none"
// apart test contains() first.
qint64 time64(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toLongLong();
}

// Takes milliseconds since the epoch and formats them in the local time zone of the computer.
QString dateText(qint64 ms, const QString &format)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(format);
}

} // namespace

CourseCardItem::CourseCardItem(QWidget *parent)
    : CourseCardBaseWidget(parent)
{
    kwohome::ensureHomePictures();
    // The map runs from text to code, and updateLessonInfo searches it backwards with key(). Codes
    // must therefore stay unique, or the text found for a status would depend on the sort order of
    // the texts.
    m_statusTexts = {{QStringLiteral("全部课程"), 0}, {QStringLiteral("开课中"), 1}, {QStringLiteral("未开课"), 2},
                     {QStringLiteral("已结课"), 3},   {QStringLiteral("已退课"), 4}, {QStringLiteral("退费中"), 5}};
}

QString CourseCardItem::photoPath(const QString &id, const QString &name)
{
    // Only the first directory registered for pictureDir counts, even if the search path holds
    // several.
    const QString folder = QDir::searchPaths(QStringLiteral("pictureDir")).value(0);
    // fillPersonWidget builds its map key with this same expression. Change both together, or
    // slotDownloadFinished no longer finds the icon that belongs to a file.
    const QString base = kwo::FileNameSanitizer::component(id + name, kwo::FileNameSanitizer::ReplaceDots);
    // Both values go in with one arg() call, so a percent sign and digit inside the folder name is
    // not taken for a placeholder.
    return QStringLiteral("%1/%2.png").arg(folder, base);
}

// May be called again on the same card: header and lesson area are reused and get new values,
// while the persons in the teacher row are deleted and created anew.
void CourseCardItem::setCourseData(const QJsonObject &course)
{
    m_nextLesson = course.value(QStringLiteral("nextLesson")).toObject();
    m_status = integer(course, "userCourseStatus");
    m_courseId = text(course, "courseId");
    m_courseSubjects = course.value(QStringLiteral("courseSubjects")).toArray();

    buildHeader(course);
    buildTeacherRow(course);
    buildLessonArea();
    // Has to follow buildLessonArea, because updateLessonInfo returns at once while the labels do
    // not exist. It also reads the status stored above.
    updateLessonInfo(m_nextLesson);

    // The content is assembled on the first call only, since the base class accepts one center
    // widget. Later calls work on the widgets already inside it.
    if (!centerWidget()) {
        auto *layout = new QVBoxLayout;
        layout->setContentsMargins(4, 4, 4, 16);
        layout->setSpacing(16);
        if (m_header)
            layout->addWidget(m_header);
        // Takes up the spare height, so the teacher row and lesson area stay at the bottom whether
        // the title has one line or two.
        layout->addStretch();
        layout->addLayout(m_teacherRow);
        layout->addWidget(m_lessonArea);
        auto *content = new QWidget;
        content->setLayout(layout);
        setCenterWidget(content);
    } else if (m_header && !m_header->parentWidget()) {
        // A card first filled with an empty course gets its header later.
        if (auto *layout = qobject_cast<QVBoxLayout *>(centerWidget()->layout()))
            layout->insertWidget(0, m_header);
    }

    // Removing the connection first keeps it single. Without this, a card filled twice would emit
    // sglCourseID twice for one click.
    disconnect(this, &CourseCardBaseWidget::clicked, this, &CourseCardItem::slotCardClicked);
    connect(this, &CourseCardBaseWidget::clicked, this, &CourseCardItem::slotCardClicked);
}

void CourseCardItem::buildHeader(const QJsonObject &course)
{
    // An empty course creates no header and leaves an existing one as it is; setCourseData copes
    // with the null header and inserts it on a later call.
    if (course.isEmpty())
        return;
    if (!m_header) {
        m_header = new QWidget;
        m_header->setStyleSheet(QStringLiteral("QWidget{background:transparent;border:none;}"));
        auto *layout = new QVBoxLayout(m_header);
        layout->setContentsMargins(12, 12, 12, 0);
        layout->setSpacing(12);
        m_title = new CourseCardTitle(m_header);
        layout->addWidget(m_title);
    }
    const QString name = text(course, "courseName");
    m_title->setTitleData(text(course, "courseSubjectLabelName"), name, integer(course, "courseTypeFlag"));
    // The tooltip is made from the whole name, because the title cuts a long one after two lines.
    m_title->setToolTip(kwo::DisplayText::toolTip(name));

    // The date label has no member of its own and is found again by its object name. The name here
    // and the one set below must match, or each call would add another label.
    auto *dateLine = m_header->findChild<QLabel *>(QStringLiteral("startToEnd"));
    if (!dateLine) {
        dateLine = new QLabel(m_header);
        dateLine->setTextFormat(Qt::PlainText);
        dateLine->setObjectName(QStringLiteral("startToEnd"));
        m_header->layout()->addWidget(dateLine);
    }
    // The first arg() fills both dates and the second puts the lesson count into the remaining %3,
    // for example "03月01日-06月30日·共15讲".
    dateLine->setText(QStringLiteral("%1-%2·共%3讲")
                          .arg(dateText(time64(course, "courseStartTime"), QStringLiteral("MM月dd日")),
                               dateText(time64(course, "courseEndTime"), QStringLiteral("MM月dd日")))
                          .arg(integer(course, "courseLessonNum")));
    dateLine->setStyleSheet(QStringLiteral(
        "QLabel{background:transparent;border:none;color:#999999;font-size:18px;font-weight:normal;font-style:normal;}"));
    dateLine->setFixedHeight(21);
}

void CourseCardItem::buildTeacherRow(const QJsonObject &course)
{
    if (!m_teacherRow) {
        m_teacherRow = new QHBoxLayout;
        m_teacherRow->setContentsMargins(12, 0, 0, 0);
        m_teacherRow->setSpacing(38);
    } else {
        // takeAt hands over each item, so both the widget and the item must be deleted here. The
        // trailing stretch has no widget, and deleting its null pointer does nothing. Deleting a
        // person widget also deletes its icon and labels.
        while (QLayoutItem *item = m_teacherRow->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The QPointers have already become null with the icons; clearing drops the old keys too,
        // so photoIconCount() does not count persons who are gone.
        m_photoIcons.clear();
    }

    const auto addPersons = [this](const QJsonArray &persons, Role role) {
        for (const QJsonValue &value : persons) {
            const QJsonObject person = value.toObject();
            auto *widget = new QWidget;
            const QString name = person.value(QStringLiteral("name")).toString();
            const QString id = text(person, "id");
            QString photo = photoPath(id, name);
            // A photo already on disk is shown at once. Otherwise the default picture stands in
            // until slotDownloadFinished brings the file.
            if (!QFileInfo::exists(photo))
                photo = QLatin1String(kDefaultPhoto);
            fillPersonWidget(widget, id, name, photo, role);
            m_teacherRow->addWidget(widget, 0);
        }
    };
    addPersons(course.value(QStringLiteral("teachers")).toArray(), Role::Teacher);
    addPersons(course.value(QStringLiteral("assistants")).toArray(), Role::Tutor);
    // Keeps the persons packed to the left. It is added on each call because the loop above
    // removed the previous stretch.
    m_teacherRow->addStretch();
}

void CourseCardItem::fillPersonWidget(QWidget *person, const QString &id, const QString &name, const QString &photo,
                                      Role role)
{
    // Without a name the widget gets no layout and no entry in the photo map.
    if (!person || name.isEmpty())
        return;
    auto *icon = new AHighDefinitionIcon;
    icon->setObjectName(name);
    icon->setFixedSize(48, 48);
    // 24 is half of the 48 pixel side, the same proportion slotDownloadFinished passes when it
    // replaces the picture.
    icon->setIconInfo(photo, QSize(48, 48), 24);
    // Lets the mouse events go to the widget beneath, so that a click on a photo still counts as a
    // click on the card.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The map does not own the icon; the person widget does. The QPointer turns null when that
    // widget is deleted.
    m_photoIcons[kwo::FileNameSanitizer::component(id + name, kwo::FileNameSanitizer::ReplaceDots)] = icon;

    const QString family = customFontFamily();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(13);

    auto *nameLabel = new QLabel;
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setFixedHeight(14);
    nameLabel->setStyleSheet(QStringLiteral("QLabel{color:#666666;font-size:13px;}"));
    // Only the display is cut to four characters; the object name and the map key use the full
    // name.
    nameLabel->setText(name.left(4));
    nameLabel->setFont(font);

    auto *roleLabel = new QLabel;
    roleLabel->setTextFormat(Qt::PlainText);
    roleLabel->setFixedHeight(14);
    roleLabel->setStyleSheet(QStringLiteral("QLabel{color:#999999;font-size:13px;}"));
    roleLabel->setText(role == Role::Teacher ? QStringLiteral("主讲") : QStringLiteral("学习师"));
    roleLabel->setFont(font);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    // The stretches above and below center the two lines: 14 + 4 + 14 = 32 pixels of the fixed 48,
    // with the other 16 shared equally.
    texts->addStretch();
    texts->addWidget(roleLabel);
    texts->addWidget(nameLabel);
    texts->addStretch();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(icon);
    row->addLayout(texts);

    person->setFixedHeight(48);
    person->setStyleSheet(QStringLiteral("QWidget{background:transparent;border:none;}"));
    // Installing the layout makes the icon and labels children of the person widget, which is what
    // lets buildTeacherRow free them by deleting that widget.
    person->setLayout(row);
}

void CourseCardItem::buildLessonArea()
{
    // Built once per card, so the pages and the button's connection are not duplicated; later
    // calls change only texts and the current page.
    if (m_lessonArea)
        return;
    m_lessonArea = new QStackedWidget;
    m_lessonArea->setContentsMargins(12, 24, 12, 0);
    // The leading dot restricts the rule to QStackedWidget itself, so the top border is not drawn
    // on the pages inside.
    m_lessonArea->setStyleSheet(
        QStringLiteral(".QStackedWidget{background:transparent;border-top:1px solid #F6F6F6;}"));

    m_livePage = new QLabel;
    m_livePage->setTextFormat(Qt::PlainText);
    m_livePage->setFixedSize(400, 40);
    m_livePage->setStyleSheet(QStringLiteral(".QLabel{background:transparent;}"));

    m_nextLessonText = new QLabel(m_livePage);
    m_nextLessonText->setTextFormat(Qt::PlainText);
    m_nextLessonText->setFixedHeight(21);
    m_nextLessonText->setStyleSheet(QStringLiteral("background:transparent;font-size:18px;color:#999999;"));

    m_liveButton = new QPushButton(m_livePage);
    m_liveButton->setFixedSize(108, 40);
    // The style sheet below selects the button by this object name; renaming it here alone would
    // lose the colors.
    m_liveButton->setObjectName(QStringLiteral("living"));
    m_liveButton->setStyleSheet(
        QStringLiteral("QPushButton#living{background:#1ED278;color:#FFFFFF;border-radius:20px;}"
                       "QPushButton#living::hover{background:#1ED278;color:#FFFFFF;border-radius:20px;}"
                       "QPushButton#living::pressed{background:#0D9266;color:#FFFFFF;border-radius:20px;}"));
    m_liveButton->setCursor(Qt::PointingHandCursor);
    // The button accepts its own mouse events, so pressing it does not also select the course
    // through the card.
    connect(m_liveButton, &QPushButton::clicked, this, &CourseCardItem::onLiveBtnClicked);

    m_liveIcon = new APngAnimationLabel(QStringLiteral(":/images/lessonLivingIcon.png"), m_liveButton);
    m_liveIcon->setFixedSize(24, 24);
    m_liveIcon->setStyleSheet(QStringLiteral("QLabel{background:transparent;}"));
    // Clicks on the animation must reach the button under it.
    m_liveIcon->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_liveButtonText = new QLabel(m_liveButton);
    m_liveButtonText->setTextFormat(Qt::PlainText);
    m_liveButtonText->setFixedSize(42, 18);
    m_liveButtonText->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-size:14px;color:#FFFFFF;}"));
    m_liveButtonText->setAlignment(Qt::AlignCenter);
    QFont buttonFont;
    const QString family = customFontFamily();
    if (!family.isEmpty())
        buttonFont.setFamily(family);
    buttonFont.setPixelSize(14);
    m_liveButtonText->setFont(buttonFont);

    auto *buttonLayout = new QHBoxLayout(m_liveButton);
    // The sizes add up exactly: 16 + 24 icon + 10 spacing + 42 text + 16 = 108 wide, and 8 + 24 +
    // 8 = 40 high. Changing one of them means adjusting the others.
    buttonLayout->setContentsMargins(16, 8, 16, 8);
    buttonLayout->setSpacing(10);
    buttonLayout->addWidget(m_liveIcon);
    buttonLayout->addWidget(m_liveButtonText);

    auto *pageLayout = new QHBoxLayout(m_livePage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(m_nextLessonText, 0, Qt::AlignVCenter);
    pageLayout->addStretch();
    pageLayout->addWidget(m_liveButton, 0, Qt::AlignVCenter);

    m_lessonTimeText = new QLabel;
    m_lessonTimeText->setTextFormat(Qt::PlainText);
    m_lessonTimeText->setFixedSize(400, 40);
    m_lessonTimeText->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-size:18px;color:#999999;}"));
    m_lessonTimeText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_statusText = new QLabel;
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setFixedSize(400, 40);
    m_statusText->setStyleSheet(
        QStringLiteral("QLabel{background:transparent;font-size:18px;color:#999999;padding:0px;}"));
    m_statusText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_blankPage = new QLabel;
    m_blankPage->setTextFormat(Qt::PlainText);
    m_blankPage->setFixedSize(400, 40);
    m_blankPage->setStyleSheet(QStringLiteral("background:transparent;"));

    // The order must follow the LessonPage values 0 to 3, since updateLessonInfo passes them to
    // setCurrentIndex.
    m_lessonArea->addWidget(m_livePage);
    m_lessonArea->addWidget(m_lessonTimeText);
    m_lessonArea->addWidget(m_statusText);
    m_lessonArea->addWidget(m_blankPage);
}

// Chooses the page by priority: a status of 3, 4 or 5 wins over any lesson, then an empty lesson
// gives the blank page, then status 2 or live status 1 shows the time, and live status 2 or 6
// shows the button.
void CourseCardItem::updateLessonInfo(const QJsonObject &lesson)
{
    // setNextLesson and updateLessonLiveStatus are public and may run before setCourseData has
    // built the labels.
    if (!m_lessonArea || !m_lessonTimeText || !m_statusText || !m_liveIcon || !m_liveButtonText)
        return;
    if (!lesson.isEmpty() && lesson.contains(QStringLiteral("diyLessonId")))
        m_lessonArea->setObjectName(text(lesson, "diyLessonId"));
    // Stopped for every outcome; only the two live branches start it again, so it does not keep
    // running on a hidden page.
    m_liveIcon->stop();

    // Each next lesson brings its own sign-in close time: the review start,
    // else the lesson start, else none (never an earlier lesson's).
    m_signCloseTime = -1;
    if (lesson.contains(QStringLiteral("assistantLessonStartTime")))
        m_signCloseTime = time64(lesson, "assistantLessonStartTime");
    // -1 means that no time is known, so the lesson start is used only if the review start was
    // absent.
    if (lesson.contains(QStringLiteral("lessonStartTime")) && m_signCloseTime == -1)
        m_signCloseTime = time64(lesson, "lessonStartTime");

    // Comes after the close time is set, so that value is current even on this page.
    // setCourseStatus only stores the status; the page follows at the next run of this method.
    if (m_status == 3 || m_status == 4 || m_status == 5) {
        m_statusText->setText(m_statusTexts.key(m_status));
        m_lessonArea->setCurrentIndex(StatusPage);
        return;
    }
    if (lesson.isEmpty()) {
        qDebug() << QStringLiteral("userCourseStatus = %1 nextLesson empty:%2 courseId = %3 nextLesson = %4")
                        .arg(m_status)
                        .arg(lesson.isEmpty())
                        .arg(m_courseId, compactCardJson(lesson));
        m_lessonArea->setCurrentIndex(BlankPage);
        return;
    }

    // Same preference as for the close time, so the time shown and the one stored agree.
    const bool hasAssistantStart = lesson.contains(QStringLiteral("assistantLessonStartTime"));
    const char *timeKey = hasAssistantStart ? "assistantLessonStartTime" : "lessonStartTime";
    const QString timeText = dateText(time64(lesson, timeKey), QStringLiteral("MM月dd日 hh:mm"));
    const int live = integer(lesson, "lessonLiveStatus");

    const int lessonNum = integer(lesson, "lessonNum");
    // Status 2 outranks the live status: with status 2 and live status 6 the card still shows the
    // time, such as "第3讲：03月01日 19:00", and no button.
    if (m_status == 2 || live == 1) {
        m_lessonTimeText->setText(QStringLiteral("第%1讲：%2").arg(lessonNum).arg(timeText));
        m_lessonArea->setCurrentIndex(LessonTimePage);
    } else if (live == 2) {
        m_nextLessonText->setText(QStringLiteral("第%1讲：去上课").arg(lessonNum));
        m_liveIcon->start();
        m_liveButtonText->setText(QStringLiteral("去上课"));
        m_lessonArea->setCurrentIndex(LivePage);
    } else if (live == 6) {
        m_nextLessonText->setText(QStringLiteral("第%1讲：直播中").arg(lessonNum));
        m_liveIcon->start();
        m_liveButtonText->setText(QStringLiteral("直播中"));
        m_lessonArea->setCurrentIndex(LivePage);
    } else {
        // Reached with live status 0, which also stands for a missing field, and with values such
        // as 3, 4 or 5.
        qDebug() << QStringLiteral("userCourseStatus = %1 lessonLiveStatus = %2 courseId = %3 diyLessonId = %4")
                        .arg(m_status)
                        .arg(live)
                        .arg(m_courseId, text(lesson, "diyLessonId"));
        m_lessonArea->setCurrentIndex(BlankPage);
    }
}

void CourseCardItem::setNextLesson(const QJsonObject &lesson)
{
    m_nextLesson = lesson;
    updateLessonInfo(m_nextLesson);
}

void CourseCardItem::updateLessonLiveStatus(int live)
{
    // The status is only replaced in a lesson that already has one, and only by 1 to 6; a call
    // with 7 is logged and leaves the card unchanged.
    if (!m_nextLesson.isEmpty() && m_nextLesson.contains(QStringLiteral("lessonLiveStatus")) && live >= 1
        && live <= 6) {
        // Writing into the stored lesson means a later click on the live button sends the new
        // status along.
        m_nextLesson[QStringLiteral("lessonLiveStatus")] = live;
        updateLessonInfo(m_nextLesson);
        return;
    }
    qDebug() << QStringLiteral("nextLesson = %1 lessonLiveStatus = %2").arg(compactCardJson(m_nextLesson)).arg(live);
}

bool CourseCardItem::isNextLesson(const QString &diyLessonId) const
{
    // The test for an empty id matters: a lesson without an id reads as empty text and would
    // otherwise match an empty argument.
    return !m_nextLesson.isEmpty() && !diyLessonId.isEmpty() && text(m_nextLesson, "diyLessonId") == diyLessonId;
}

void CourseCardItem::slotCardClicked()
{
    qDebug() << "[ Function:" << Q_FUNC_INFO << "Line:" << __LINE__ << "] =" << m_courseId;
    QJsonObject value;
    value.insert(QStringLiteral("ryid"), qApp->property(kwo::appkey::RyId).toString());
    value.insert(QStringLiteral("courseId"), m_courseId);
    // Set before the signals, so directly connected slots already find this course in the
    // application property.
    qApp->setProperty(kwo::appkey::CourseId, m_courseId);
    emit sglAddDot(QStringLiteral("KWOZXJSDZXZB_56"), compactCardJson(value));
    emit sglCourseID(m_courseId);
}

void CourseCardItem::slotDownloadFinished(const QJsonObject &info)
{
    const QString dest = info.value(QStringLiteral("dest")).toString();
    if (dest.isEmpty() || !QFileInfo::exists(dest) || m_photoIcons.isEmpty())
        return;
    // Cuts the file name at its first dot, so "7abc.png" gives the key "7abc". This matches the
    // map only while the base name itself holds no dot.
    const QString key = QFileInfo(dest).fileName().section(QLatin1Char('.'), 0, 0);
    // An unknown key and an icon deleted meanwhile both give null here.
    AHighDefinitionIcon *icon = m_photoIcons.value(key);
    if (!icon)
        return;
    icon->setIconInfo(dest, icon->size(), icon->width() / 2);
}

void CourseCardItem::onLiveBtnClicked()
{
    qDebug() << "[ Function:" << Q_FUNC_INFO << "Line:" << __LINE__ << "]";
    // Without a lesson or a close time nothing is requested and the click is only logged.
    if (!m_nextLesson.isEmpty() && m_signCloseTime != -1) {
        // Both properties are written before the signal, so directly connected slots read the
        // values of this lesson.
        qApp->setProperty(kwo::appkey::SignCloseTime, QVariant::fromValue<qint64>(m_signCloseTime));
        qApp->setProperty(kwo::appkey::CourseId, m_courseId);
        emit requestForLiving(m_nextLesson);
        return;
    }
    qDebug() << QStringLiteral("nextLesson = %1 signCloseTime = %2")
                    .arg(compactCardJson(m_nextLesson))
                    .arg(m_signCloseTime);
}
