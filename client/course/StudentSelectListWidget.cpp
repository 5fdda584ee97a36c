/*
 * Shows the students of an account as rows in a floating card and reports which one was picked.
 * setStudents builds the rows and ties each to its JSON object, and updateStudentPhoto later finds
 * rows by photo key to put in pictures as they arrive. A pick emits the photo path, then the
 * student, and then closes the card. Every close runs through closeEvent, where m_picked tells a
 * pick from leaving without one. The card has no title bar, so its own mouse handlers move it.
 */
#include "course/StudentSelectListWidget.h"

#include "course/CourseResources.h"
#include "course/StudentListItem.h"

#include "widgets/AListWidget.h"
#include <common/FileNameSanitizer.h>

#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// Goes through QVariant so that numbers become text too: an id of 42 gives "42", where
// QJsonValue::toString would give an empty string. A missing key gives an empty string.
QString jsonText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toString();
}

} // namespace

StudentSelectListWidget::StudentSelectListWidget(QWidget *parent)
    : QWidget(parent)
{
    kwocourse::ensureCoursePictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Makes the 10 pixel margin around the card see-through, so that the shadow lies over whatever
    // is behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);
    setObjectName(QStringLiteral("studentSelectList"));

    m_card = new QWidget(this);
    m_card->setFixedSize(350, 520);
    // Has no selector, so the rule reaches the child widgets as well; a child that needs another
    // background, like the close button, sets its own.
    m_card->setStyleSheet(QStringLiteral("background:#FFFFFF;border-radius:8px;"));
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 33));
    shadow->setBlurRadius(20);
    m_card->setGraphicsEffect(shadow);

    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 12, 16, 0);
    topRow->setSpacing(0);
    topRow->addStretch();
    m_closeButton = new QPushButton(m_card);
    m_closeButton->setFixedSize(16, 16);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:transparent;border-image:url(imageDir:/common/studentSelectedListClosed.png);}"
        "QPushButton::hover{background-color:transparent;"
        "border-image:url(imageDir:/common/studentSelectedListClosedHover.png);}"
        "QPushButton::pressed{background-color:transparent;"
        "border-image:url(imageDir:/common/studentSelectedListClosedPressed.png);}"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    topRow->addWidget(m_closeButton);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(12);
    m_titleLabel = new QLabel(QStringLiteral("请选择学员"), m_card);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFixedHeight(24);
    m_titleLabel->setStyleSheet(QStringLiteral("QLabel{font-size:18px;color:#333333;}"));
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_subtitleLabel = new QLabel(QStringLiteral("您同一账号下存在多个学员信息，请选择:"), m_card);
    m_subtitleLabel->setTextFormat(Qt::PlainText);
    m_subtitleLabel->setFixedHeight(24);
    m_subtitleLabel->setStyleSheet(QStringLiteral("font-size:14px;color:#999999;"));
    m_subtitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_subtitleLabel);

    m_list = new AListWidget(m_card);
    m_list->setObjectName(QStringLiteral("studentList"));
    m_list->setSpacing(16);
    // The %1 is the corner radius and %2 the width of the bar. Of its 8 pixels, 2 are right
    // padding, which leaves 6 for the handle, and a radius of 3 rounds its ends fully. The percent
    // signs in the rgba values have no digit after them, so arg leaves them alone.
    m_list->setScrollBarStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical{width:%2px;padding-right:2px;background-color:transparent;margin: 0px 0px 0px 0px;"
            "border-radius: %1px;border: none;}"
            "QScrollBar::handle:vertical {background: rgba(0, 0, 0, 20%);border-radius: %1px;border: none;}"
            "QScrollBar::handle:vertical:hover {background: rgba(0, 0, 0, 30%);margin: 0px 0px 0px 0px;"
            "border-radius: %1px;border: none;}"
            "QScrollBar::handle:vertical:pressed {background: rgba(0, 0, 0, 40%);margin: 0px 0px 0px 0px;"
            "border-radius: %1px;border: none;}"
            "QScrollBar::add-line:vertical {background: transparent;height: 0px;subcontrol-position: bottom;"
            "subcontrol-origin: margin;}"
            "QScrollBar::sub-line:vertical {background: transparent;height: 0px;subcontrol-position: top;"
            "subcontrol-origin: margin;}"
            "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {border: 1px solid grey;width: %1px;"
            "height: %1px;background-color:transparent;}"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background-color:transparent;}")
            .arg(3)
            .arg(8));

    auto *cardLayout = new QVBoxLayout(m_card);
    // With 24 pixels on the left, a row of 302 ends at 326 of the card's 350, which leaves 24 on
    // the right too.
    cardLayout->setContentsMargins(24, 0, 0, 0);
    cardLayout->setSpacing(24);
    cardLayout->addLayout(topRow);
    cardLayout->addLayout(texts);
    cardLayout->addWidget(m_list);

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(10, 10, 10, 10);
    windowLayout->setSpacing(0);
    windowLayout->addWidget(m_card);
}

