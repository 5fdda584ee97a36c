/*
 * Shows one course: a header with its name, dates and teachers, a tab with the lesson rows, and a
 * tab that holds the learning materials. setCourseData rebuilds the header and the rows from one
 * course object, while setLearningFiles and the download notices are passed on to the files
 * widget. The list content is sized by hand, so resizing and showing both recompute it, and
 * showing also scrolls to the current lesson. The WeChat button works in two halves: a click asks
 * for the data by signal, and setTeacherWeChat receives the answer and opens the popup.
 */
#include "course/LessonWidget.h"
#include "common/WholeNumber.h"

#include <common/AppPropertyKeys.h>
#include <common/DisplayText.h>

#include "course/CourseResources.h"
#include "course/LearningFilesWidget.h"

#include <trellis/AHighDefinitionIcon.h>
#include <trellis/AUIHelper.h>
#include "widgets/ATabWidget.h"
#include "home/CourseCardItem.h"
#include "home/HomeResources.h"
#include "home/LessonItemWidget.h"
#include <trellis/PopupBtn.h>
#include "home/QRCodeWidget.h"
#include "home/TitleWidget.h"

#include <limits>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// makeTabLabel compares its text with this constant to decide which tab starts with the green
// line, so the catalogue label has to be made from it.
const char *const kCatalogue = "目录";
// Both styles select the object name "line", which makeTabLabel gives to the underline and
// setUnderlines searches for.
const char *const kGreenLine = "QLabel#line{background:#1ED278;border-radius:2px;}";
const char *const kClearLine = "QLabel#line{background:transparent;border-radius:2px;}";
// Marks the widgets that clearTeachers deletes. The WeChat button shares their parent but lacks
// this name, and so survives.
const char *const kTeacherItem = "kwoTeacherItem";

// Going through QVariant lets ids arrive as numbers or as strings: 123 and "123" both give "123".
// A missing key gives an empty string.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toString();
}

QString customFontFamily()
{
    return AUIHelper::loadFontFamilyFromFiles(QStringLiteral("./kwostudentCustom.TTF"));
}

// The value is milliseconds since 1970, shown as a local date: 1700000000000 gives "11月15日" at
// UTC+8. A missing key counts as 0 and still yields a date.
QString dayText(const QJsonObject &course, const char *key)
{
    const qint64 ms = course.value(QLatin1String(key)).toVariant().toLongLong();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("MM月dd日"));
}

} // namespace

LessonWidget::LessonWidget(QWidget *parent)
    : QWidget(parent)
{
    kwohome::ensureHomePictures();
    kwocourse::ensureCoursePictures();
    setObjectName(QStringLiteral("lessonWidget"));
    setStyleSheet(QStringLiteral("LessonWidget#lessonWidget{background:#FAFAFA;border-radius:8px;}"));
    setMouseTracking(true);

    // Has to exist before buildHeader runs, which hands it to the WeChat button.
    m_weChatPopup = new QRCodeWidget(this);
    // The popup flag makes it a window of its own that closes on a click outside; showWeChatPopup
    // therefore places it in screen coordinates.
    m_weChatPopup->setWindowFlags(m_weChatPopup->windowFlags() | Qt::Popup);
    m_weChatTimer.setInterval(WeChatIntervalMs);
    connect(&m_weChatTimer, &QTimer::timeout, this, &LessonWidget::slotAddTeacherWeChatEnabled);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    m_titleBar = new TitleWidget(this);
    m_titleBar->setStyleSheet(
        QStringLiteral("TitleWidget{background:#FFFFFF;border-top-left-radius:8px;border-top-right-radius:8px;}"));
    m_backButton = new QPushButton(m_titleBar);
    m_backButton->setObjectName(QStringLiteral("lessonBack"));
    m_backButton->setFixedSize(24, 24);
    m_backButton->setFocusPolicy(Qt::NoFocus);
    m_backButton->setCursor(Qt::PointingHandCursor);
    m_backButton->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border-image:url(imageDir:/title/titleBack.png)}"
        "QPushButton::hover{background:transparent;border-image:url(imageDir:/title/titleBackHover.png)}"
        "QPushButton::pressed{background:transparent;border-image:url(imageDir:/title/titleBackPressed.png)}"));
    m_titleBar->insertWidget(m_backButton);
    connect(m_backButton, &QPushButton::clicked, this, &LessonWidget::slotReturn);

    m_contentPage = new QWidget(this);
    // The leading dot limits the rule to plain QWidget objects, so child widgets of derived
    // classes keep their own background.
    m_contentPage->setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
    auto *content = new QVBoxLayout(m_contentPage);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(buildHeader());
    buildTabs();
    content->addWidget(m_tabs);

    // Made without a parent; addLayout below takes it over.
    m_pageStack = new QStackedLayout;
    m_pageStack->setContentsMargins(0, 0, 0, 0);
    // The content becomes index 0 and the error page index 1, the two values setPage accepts.
    m_pageStack->addWidget(m_contentPage);
    m_pageStack->addWidget(buildErrorPage());

    top->addWidget(m_titleBar);
    top->addLayout(m_pageStack);
}

