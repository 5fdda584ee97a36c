/*
 * Gives a course card its frame and its normal, hover and pressed looks, and reports clicks. A
 * subclass or owner puts the content in once with setCenterWidget; from then on the mouse handlers
 * restyle frame and content together through applyLook. Each handler also calls the QWidget one,
 * and a release emits clicked in between.
 */
#include "home/CourseCardBaseWidget.h"

#include "home/HomeResources.h"

#include <trellis/AUIHelper.h>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Hover and Pressed share one picture and differ in the background colour. The selector keeps the
// sheet from spreading to child widgets.
QString lookSheet(const char *selector, CourseCardBaseWidget::Look look)
{
    using Look = CourseCardBaseWidget::Look;
    const char *background = look == Look::Pressed ? "#E6E6E6" : "#FFFFFF";
    const char *image = look == Look::Normal ? "courseBackground.png" : "courseBackgroundHover.png";
    return QStringLiteral("%1{background:%2;border-image:url(imageDir:/allCourse/%3);border-radius:8px;}")
        .arg(QLatin1String(selector), QLatin1String(background), QLatin1String(image));
}
} // namespace

CourseCardBaseWidget::CourseCardBaseWidget(QWidget *parent)
    : QWidget(parent)
{
    kwohome::ensureHomePictures();
    // Created without a parent; setLayout below makes it a child of this widget.
    m_shadowFrame = new QFrame;
    m_shadowFrame->setObjectName(QStringLiteral("shadowFrame"));
    m_frameLayout = new QVBoxLayout(m_shadowFrame);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
    m_shadowFrame->setStyleSheet(shadowFrameStyle(Look::Normal));

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_shadowFrame);
    setLayout(layout);

    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

QString CourseCardBaseWidget::shadowFrameStyle(Look look)
{
    return lookSheet("QFrame#shadowFrame", look);
}

QString CourseCardBaseWidget::centerStyle(Look look)
{
    return lookSheet("QWidget#center", look);
}

// Only the first widget is taken, and the frame's layout makes it the frame's child. Null or a
// second widget is ignored and stays with the caller.
void CourseCardBaseWidget::setCenterWidget(QWidget *widget)
{
    if (!widget || m_center)
        return;
    m_center = widget;
    // centerStyle selects by this name, so renaming the widget later would lose the look.
    m_center->setObjectName(QStringLiteral("center"));
    m_center->setStyleSheet(centerStyle(Look::Normal));
    m_frameLayout->addWidget(m_center);
}

void CourseCardBaseWidget::applyLook(Look look)
{
    // Without content the frame keeps the normal look from the constructor.
    if (!m_center)
        return;
    m_shadowFrame->setStyleSheet(shadowFrameStyle(look));
    m_center->setStyleSheet(centerStyle(look));
}

void CourseCardBaseWidget::mousePressEvent(QMouseEvent *event)
{
    applyLook(Look::Pressed);
    QWidget::mousePressEvent(event);
}

void CourseCardBaseWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Goes back to Normal even with the pointer still on the card; Hover returns with the next
    // enter event.
    applyLook(Look::Normal);
    qDebug() << "[ Function:" << Q_FUNC_INFO << "Line:" << __LINE__ << "] ="
             << "course card clicked";
    emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void CourseCardBaseWidget::enterEvent(QEvent *event)
{
    applyLook(Look::Hover);
    QWidget::enterEvent(event);
}

void CourseCardBaseWidget::leaveEvent(QEvent *event)
{
    applyLook(Look::Normal);
    QWidget::leaveEvent(event);
}

void CourseCardBaseWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    AUIHelper::paintStyleBackground(this);
}
