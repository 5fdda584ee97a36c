/*
 * Keeps a flowing grid of course cards in step with the course list and paints an end line under
 * it. A card's object name is its course id, by which findCard and the per-course updates reach
 * it. The fill handles events after each card, so a newer list or the widget's deletion can come
 * in the middle; m_filling, m_hasPending and fillCourseList's result deal with that. The fill does
 * not filter, so setFilter has to follow it. The layout's height and the viewport's height meet in
 * updateHeight, which sets the widget's height and the end line's place.
 */
#include "home/AllCourseCardWidget.h"
#include "common/WholeNumber.h"

#include "home/CourseCardItem.h"

#include <trellis/AFlowLayout.h>
#include <limits>
#include <QCoreApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPointer>

namespace {
// With cards taller than the viewport, 56 pixels are added under them and the end line starts 36
// above the bottom, so 20 stay free between the cards and the line.
const int kFooterSpace = 56;
const int kFooterOffset = 36;
// The least room above and below the end line when it is fitted under the cards.
const int kFooterGap = 4;

// Measuring and painting both take the font from here; with different fonts the text would not fit
// the rectangle computed for it.
QFont footerFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPixelSize(12);
    return font;
}
} // namespace

AllCourseCardWidget::AllCourseCardWidget(QWidget *parent)
    : QWidget(parent)
    , m_footerText(QStringLiteral("没有更多课程了"))
    , m_statusFilter(QStringLiteral("全部课程"))
    , m_subjectFilter(QStringLiteral("全部科目"))
{
    m_flowLayout = new AFlowLayout(-1, 16, 16);
    m_flowLayout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_flowLayout);
    connect(m_flowLayout, &AFlowLayout::sglHeightChange, this, &AllCourseCardWidget::resizeWidget);
}

// Searches the widget's descendants by object name, so a card is found only after the fill has
// named it.
CourseCardItem *AllCourseCardWidget::findCard(const QString &courseId) const
{
    return findChild<CourseCardItem *>(courseId, Qt::FindChildrenRecursively);
}

void AllCourseCardWidget::wire(CourseCardItem *card)
{
    connect(card, &CourseCardItem::sglCourseID, this, &AllCourseCardWidget::sglCourseID);
    connect(card, &CourseCardItem::sglAddDot, this, &AllCourseCardWidget::sglAddDot);
    connect(card, &CourseCardItem::requestForLiving, this, &AllCourseCardWidget::requestForLivingSignal);
    connect(this, &AllCourseCardWidget::signalDownloadFinished, card, &CourseCardItem::slotDownloadFinished);
}

// Mirrors wire connection by connection: a signal added there has to be added here too.
void AllCourseCardWidget::unwire(CourseCardItem *card)
{
    disconnect(card, &CourseCardItem::sglCourseID, this, &AllCourseCardWidget::sglCourseID);
    disconnect(card, &CourseCardItem::sglAddDot, this, &AllCourseCardWidget::sglAddDot);
    disconnect(card, &CourseCardItem::requestForLiving, this, &AllCourseCardWidget::requestForLivingSignal);
    disconnect(this, &AllCourseCardWidget::signalDownloadFinished, card, &CourseCardItem::slotDownloadFinished);
}

// The new card has no id and no data yet; fillCourseList sets both.
CourseCardItem *AllCourseCardWidget::addCard()
{
    auto *card = new CourseCardItem;
    wire(card);
    card->setFixedSize(432, 286);
    m_flowLayout->addWidget(card);
    m_cards.append(card);
    return card;
}

