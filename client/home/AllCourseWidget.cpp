/*
 * Builds the course page and passes data and signals between its owner and the card grid. A choice
 * in a filter box arrives in one of the two click slots, which store it, report it through
 * sglAddDot unless it is the "all" entry, and hand both filters to the grid. A new course list
 * refills the subject box and the cards and then applies the stored filters again. The grid's
 * width is set in resizeEvent from the number of whole cards that fit, while the grid works out
 * its own height from the viewport height it is given there.
 */
#include "home/AllCourseWidget.h"

#include "common/AppPropertyKeys.h"
#include "home/AllCourseCardWidget.h"
#include "home/CourseCombox.h"

#include "widgets/AScrollBarStyle.h"
#include <trellis/AUIHelper.h>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The card grid compares the filters with its own copies of these two texts; if one side changes
// alone, "all" is treated as an ordinary name and hides cards.
const char *const kAllStatus = "全部课程";
const char *const kAllSubjects = "全部科目";

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

CourseCombox *makeCombo(QWidget *parent, const QString &family)
{
    auto *combo = new CourseCombox(parent);
    combo->setFocusPolicy(Qt::NoFocus);
    combo->setCursor(Qt::PointingHandCursor);
    combo->setFixedSize(138, 42);
    QFont font = combo->textFont();
    // Without a loaded family the box keeps the family of its own font, and only the size changes.
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(18);
    combo->setTextFont(font);
    return combo;
}

} // namespace