QWidget *LessonWidget::buildHeader()
{
    auto *header = new QWidget(m_contentPage);
    header->setStyleSheet(QStringLiteral("QWidget{background:#FFFFFF;}"));
    header->setFixedHeight(205);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(48, 20, 0, 24);
    headerLayout->setSpacing(24);

    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(12);
    m_courseNameLabel = new QLabel(header);
    m_courseNameLabel->setTextFormat(Qt::PlainText);
    m_courseNameLabel->setFixedSize(1000, 56);
    m_courseNameLabel->setStyleSheet(
        QStringLiteral("QLabel{font-style:normal;font-weight:normal;font-size:48px;color:#333333;}"));
    // The size stands in the style sheet as well, but setCourseData measures the name with font(),
    // which must already have 48 pixels even if the style sheet has not been applied yet.
    QFont nameFont = m_courseNameLabel->font();
    nameFont.setPixelSize(48);
    m_courseNameLabel->setFont(nameFont);
    m_courseNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_courseInfoLabel = new QLabel(header);
    m_courseInfoLabel->setTextFormat(Qt::PlainText);
    m_courseInfoLabel->setFixedHeight(21);
    m_courseInfoLabel->setStyleSheet(
        QStringLiteral("QLabel{font-style:normal;font-weight:normal;font-size:18px;color:#666666;}"));
    m_courseInfoLabel->setAlignment(Qt::AlignCenter);
    names->addWidget(m_courseNameLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    names->addWidget(m_courseInfoLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);

    m_teacherRow = new QWidget(header);
    m_teacherRow->setFixedHeight(48);
    m_teacherRow->setStyleSheet(QStringLiteral("QWidget{border:none;}"));
    m_teacherLayout = new QHBoxLayout(m_teacherRow);
    m_teacherLayout->setContentsMargins(0, 0, 32, 0);
    m_teacherLayout->setSpacing(38);

    m_weChatButton = new PopupBtn(m_teacherRow);
    m_weChatButton->setFixedSize(128, 36);
    m_weChatButton->setCursor(Qt::PointingHandCursor);
    // Stays hidden until setCourseData finds a WeChat title for the course.
    m_weChatButton->hide();
    if (!m_weChatButton->popupWidget())
        m_weChatButton->setPopupWidget(m_weChatPopup);
    auto *buttonBox = new QHBoxLayout(m_weChatButton);
    buttonBox->setContentsMargins(6, 6, 6, 6);
    buttonBox->setSpacing(8);
    auto *weChatIcon = new QLabel(m_weChatButton);
    weChatIcon->setTextFormat(Qt::PlainText);
    weChatIcon->setFixedSize(24, 24);
    weChatIcon->setStyleSheet(QStringLiteral("QLabel{background:#FFFFFF;border-image:url(:/images/wechat.png);}"));
    // The icon and the text lie on top of the button; letting the mouse through makes a click on
    // them a click on the button.
    weChatIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_weChatText = new QLabel(m_weChatButton);
    m_weChatText->setTextFormat(Qt::PlainText);
    m_weChatText->setFixedHeight(14);
    m_weChatText->setAlignment(Qt::AlignCenter);
    m_weChatText->setStyleSheet(QStringLiteral("QLabel{background:#FFFFFF;font-size:12px;color:#666666;}"));
    m_weChatText->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonBox->addWidget(weChatIcon);
    buttonBox->addWidget(m_weChatText);
    connect(m_weChatButton, &QPushButton::clicked, this, &LessonWidget::slotAddTeacherWeChat);

    headerLayout->addLayout(names);
    headerLayout->addWidget(m_teacherRow);
    return header;
}

// The order of the tabs matters: slotTabWidgetCurrentIndex takes 0 for the catalogue and
// slotReturn takes 1 for the materials.
void LessonWidget::buildTabs()
{
    m_tabs = new ATabWidget(m_contentPage);
    m_tabs->setTabPosition(ATabWidget::North);
    m_tabs->setSpacing(24);
    m_tabs->setTabSpacing(32);
    m_tabs->setPageMargins(QMargins(48, 0, 0, 0));
    m_tabs->setTabBarMargins(QMargins(48, 0, 0, 0));
    m_tabs->setTabBarStyleSheet(QStringLiteral("QWidget{background:#FFFFFF;}"));
    m_tabs->setStyleSheet(QStringLiteral("ATabWidget{border:none;}"));
    // Connected before the tabs are added. Should a change be told that early, setUnderlines finds
    // a label missing and returns.
    connect(m_tabs, &ATabWidget::currentChanged, this, &LessonWidget::slotTabWidgetCurrentIndex);

    m_listScroll = new QScrollArea(m_tabs);
    m_listScroll->setMouseTracking(true);
    m_listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listScroll->setStyleSheet(QStringLiteral("QScrollArea{background-color:#FAFAFA;border:none;}"));
    m_listScroll->verticalScrollBar()->setStyleSheet(LearningFilesWidget::scrollBarStyleSheet());
    m_listContent = new QWidget(m_listScroll);
    m_listContent->setMouseTracking(true);
    m_listContent->setStyleSheet(QStringLiteral("QWidget{background-color:#FAFAFA;}"));
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(16);
    // The scroll area does not resize its widget by default, so the content keeps the size that
    // setCourseData and updateContentSize give it.
    m_listScroll->setWidget(m_listContent);
    m_catalogueTab = makeTabLabel(QString::fromUtf8(kCatalogue), 36, 33);
    m_tabs->addTab(m_listScroll, m_catalogueTab);

    m_filesWidget = new LearningFilesWidget(m_tabs);
    connect(m_filesWidget, &LearningFilesWidget::signalStartDownload, this, &LessonWidget::signalStartDownload);
    connect(m_filesWidget, &LearningFilesWidget::signalDownloadPause, this, &LessonWidget::signalDownloadPause);
    m_materialsTab = makeTabLabel(QStringLiteral("学习资料"), 72, 33);
    m_tabs->addTab(m_filesWidget, m_materialsTab);
}

QWidget *LessonWidget::buildErrorPage()
{
    auto *page = new QWidget(this);
    page->setStyleSheet(QStringLiteral(".QWidget{background:transparent;}"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *picture = new QLabel(page);
    picture->setTextFormat(Qt::PlainText);
    picture->setFixedSize(390, 203);
    picture->setStyleSheet(QStringLiteral("background:transparent;border-image:url(:/images/networkerror.png);"));
    layout->addWidget(picture, 0, Qt::AlignCenter);
    return page;
}

// The sizes fit together: 33 high is the 21 of the label, the gap of 8 and the line of 4, and the
// width is 18 per character, so 36 for two and 72 for four. The widget has no parent here; the
// caller hands it to addTab.
QWidget *LessonWidget::makeTabLabel(const QString &labelText, int width, int height)
{
    if (labelText.isEmpty())
        return nullptr;
    auto *tab = new QWidget;
    tab->setFixedSize(width, height);
    tab->setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *label = new QLabel(labelText, tab);
    label->setTextFormat(Qt::PlainText);
    label->setFixedSize(width, 21);
    label->setStyleSheet(QStringLiteral("QLabel{color:#333333;font-size:18px;font-style:normal;font-weight:normal;}"));
    auto *line = new QLabel(tab);
    line->setTextFormat(Qt::PlainText);
    line->setObjectName(QStringLiteral("line"));
    line->setFixedSize(28, 4);
    // The catalogue is the first tab, so its line starts green and that of the other tab starts
    // invisible.
    line->setStyleSheet(QString::fromUtf8(labelText == QString::fromUtf8(kCatalogue) ? kGreenLine : kClearLine));
    layout->addWidget(label);
    layout->addWidget(line, 0, Qt::AlignHCenter);
    return tab;
}

// Switches both lines together or neither, so there is no moment with one line updated and its
// partner missing.
void LessonWidget::setUnderlines(bool catalogue)
{
    auto *catalogueLine = m_catalogueTab ? m_catalogueTab->findChild<QLabel *>(QStringLiteral("line")) : nullptr;
    auto *materialsLine = m_materialsTab ? m_materialsTab->findChild<QLabel *>(QStringLiteral("line")) : nullptr;
    if (!catalogueLine || !materialsLine)
        return;
    catalogueLine->setStyleSheet(QString::fromUtf8(catalogue ? kGreenLine : kClearLine));
    materialsLine->setStyleSheet(QString::fromUtf8(catalogue ? kClearLine : kGreenLine));
}

void LessonWidget::slotTabWidgetCurrentIndex(int index)
{
    setUnderlines(index == 0);
}

void LessonWidget::clearTeachers()
{
    // Every teacher item goes, also one left empty for a nameless person.
    const QList<QWidget *> items = m_teacherRow->findChildren<QWidget *>(QString::fromLatin1(kTeacherItem),
                                                                         Qt::FindDirectChildrenOnly);
    // The icons are children of these items, so the pointers in m_teacherIcons are dead from here
    // until the map is cleared on the next line.
    qDeleteAll(items);
    m_teacherIcons.clear();
    // A widget can have one layout at a time, so the old one must go before the new one is made.
    // That also drops the stretch of the last course, while the WeChat button stays a child of the
    // row and is added again when needed.
    delete m_teacherLayout;
    m_teacherLayout = new QHBoxLayout(m_teacherRow);
    m_teacherLayout->setContentsMargins(0, 0, 32, 0);
    m_teacherLayout->setSpacing(38);
    m_weChatText->clear();
    m_weChatButton->hide();
}

// Empties the whole layout, the closing stretch and the footer included. The stretch has no
// widget, hence the check.
void LessonWidget::clearCatalogue()
{
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Cut off first, so that nothing a row emits while being destroyed reaches this
            // widget.
            if (auto *row = qobject_cast<LessonItemWidget *>(widget))
                disconnect(row, nullptr, this, nullptr);
            delete widget;
        }
        // takeAt passes the item to the caller, and deleting its widget does not free it.
        delete item;
    }
}

// Replaces what the last course showed, so it can be called again with another course. The old
// teachers and rows go first, because the code below just appends.
void LessonWidget::setCourseData(const QJsonObject &course)
{
    clearTeachers();
    clearCatalogue();

    m_courseName.clear();
    // slotAddTeacherWeChat shows kept content without asking again, so the popup must not carry
    // the last teacher into this course.
    m_weChatPopup->clearContent();
    // A missing or unfit value counts as 0 and hides the tab label; other whole numbers up to the
    // int limit show it.
    m_materialsTab->setVisible(
        int(kwo::WholeNumber::of(course.value(QStringLiteral("materialShow")), 0, std::numeric_limits<int>::max())
                .value_or(0))
        != 0);

    const QString name = course.value(QStringLiteral("courseName")).toString();
    // The label is 1000 pixels wide. A wider name is cut with an ellipsis on the label, while the
    // tool tip is made from the full name and m_courseName keeps it.
    const QFontMetrics metrics(m_courseNameLabel->font());
    m_courseNameLabel->setText(metrics.horizontalAdvance(name) > m_courseNameLabel->width()
                                   ? metrics.elidedText(name, Qt::ElideRight, m_courseNameLabel->width())
                                   : name);
    m_courseNameLabel->setToolTip(kwo::DisplayText::toolTip(name));
    m_courseName = name;
    m_courseId = text(course, "courseId");

    // With 12 lessons from 1 March to 30 June the line reads "03月01日—06月30日·12次课".
    m_courseInfoLabel->setText(QStringLiteral("%1—%2%3").arg(
        dayText(course, "courseStartTime"), dayText(course, "courseEndTime"),
        QStringLiteral("·%1次课").arg(course.value(QStringLiteral("courseLessonNum")).toInt())));
    m_courseInfoLabel->adjustSize();

    const QJsonArray teachers = course.value(QStringLiteral("teachers")).toArray();
    const QJsonArray assistants = course.value(QStringLiteral("assistants")).toArray();
    // Teachers come before assistants, and the flag decides the role text below which the name
    // stands.
    for (const QJsonValue &teacher : teachers)
        addTeacherItem(teacher.toObject(), true);
    for (const QJsonValue &assistant : assistants)
        addTeacherItem(assistant.toObject(), false);

    const QString weChatTitle = course.value(QStringLiteral("coursePreparation"))
                                    .toObject()
                                    .value(QStringLiteral("wechat"))
                                    .toObject()
                                    .value(QStringLiteral("title"))
                                    .toString();
    // Takes the free width after the people, which pushes the WeChat button to the right end of
    // the row.
    m_teacherLayout->addStretch();
    if (!weChatTitle.isEmpty()) {
        m_weChatText->setText(weChatTitle);
        m_teacherLayout->addWidget(m_weChatButton);
        m_weChatButton->show();
    }

    const QJsonArray lessons = course.value(QStringLiteral("list")).toArray();
    // Limits the number of row widgets for a very long list; the lessons beyond it are left out
    // and the log tells how many there were.
    const int rows = qMin(lessons.size(), int(MaxLessonRows));
    if (rows < lessons.size())
        qWarning() << "LessonWidget: only the first" << rows << "of" << lessons.size() << "lessons are shown";
    const int status = int(
        kwo::WholeNumber::of(course.value(QStringLiteral("userCourseStatus")), 0, std::numeric_limits<int>::max())
            .value_or(0));
    if (m_titleBar && m_listScroll) {
        // Each row counts with the gap after it, and 44 is the fixed height of the footer. The
        // content is at least as high as the scroll area, so with few lessons the stretch pushes
        // the footer to the bottom.
        const int h = rows * (m_listLayout->spacing() + RowHeight) + 44;
        m_listContent->setFixedSize(m_listScroll->width() - 48, qMax(h, m_listScroll->height()));
    }
    for (int i = 0; i < rows; ++i) {
        // A row is given just its own object, so the course-wide people and status are copied into
        // each lesson.
        QJsonObject lesson = lessons.at(i).toObject();
        lesson.insert(QStringLiteral("teachers"), teachers);
        lesson.insert(QStringLiteral("assistants"), assistants);
        lesson.insert(QStringLiteral("userCourseStatus"), status);
        auto *row = new LessonItemWidget(m_listContent);
        // updateLessonLiveStatus finds the row by this name: courseId "12" and diyLessonId "345"
        // make "12345". Both ids come from the lesson object.
        row->setObjectName(text(lesson, "courseId") + text(lesson, "diyLessonId"));
        row->setFixedHeight(RowHeight);
        row->setLessonData(lesson);
        connect(row, &LessonItemWidget::addDotSignal, this, &LessonWidget::addDotSignal);
        connect(row, &LessonItemWidget::requestForLiving, this, &LessonWidget::requestForLivingSignal);
        connect(row, &LessonItemWidget::requestForReplay, this, &LessonWidget::requestForReplaySignal);
        m_listLayout->addWidget(row);
    }
    m_listLayout->addStretch();
    m_listLayout->addWidget(buildFooter(), 0, Qt::AlignCenter);
    // Does not scroll while the scroll bar is hidden, as before the page is first shown; showEvent
    // calls it again then.
    scrollToCurrentLesson();
}

void LessonWidget::addTeacherItem(const QJsonObject &person, bool teacher)
{
    auto *item = new QWidget(m_teacherRow);
    item->setObjectName(QString::fromLatin1(kTeacherItem));
    item->setStyleSheet(QStringLiteral("border:none"));
    const QString name = person.value(QStringLiteral("name")).toString();
    const QString id = text(person, "id");
    QString photo = CourseCardItem::photoPath(id, name);
    // Until the photo has been downloaded the default picture stands in; slotDownloadFinished
    // swaps it later.
    if (!QFileInfo::exists(photo))
        photo = QStringLiteral(":/images/defaultPhoto.png");
    fillTeacherItem(item, id, name, photo, teacher);
    m_teacherLayout->addWidget(item);
}

void LessonWidget::fillTeacherItem(QWidget *item, const QString &id, const QString &name, const QString &photoPath,
                                   bool teacher)
{
    // A person without a name gets no icon or labels, and the item stays in the row empty.
    if (!item || name.isEmpty())
        return;
    auto *icon = new AHighDefinitionIcon(item);
    icon->setObjectName(name);
    icon->setFixedSize(48, 48);
    // The last value is half the icon's side, as in slotDownloadFinished, which passes half the
    // width.
    icon->setIconInfo(photoPath, QSize(48, 48), 24);
    // Keyed like the downloaded photo's base name, so a finished download
    // finds its icon.
    m_teacherIcons[QFileInfo(CourseCardItem::photoPath(id, name)).completeBaseName()] = icon;

    // Without the custom font file the names keep the page's sans face (an
    // empty family resolves to whatever face comes first, a serif one here).
    QFont font;
    const QString family = customFontFamily();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(13);
    // At most the first four characters are shown, so a long name cannot widen the row; the tool
    // tip is made from the whole name.
    auto *nameLabel = new QLabel(name.left(4), item);
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setFixedHeight(14);
    nameLabel->setFont(font);
    nameLabel->setStyleSheet(
        QStringLiteral("QLabel{color:#666666;font-size:13px;} QToolTip{color:#666666;background-color:#FFFFFF;}"));
    nameLabel->setToolTip(kwo::DisplayText::toolTip(name));
    auto *roleLabel = new QLabel(teacher ? QStringLiteral("主讲") : QStringLiteral("学习师"), item);
    roleLabel->setTextFormat(Qt::PlainText);
    roleLabel->setFixedHeight(14);
    roleLabel->setFont(font);
    roleLabel->setStyleSheet(QStringLiteral("QLabel{color:#999999;font-size:13px;}"));

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    // The stretches above and below keep the two text lines in the middle beside the icon.
    texts->addStretch();
    texts->addWidget(roleLabel);
    texts->addWidget(nameLabel);
    texts->addStretch();
    auto *box = new QHBoxLayout(item);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    box->addWidget(icon);
    box->addLayout(texts);
}

QWidget *LessonWidget::buildFooter()
{
    auto *footer = new QWidget(m_listContent);
    footer->setStyleSheet(QStringLiteral("QWidget{background:#FAFAFA}"));
    // The list height in setCourseData and updateContentSize counts on these 44 pixels. The bottom
    // margin of 26 leaves 18, just the height of the label.
    footer->setFixedHeight(44);
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 26);
    layout->setSpacing(16);
    auto makeLine = [footer] {
        auto *line = new QLabel(footer);
        line->setTextFormat(Qt::PlainText);
        line->setFixedSize(140, 1);
        line->setStyleSheet(QStringLiteral("QLabel{background:#CCCCCC;}"));
        return line;
    };
    auto *label = new QLabel(QStringLiteral("没有更多课程了"), footer);
    label->setTextFormat(Qt::PlainText);
    // Seven characters of 12 pixels need the width of 84.
    label->setFixedSize(84, 18);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:#CCCCCC;}"));
    layout->addStretch();
    layout->addWidget(makeLine());
    layout->addWidget(label);
    layout->addWidget(makeLine());
    layout->addStretch();
    return footer;
}