void AllCourseCardWidget::setCourseList(const QJsonObject &data)
{
    if (m_filling) {
        // A list that arrives while the fill loop lets events through would
        // delete cards the loop still walks: keep the newest one and apply it
        // when the loop is done.
        m_pendingList = data;
        m_hasPending = true;
        return;
    }
    m_filling = true;
    // On false this object no longer exists, so not even m_filling may be reset.
    if (!fillCourseList(data))
        return; // the grid was deleted while the loop let events through
    // A loop, because yet another list can arrive during this fill. The flag is cleared before the
    // fill so that such a list can set it again.
    while (m_hasPending) {
        m_hasPending = false;
        // The fill works on a copy, since a list arriving meanwhile overwrites m_pendingList.
        const QJsonObject next = m_pendingList;
        m_pendingList = QJsonObject();
        if (!fillCourseList(next))
            return;
    }
    m_filling = false;
}

// An empty grid gets its cards one by one, skipping an id that already has a card. A grid with
// cards is matched to the list by position: surplus cards go, lacking ones are added, and card i
// takes over entry i with its id and data.
bool AllCourseCardWidget::fillCourseList(const QJsonObject &data)
{
    // Turns null when the widget is destroyed, which makes it the one thing that can be checked
    // after processEvents before a member is touched.
    const QPointer<AllCourseCardWidget> self(this);
    const QJsonArray list = data.value(QStringLiteral("userCourseList")).toArray();
    if (m_cards.isEmpty()) {
        for (const QJsonValue &value : list) {
            const QJsonObject course = value.toObject();
            const QString id = course.value(QStringLiteral("courseId")).toVariant().toString();
            if (findCard(id))
                continue;
            CourseCardItem *card = addCard();
            card->setObjectName(id);
            card->setCourseData(course);
            QCoreApplication::processEvents();
            if (!self)
                return false;
        }
        return true;
    }

    // With 5 cards and 3 entries the last two go. An empty list removes all of them, so the next
    // list takes the branch above.
    while (m_cards.size() > list.size()) {
        CourseCardItem *card = m_cards.takeLast();
        unwire(card);
        m_flowLayout->removeWidget(card);
        delete card;
    }
    while (m_cards.size() < list.size())
        addCard();
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject course = list.at(i).toObject();
        m_cards.at(i)->setObjectName(course.value(QStringLiteral("courseId")).toVariant().toString());
        m_cards.at(i)->setCourseData(course);
        QCoreApplication::processEvents();
        if (!self)
            return false;
    }
    return true;
}

// A card has to pass both filters; the two "全部" texts switch their filter off.
bool AllCourseCardWidget::passesFilter(CourseCardItem *card)
{
    const bool allStatus = m_statusFilter == QStringLiteral("全部课程");
    const bool allSubject = m_subjectFilter == QStringLiteral("全部科目");
    bool subjectOk = true;
    if (!allSubject) {
        subjectOk = false;
        // A card can have several subjects, and one with the chosen name is enough.
        for (const QJsonValue &subject : card->courseSubjects()) {
            const QJsonValue name = subject.toObject().value(QStringLiteral("name"));
            if (subject.isObject() && name.isString() && name.toString() == m_subjectFilter) {
                subjectOk = true;
                break;
            }
        }
    }
    bool statusOk = true;
    if (!allStatus) {
        // A status name missing from the map is entered as 0 and so matches cards whose status is
        // 0.
        if (!m_statusValues.contains(m_statusFilter))
            m_statusValues.insert(m_statusFilter, 0);
        statusOk = card->courseStatus() == m_statusValues.value(m_statusFilter);
    }
    return subjectOk && statusOk;
}

// Cards that fail are hidden but stay in m_cards, so a later filter can show them again.
void AllCourseCardWidget::setFilter(const QString &status, const QString &subject)
{
    m_statusFilter = status;
    m_subjectFilter = subject;
    for (CourseCardItem *card : qAsConst(m_cards))
        card->setVisible(passesFilter(card));
}

// An empty map is ignored and the names known so far stay in use.
void AllCourseCardWidget::setStatusMap(const QMap<QString, int> &map)
{
    if (!map.isEmpty())
        m_statusValues = map;
}