AllCourseWidget::AllCourseWidget(QWidget *parent)
    : QWidget(parent)
    , m_statusFilter(QString::fromUtf8(kAllStatus))
    , m_subjectFilter(QString::fromUtf8(kAllSubjects))
{
    // These numbers are compared with the cards' courseStatus, and 0 stands for no filter. The
    // name for 0 has to stay equal to kAllStatus, since resetFilters looks it up with key(0).
    m_statusValues = {{QStringLiteral("全部课程"), 0},
                      {QStringLiteral("开课中"), 1},
                      {QStringLiteral("未开课"), 2},
                      {QStringLiteral("已结课"), 3},
                      {QStringLiteral("已退课"), 4}};
    setMouseTracking(true);

    const QString family = AUIHelper::loadFontFamilyFromFiles(QStringLiteral("./kwostudentCustom.TTF"));

    auto *title = new QLabel(QStringLiteral("我的课程"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFixedSize(192, 56);
    title->setStyleSheet(QStringLiteral("QLabel{font-size:48px;font-style:normal;font-weight:normal;color:#333333;}"));

    m_statusCombo = makeCombo(this, family);
    // A QMap runs in the order of its keys, here the names. Sorting pairs with the number first
    // lists the entries from 0 to 4 instead.
    QList<QPair<int, QString>> ordered;
    for (auto it = m_statusValues.cbegin(); it != m_statusValues.cend(); ++it)
        ordered.append({it.value(), it.key()});
    std::sort(ordered.begin(), ordered.end());
    for (const auto &entry : qAsConst(ordered))
        m_statusCombo->addItem(entry.second);
    m_statusCombo->setText(m_statusValues.key(0));
    // Connected once the box is filled: the slot uses m_cardGrid, which is created further down.
    connect(m_statusCombo, &CourseCombox::signalSelectedText, this, &AllCourseWidget::courseStatusButtonClicked);

    m_subjectCombo = makeCombo(this, family);
    m_subjectCombo->addItem(QString::fromUtf8(kAllSubjects));
    m_subjectCombo->setText(QString::fromUtf8(kAllSubjects));
    connect(m_subjectCombo, &CourseCombox::signalSelectedText, this, &AllCourseWidget::courseStyleButtonClicked);

    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(24);
    topRow->addWidget(title);
    topRow->addWidget(m_statusCombo, 0, Qt::AlignBottom);
    topRow->addWidget(m_subjectCombo, 0, Qt::AlignBottom);
    topRow->addStretch();

    m_cardGrid = new AllCourseCardWidget(this);
    // The grid needs the map to turn the chosen status name into the number it compares.
    m_cardGrid->setStatusMap(m_statusValues);
    m_cardGrid->setMouseTracking(true);
    connect(m_cardGrid, &AllCourseCardWidget::sglCourseID, this, &AllCourseWidget::sglCourseID);
    connect(m_cardGrid, &AllCourseCardWidget::requestForLivingSignal, this, &AllCourseWidget::requestForLivingSignal);
    connect(m_cardGrid, &AllCourseCardWidget::sglAddDot, this, &AllCourseWidget::sglAddDot);
    connect(this, &AllCourseWidget::signalDownloadFinished, m_cardGrid, &AllCourseCardWidget::signalDownloadFinished);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setMouseTracking(true);
    // The scroll area takes ownership of the grid. Its widgetResizable stays off, so the grid
    // keeps the width set in resizeEvent and the height it sets itself.
    m_scrollArea->setWidget(m_cardGrid);
    m_scrollArea->setStyleSheet(QStringLiteral("border:none;"));
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->verticalScrollBar()->setStyleSheet(AScrollBarStyle::vertical(3, 8));

    m_pageLayout = new QVBoxLayout(this);
    m_pageLayout->setContentsMargins(48, 20, 0, 0);
    m_pageLayout->setSpacing(40);
    m_pageLayout->addLayout(topRow);
    m_pageLayout->addWidget(m_scrollArea);
    setStyleSheet(QStringLiteral("QWidget{background:#FAFAFA;}"));
}

void AllCourseWidget::setCourseList(const QJsonObject &data)
{
    m_subjectCombo->clearItems();
    for (const QJsonValue &value : data.value(QStringLiteral("subjectDtoList")).toArray())
        m_subjectCombo->addItem(value.toObject().value(QStringLiteral("name")).toString());
    m_cardGrid->setCourseList(data);
    // Has to come after the fill, which adds cards and gives existing ones other courses without
    // looking at the filters.
    m_cardGrid->setFilter(m_statusFilter, m_subjectFilter);
}

void AllCourseWidget::forcedUpdatingCourseCardLessonInfo(const QString &courseId, const QJsonObject &lesson)
{
    m_cardGrid->forcedUpdatingCourseCardLessonInfo(courseId, lesson);
}

bool AllCourseWidget::updateLessonLiveStatus(const QString &courseId, const QString &diyLessonId, int live)
{
    return m_cardGrid->updateLessonLiveStatus(courseId, diyLessonId, live);
}

bool AllCourseWidget::isCourseActive(const QString &courseId) const
{
    return m_cardGrid->isCourseActive(courseId);
}

// Resets the stored filters and the boxes but not the grid: the cards follow with the next
// setFilter, for example at the end of setCourseList. The subject box stays without entries until
// then.
void AllCourseWidget::resetFilters()
{
    m_subjectFilter = QString::fromUtf8(kAllSubjects);
    m_subjectCombo->clearItems();
    m_subjectCombo->setText(m_subjectFilter);
    m_statusFilter = m_statusValues.key(0);
    m_statusCombo->setText(m_statusFilter);
    // Handles waiting events before returning, so other slots of the page can run inside this
    // call.
    QCoreApplication::processEvents();
}

void AllCourseWidget::setScrollValue(int value)
{
    m_scrollArea->verticalScrollBar()->setValue(value);
}

void AllCourseWidget::courseStatusButtonClicked(const QString &status)
{
    if (status != QString::fromUtf8(kAllStatus)) {
        QJsonObject value;
        value.insert(QStringLiteral("ryid"), qApp->property(kwo::appkey::RyId).toString());
        // A name that is not in the map is reported as 0.
        value.insert(QStringLiteral("userCourseStatus"), m_statusValues.value(status, 0));
        emit sglAddDot(QStringLiteral("KWOZXJSDZXZB_53"), compactJson(value));
    }
    m_statusFilter = status;
    m_cardGrid->setFilter(m_statusFilter, m_subjectFilter);
}

void AllCourseWidget::courseStyleButtonClicked(const QString &subject)
{
    if (subject != QString::fromUtf8(kAllSubjects)) {
        QJsonObject value;
        value.insert(QStringLiteral("ryid"), qApp->property(kwo::appkey::RyId).toString());
        value.insert(QStringLiteral("courseSubjects"), subject);
        emit sglAddDot(QStringLiteral("KWOZXJSDZXZB_54"), compactJson(value));
    }
    m_subjectFilter = subject;
    m_cardGrid->setFilter(m_statusFilter, m_subjectFilter);
}

// A card and its gap take 448 pixels, and the last card needs no gap. For 1360, 1344 is 3 * 448
// with rest 0, giving 1328, three cards and two gaps. For 1344 the rest is 432, room for a third
// card without its gap, so again 1328. For 1343 the rest is 431 and two cards remain, 880. Below
// 448 no card fits and the result is -16.
int AllCourseWidget::gridWidthFor(int pageWidth)
{
    const int k = (pageWidth - 16) / 448;
    const int r = (pageWidth - 16) % 448;
    return r >= 432 ? 448 * k + 432 : 448 * k - 16;
}

void AllCourseWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int grid = gridWidthFor(w);
    // Adds the 16-pixel reserve back, so a result of -16 becomes a width of 0. The left margin
    // below leaves the reserve out and centres the cards alone: a page of 1366 gives a grid of
    // 1328 and a margin of 19.
    m_cardGrid->setFixedWidth(grid + 16);
    m_cardGrid->setViewportHeight(m_scrollArea->height());
    m_pageLayout->setContentsMargins((w - grid) / 2, 20, 0, 0);
}

// Replaces the left margin until the next resizeEvent computes it anew. On a page of 1366, w =
// 1300 gives 33, while w = 1360 would give 3 and is raised to 10.
void AllCourseWidget::resizeLayout(int w)
{
    if (!m_pageLayout || w < 0)
        return;
    m_pageLayout->setContentsMargins(qMax(10, qAbs((width() - w) / 2)), 20, 0, 0);
}

// A QWidget subclass does not draw its style sheet background by itself, so it is painted here.
void AllCourseWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    AUIHelper::paintStyleBackground(this);
}
