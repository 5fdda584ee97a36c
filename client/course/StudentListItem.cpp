/*
 * Builds one clickable row: a picture on the left and two lines of text beside it. The constructor
 * fixes all sizes and shows a default picture, and the setters then replace the texts and the
 * picture, each ignoring an empty text or a path with no file. The look under the mouse is a swap
 * of the widget's whole style sheet, which paintEvent then draws. The row does not know which
 * student it stands for; a release just emits studentData, and the listener has to connect that
 * signal to its own data.
 */
#include "course/StudentListItem.h"

#include <common/DisplayText.h>

#include <trellis/AHighDefinitionIcon.h>

#include <QDebug>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// Returns an empty string when the font file cannot be loaded, and the caller then keeps the
// label's own family. The path starts with "./", so the file is looked for in the working
// directory of the process. A font must be registered with QFontDatabase before its family can be
// used by name.
QString itemFontFamily()
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("./kwostudentCustom.TTF"));
    if (id < 0)
        return QString();
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

} // namespace

StudentListItem::StudentListItem(QWidget *parent)
    : QWidget(parent)
{
    // The selector in the style sheets is StudentListItem#item, so this name has to stay "item" or
    // none of the backgrounds and borders apply.
    setObjectName(QStringLiteral("item"));
    setStyleSheet(plainStyle());
    // The height is the 56 pixel photo plus the 8 pixel margins above and below. In the width, 12
    // + 56 + 10 + 200 = 278 pixels are used, and the stretch at the end of the row takes the other
    // 24.
    setFixedSize(302, 72);
    setCursor(Qt::PointingHandCursor);

    m_photo = new AHighDefinitionIcon(this);
    m_photo->setFixedSize(56, 56);
    m_photo->setStyleSheet(QStringLiteral("AHighDefinitionIcon{background:transparent;}"));
    m_photo->setIconInfo(QStringLiteral(":/images/defaultPhoto.png"), m_photo->size(), 8);

    const QString family = itemFontFamily();
    m_studentNameLabel = new QLabel(this);
    m_studentNameLabel->setTextFormat(Qt::PlainText);
    m_studentNameLabel->setFixedSize(200, 22);
    m_studentNameLabel->setStyleSheet(QStringLiteral(
        "QLabel{background:transparent;font-size:16px;color:#333333;} QToolTip{background-color:#F6F6F6;}"));
    // The pixel size is set on the font as well as in the style sheet, because setElidedText
    // measures with label->font() and may run before the style sheet has been applied to the
    // label.
    QFont nameFont = m_studentNameLabel->font();
    nameFont.setPixelSize(16);
    if (!family.isEmpty())
        nameFont.setFamily(family);
    m_studentNameLabel->setFont(nameFont);
    m_studentNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_organizationLabel = new QLabel(this);
    m_organizationLabel->setTextFormat(Qt::PlainText);
    m_organizationLabel->setFixedSize(200, 18);
    m_organizationLabel->setStyleSheet(QStringLiteral(
        "QLabel{background:transparent;font-size:12px;color:#999999;} QToolTip{background-color:#F6F6F6;}"));
    QFont orgFont = m_organizationLabel->font();
    orgFont.setPixelSize(12);
    m_organizationLabel->setFont(orgFont);
    m_organizationLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addStretch();
    texts->addWidget(m_studentNameLabel);
    texts->addWidget(m_organizationLabel);
    texts->addStretch();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 0, 8);
    row->setSpacing(10);
    row->addWidget(m_photo);
    row->addLayout(texts);
    row->addStretch();
}

QString StudentListItem::plainStyle()
{
    return QStringLiteral("StudentListItem#item{background:#F6F6F6;border-radius:4px;border:none;}");
}

// Needs the label's final font and width, which is why the constructor gives both labels a fixed
// width of 200. A text of 230 pixels is cut to fit and ends in an ellipsis, while one of exactly
// 200 stays whole. The tool tip is made from the full text in both cases.
void StudentListItem::setElidedText(QLabel *label, const QString &text)
{
    const QFontMetrics metrics(label->font());
    label->setText(metrics.horizontalAdvance(text) > label->width()
                       ? metrics.elidedText(text, Qt::ElideRight, label->width())
                       : text);
    label->setToolTip(kwo::DisplayText::toolTip(text));
}

void StudentListItem::setStudentName(const QString &name)
{
    if (name.isEmpty()) {
        qDebug() << "[ Function:"
                 << "StudentListItem::setStudentName"
                 << "Line:" << 51 << "] ="
                 << "name is empty!";
        return;
    }
    if (!m_studentNameLabel) {
        qDebug() << "[ Function:"
                 << "StudentListItem::setStudentName"
                 << "Line:" << 51 << "] ="
                 << "studentNameLabel is nullptr!";
        return;
    }
    setElidedText(m_studentNameLabel, name);
}

void StudentListItem::setStudentProfile(const QString &profile)
{
    if (profile.isEmpty()) {
        qDebug() << "[ Function:"
                 << "StudentListItem::setStudentProfile"
                 << "Line:" << 75 << "] ="
                 << "profile is empty!";
        return;
    }
    if (!m_organizationLabel) {
        qDebug() << "[ Function:"
                 << "StudentListItem::setStudentProfile"
                 << "Line:" << 75 << "] ="
                 << "organizationLabel is nullptr!";
        return;
    }
    setElidedText(m_organizationLabel, profile);
}

// The existence check keeps the picture already shown, at first the default one, when the file is
// missing. The path is not stored here; setPhotoPath does that.
void StudentListItem::setPhoto(const QString &path)
{
    if (QFileInfo::exists(path))
        m_photo->setIconInfo(path, m_photo->size(), 8);
}

void StudentListItem::enterEvent(QEvent *event)
{
    setStyleSheet(
        QStringLiteral("StudentListItem#item{background:#F6F6F6;border-radius:4px;border:1px solid #1ED278;}"));
    QWidget::enterEvent(event);
}

void StudentListItem::leaveEvent(QEvent *event)
{
    setStyleSheet(plainStyle());
    QWidget::leaveEvent(event);
}

// The base class is not called: QWidget would ignore the event and let it travel on to the parent
// widgets, where a press starts dragging the card.
void StudentListItem::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    setStyleSheet(
        QStringLiteral("StudentListItem#item{background:#ECECEC;border-radius:4px;border:1px solid #1ED278;}"));
}

// The plain style is set before the signal goes out, so the row already looks at rest while the
// listeners run, which may close the card.
void StudentListItem::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    setStyleSheet(plainStyle());
    emit studentData();
}

void StudentListItem::mouseMoveEvent(QMouseEvent *event)
{
    // Swallowed: a drag that starts on a row does not move the card.
    Q_UNUSED(event)
}

// A QWidget subclass with its own Q_OBJECT does not draw the background and border of its style
// sheet by itself; without this the styles set above would not show.
void StudentListItem::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
