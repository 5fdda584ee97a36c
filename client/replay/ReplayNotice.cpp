/*
 * Lays a sign, a title and a hint out on a self-painted card over the parent widget. The
 * constructor leaves the card hidden and watches the parent through an event filter. Showing it
 * and each resize of the parent both run centre(), which refits and moves the card.
 */
#include "replay/ReplayNotice.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ReplayNotice::ReplayNotice(QWidget *parent, const QString &title, const QString &hint)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_sign = new QLabel(this);
    m_sign->setAlignment(Qt::AlignCenter);
    m_sign->hide();
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("QLabel{color:#FFFFFF;font-size:20px;font-weight:bold;}"));
    m_hint = new QLabel(hint, this);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setStyleSheet(QStringLiteral("QLabel{color:rgba(255,255,255,0.85);font-size:14px;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 20, 32, 20);
    layout->setSpacing(10);
    layout->addWidget(m_sign);
    layout->addWidget(m_title);
    layout->addWidget(m_hint);
    // Hidden explicitly, or the card would appear along with its parent.
    hide();
    if (parent)
        parent->installEventFilter(this);
}

void ReplayNotice::setShown(bool shown)
{
    if (!shown) {
        hide();
        return;
    }
    // Placed before it is shown, so that it does not flash at an old position.
    centre();
    show();
    raise();
}

void ReplayNotice::setSign(const QPixmap &sign)
{
    m_sign->setPixmap(sign);
    m_sign->setVisible(!sign.isNull());
}

bool ReplayNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centre();
    return QWidget::eventFilter(watched, event);
}

void ReplayNotice::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawRoundedRect(rect(), 12, 12);
}

void ReplayNotice::centre()
{
    adjustSize();
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // move() takes parent coordinates, so m_area must give them too. In an 800x600 area a 300x100
    // card goes to (399-150, 299-50) = (249, 249).
    const QRect area = m_area ? m_area() : parent->rect();
    move(area.center() - QPoint(width() / 2, height() / 2));
}