// Joins id and studentName without a separator, so 42 and "Li" give "42Li" before cleaning. The
// key uses studentName although the row displays truthName. Photo files must be named with this
// same key, or updateStudentPhoto finds no row for them.
QString StudentSelectListWidget::photoKeyOf(const QJsonObject &student)
{
    return kwo::FileNameSanitizer::component(jsonText(student, "id") + jsonText(student, "studentName"),
                                             kwo::FileNameSanitizer::ReplaceDots);
}

void StudentSelectListWidget::setStudents(const QJsonArray &students)
{
    // Each fill shows one account's students: the rows of an earlier account
    // (before "切换账号") go.
    m_list->clear();
    for (const QJsonValue &value : students) {
        const QJsonObject student = value.toObject();
        auto *item = new StudentListItem(m_list);
        // The student is captured by value and so outlives the loop. The photo path is read at the
        // time of the click and is empty when no photo has arrived.
        connect(item, &StudentListItem::studentData, this, [this, student, item] {
            emit profilePhoto(item->photoPath());
            emit selectedStuData(student);
            // close() runs closeEvent before it returns, so the flag must be set before the call.
            // It is reset afterwards so that a later close of the same card without a pick is
            // reported again.
            m_picked = true;
            close();
            m_picked = false;
        });
        item->setStudentName(jsonText(student, "truthName"));
        item->setStudentProfile(jsonText(student, "institutionName"));
        item->setPhotoKey(photoKeyOf(student));
        m_list->addWidget(item);
    }
}

// Gives nullptr when the list holds no StudentListItem at that index, so callers check the result.
StudentListItem *StudentSelectListWidget::row(int index) const
{
    return qobject_cast<StudentListItem *>(m_list->getWidget(index));
}

// Ignores an info object whose "dest" is empty or names no existing file. The loop does not stop
// at the first match, so rows with equal keys all get the picture.
void StudentSelectListWidget::updateStudentPhoto(const QJsonObject &info)
{
    const QString path = info.value(QStringLiteral("dest")).toString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // baseName ends at the first dot, so "photos/42Li.png" gives "42Li". A key that contained a
    // dot could not match, which is why photoKeyOf asks for dots to be replaced.
    const QString baseName = QFileInfo(path).baseName();
    for (int i = 0; i < m_list->count(); ++i) {
        StudentListItem *item = row(i);
        if (item && item->photoKey() == baseName) {
            item->setPhotoPath(path);
            item->setPhoto(path);
        }
    }
}

// Keeps the point inside the window where the left button went down; the drag holds that point
// under the pointer.
void StudentSelectListWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPoint = event->pos();
    }
    QWidget::mousePressEvent(event);
}

void StudentSelectListWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The window's new corner is the pointer's screen position less the pressed point: pressed at
    // (30, 20) with the pointer now at (530, 320), the window goes to (500, 300). This works
    // without a correction because the window has no frame.
    if (m_pressed)
        move(event->globalPos() - m_pressPoint);
    QWidget::mouseMoveEvent(event);
}

void StudentSelectListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void StudentSelectListWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// The base class goes first because it settles whether the close is accepted; a refused close
// leaves the card open and reports nothing.
void StudentSelectListWidget::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && !m_picked)
        emit leftWithoutPick();
}