void AllCourseCardWidget::forcedUpdatingCourseCardLessonInfo(const QString &courseId, const QJsonObject &lesson)
{
    CourseCardItem *card = findCard(courseId);
    // The id is checked as well because findChild takes a null name as "any name" and would return
    // some other course's card.
    if (card && lesson.contains(QStringLiteral("userCourseStatus")) && !courseId.isEmpty()) {
        qDebug() << "Update course info";
        // Where WholeNumber::of gives no value for the range 0 to the largest int, the status
        // becomes 0.
        card->setCourseStatus(int(
            kwo::WholeNumber::of(lesson.value(QStringLiteral("userCourseStatus")), 0, std::numeric_limits<int>::max())
                .value_or(0)));
        card->setNextLesson(lesson);
        return;
    }
    qDebug() << "course card" << card;
    qDebug() << "lesson" << QJsonDocument(lesson).toJson(QJsonDocument::Compact);
}

// Returns true only if the card was updated: the course has a card, live is 2 or 6, and the lesson
// is the card's next one.
bool AllCourseCardWidget::updateLessonLiveStatus(const QString &courseId, const QString &diyLessonId, int live)
{
    CourseCardItem *card = findCard(courseId);
    if (card && (live == 2 || live == 6) && card->isNextLesson(diyLessonId)) {
        card->updateLessonLiveStatus(live);
        return true;
    }
    return false;
}

bool AllCourseCardWidget::isCourseActive(const QString &courseId) const
{
    const CourseCardItem *card = findCard(courseId);
    if (!card)
        return false;
    const int status = card->courseStatus();
    return status == 1 || status == 2 || status == 3;
}

void AllCourseCardWidget::resizeWidget(int height)
{
    m_contentHeight = height;
    updateHeight();
}

void AllCourseCardWidget::setViewportHeight(int height)
{
    m_viewportHeight = height;
    updateHeight();
}

// Runs again whenever the cards' height or the viewport's changes. Take a viewport of 600, cards
// of 570 and text 16 high: the height would be 626 and the line's top 590, so the text would end
// at 606, cut by the edge.
void AllCourseCardWidget::updateHeight()
{
    const int textHeight = QFontMetrics(footerFont(this)).height();
    int height = qMax(m_viewportHeight, m_contentHeight + kFooterSpace);
    m_footerTop = height - kFooterOffset;
    // The end line is never cut by the lower edge of the unscrolled list:
    // it lies wholly in the room left under the cards, or wholly below.
    if (m_footerTop < m_viewportHeight && m_footerTop + textHeight > m_viewportHeight) {
        const int room = m_viewportHeight - m_contentHeight;
        // Cards of 570 leave a room of 30, and 16 + 2 * 4 = 24 fit: the height becomes 600 and the
        // line's top 570 + 7 = 577.
        if (room >= textHeight + 2 * kFooterGap) {
            height = m_viewportHeight;
            m_footerTop = m_contentHeight + (room - textHeight) / 2;
        } else {
            // Cards of 577 leave only 23, so the line starts at the edge, 600, and the height of
            // 636 keeps the usual 36 pixels from the line's top to the bottom.
            height = m_viewportHeight + kFooterOffset;
            m_footerTop = m_viewportHeight;
        }
    }
    setFixedHeight(height);
    update();
}

QRect AllCourseCardWidget::footerTextRect() const
{
    const QFontMetrics metrics(footerFont(this));
    const int w = metrics.horizontalAdvance(m_footerText);
    const int t = metrics.height();
    return QRect((width() - w) / 2, m_footerTop < 0 ? height() - kFooterOffset : m_footerTop, w, t);
}

void AllCourseCardWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setFont(footerFont(this));
    painter.setPen(QColor(QStringLiteral("#CCCCCC")));
    const QRect rect = footerTextRect();
    painter.drawText(rect, Qt::AlignCenter, m_footerText);
    // Both rules run at the text's mid-height, each 140 pixels long and 19 away from the text.
    const int y = rect.y() + rect.height() / 2;
    const int x = rect.x(), w = rect.width();
    painter.drawLine(x - 159, y, x - 19, y);
    painter.drawLine(x + w + 19, y, x + w + 159, y);
}