// Gives the rows in the order shown. The stretch has no widget and the footer is of another class,
// so the cast drops both.
QList<LessonItemWidget *> LessonWidget::lessonRows() const
{
    QList<LessonItemWidget *> rows;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        if (auto *row = qobject_cast<LessonItemWidget *>(m_listLayout->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

// Fits the list content to the scroll area again. Needed whenever that area may have changed,
// since the content does not follow it by itself.
void LessonWidget::updateContentSize()
{
    if (!m_titleBar || !m_listScroll)
        return;
    const int h = (m_listLayout->count() - 1) * (m_listLayout->spacing() + RowHeight) + 44;
    m_listContent->setFixedSize(m_listScroll->width() - 48, qMax(h, m_listScroll->height()));
}

// Takes the first row with status 6, 2 or 1 and looks no further. The anchor is shown for 6 and 2
// even if no scrolling follows; a row with 1 is scrolled to without it.
void LessonWidget::scrollToCurrentLesson()
{
    int currentIndex = -1;
    LessonItemWidget *current = nullptr;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        auto *row = qobject_cast<LessonItemWidget *>(m_listLayout->itemAt(i)->widget());
        if (!row)
            continue;
        const int status = row->getLiveStatus();
        if (status == 6 || status == 2 || status == 1) {
            if (status != 1)
                row->setAnchorVisible(true);
            current = row;
            currentIndex = i;
            break;
        }
    }
    // Without a visible scroll bar either the list fits or the page is not on screen yet; in the
    // second case showEvent comes back here.
    if (!m_listScroll || !m_listContent || !current || !m_listScroll->verticalScrollBar()->isVisible())
        return;
    // The lower edge of the row, measured from the top of the list. For index 2, a gap of 16 and
    // rows of, say, 100 pixels it is 2 * 16 + 3 * 100 = 332.
    const int y = currentIndex * m_listLayout->spacing() + current->height() * (currentIndex + 1);
    if (QRect(0, 0, m_listScroll->width(), m_listScroll->height()).contains(QPoint(0, y)))
        return;
    QScrollBar *bar = m_listScroll->verticalScrollBar();
    // Moves the bar in proportion to the row's place: a maximum of 600, y of 500 and a content
    // height of 1000 give 300. Using double keeps the product from overflowing and the fraction
    // until the end.
    bar->setValue(static_cast<int>(double(bar->maximum()) * y / m_listContent->height()));
}

void LessonWidget::setLearningFolder(const QString &folder)
{
    m_filesWidget->setLearningFolder(folder);
}

void LessonWidget::setLearningFiles(const QJsonObject &files)
{
    m_filesWidget->setLearningFiles(files);
}

// rowName is the lesson's courseId followed by its diyLessonId, as set in setCourseData. A name
// without a row, such as a lesson of another course, changes nothing.
void LessonWidget::updateLessonLiveStatus(const QString &rowName, int status)
{
    if (auto *row = m_listContent->findChild<LessonItemWidget *>(rowName))
        row->setLiveStatus(status);
}

void LessonWidget::setPage(int index)
{
    // Other indexes are ignored and leave the current page in place.
    if (index == 0 || index == 1)
        m_pageStack->setCurrentIndex(index);
}

void LessonWidget::setTitleWindow(QWidget *mainWindow)
{
    m_titleBar->setMainWindow(mainWindow);
}

// This and the three handlers after it hand the notice to the files widget, which picks the row by
// the id in info. Teacher photos arrive through slotDownloadFinished instead.
void LessonWidget::onDownloadFinished(bool succeed, const QJsonObject &info)
{
    if (m_filesWidget)
        m_filesWidget->onDownloadFinished(succeed, info);
}

void LessonWidget::onDownloadPaused(const QJsonObject &info)
{
    if (m_filesWidget)
        m_filesWidget->onDownloadPaused(info);
}

void LessonWidget::onDownloadProgress(const QJsonObject &info, int progress, const QString &downloadFileType)
{
    if (m_filesWidget)
        m_filesWidget->onDownloadProgress(info, progress, downloadFileType);
}

void LessonWidget::onDownloadWait(const QJsonObject &info)
{
    if (m_filesWidget)
        m_filesWidget->onDownloadWait(info);
}

void LessonWidget::slotReturn()
{
    if (!m_tabs || !m_filesWidget)
        return;
    // With a lesson's materials open, going back first returns to the course's materials, and the
    // page itself stays open.
    if (m_tabs->currentIndex() == 1 && m_filesWidget->getCurrentIndex() == LearningFilesWidget::LessonPage) {
        m_filesWidget->setCurrentIndex(LearningFilesWidget::CoursePage);
        return;
    }
    if (m_catalogueTab && m_materialsTab && m_catalogueTab->findChild<QLabel *>(QStringLiteral("line"))
        && m_materialsTab->findChild<QLabel *>(QStringLiteral("line"))) {
        // Resets to the catalogue before leaving, so the page opens there the next time.
        m_tabs->setCurrentIndex(0);
        setUnderlines(true);
    }
    emit returnSignal();
}

// Puts a downloaded teacher photo in place of the default picture. An info without a dest, or with
// a file that is not there, leaves the icon as it is.
void LessonWidget::slotDownloadFinished(const QJsonObject &info)
{
    const QString dest = info.value(QStringLiteral("dest")).toString();
    if (dest.isEmpty() || !QFileInfo::exists(dest))
        return;
    // value() gives null for a photo that belongs to no icon of this course, and adds no entry to
    // the map as the index operator would.
    AHighDefinitionIcon *icon = m_teacherIcons.value(QFileInfo(dest).baseName());
    if (icon)
        icon->setIconInfo(dest, icon->size(), icon->width() / 2);
}

// Reports the click, then does one of three things: shows the popup if its content is complete,
// asks for the content, or tells the user to wait while the last request is still recent.
void LessonWidget::slotAddTeacherWeChat()
{
    const QJsonObject dot{{QStringLiteral("courseId"), qApp->property(kwo::appkey::CourseId).toString()},
                          {QStringLiteral("qvzStudentId"), qApp->property(kwo::appkey::QvzStudentId).toString()}};
    emit addDotSignal(QStringLiteral("KWOZXJSDZXZB_147"),
                      QString::fromUtf8(QJsonDocument(dot).toJson(QJsonDocument::Compact)));
    if (!m_weChatButton->isVisible())
        return;
    if (!m_weChatPopup->isImageNull() && !m_weChatPopup->accountText().isEmpty()) {
        showWeChatPopup();
    } else if (m_weChatEnabled) {
        // The timer and the flag together hold back further requests until WeChatIntervalMs has
        // passed. The answer comes back through setTeacherWeChat.
        m_weChatTimer.start();
        emit signalAddTeacherWeChat(m_courseId);
        m_weChatEnabled = false;
    } else {
        // The 5 seconds are fixed text, so a change of WeChatIntervalMs has to be repeated here.
        emit signalShowToast(QStringLiteral("5秒内不要频繁点击，请稍后再试"));
    }
}

// Stopping the timer here makes it run once per request.
void LessonWidget::slotAddTeacherWeChatEnabled()
{
    m_weChatEnabled = true;
    m_weChatTimer.stop();
}

void LessonWidget::setTeacherWeChat(const QJsonObject &data)
{
    QString account = data.value(QStringLiteral("phoneNum")).toString();
    // The prefix is added to a real account alone, so that the emptiness test below still
    // recognises a missing one.
    if (!account.isEmpty())
        account = QStringLiteral("微信号：") + account;
    const QByteArray qr = data.value(QStringLiteral("qrcode")).toVariant().toByteArray();
    // Both the account and the code are required. With one missing the popup keeps its content and
    // a toast reports the failure.
    if (m_weChatPopup && !account.isEmpty() && !qr.isEmpty()) {
        m_weChatPopup->setImageBase64(qr);
        m_weChatPopup->setHintText(QStringLiteral("手机扫码添加老师微信"));
        m_weChatPopup->setAccountText(account);
        showWeChatPopup();
    } else {
        emit signalShowToast(QStringLiteral("获取失败"));
    }
}

void LessonWidget::showWeChatPopup()
{
    // Shown before it is measured, so that its width is the laid-out one when it is centred below
    // the button.
    m_weChatPopup->show();
    // With the button at 300 and 128 wide, a popup 200 wide starts at 300 - 36 = 264. The result
    // is relative to the teacher row, the button's parent, hence the mapping from that widget.
    const int x = m_weChatButton->x() - (m_weChatPopup->width() - m_weChatButton->width()) / 2;
    const int y = m_weChatButton->y() + m_weChatButton->height();
    m_weChatPopup->move(m_teacherRow->mapToGlobal(QPoint(x, y)));
}

void LessonWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateContentSize();
}

void LessonWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The sizes have to be right before the scroll position is worked out from them.
    updateContentSize();
    scrollToCurrentLesson();
}

// A QWidget subclass does not draw its style sheet background by itself; without this the page's
// colour and rounded corners would not appear.
void LessonWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
