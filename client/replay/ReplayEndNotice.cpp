#include "replay/ReplayEndNotice.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ReplayEndNotice::ReplayEndNotice(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("replayEndNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title = new QLabel(QStringLiteral("本节回放已播放完毕"), this);
    m_title->setObjectName(QStringLiteral("replayEndTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("QLabel{color:#FFFFFF;font-size:20px;font-weight:bold;}"));
    m_hint = new QLabel(QStringLiteral("点击画面或按空格键，从头再看一遍"), this);
    m_hint->setObjectName(QStringLiteral("replayEndHint"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setStyleSheet(QStringLiteral("QLabel{color:rgba(255,255,255,0.85);font-size:14px;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 20, 32, 20);
    layout->setSpacing(10);
    layout->addWidget(m_title);
    layout->addWidget(m_hint);
    hide();
    if (parent)
        parent->installEventFilter(this);
}

void ReplayEndNotice::setEnded(bool ended)
{
    if (!ended) {
        hide();
        return;
    }
    centre();
    show();
    raise();
}

bool ReplayEndNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centre();
    return QWidget::eventFilter(watched, event);
}

void ReplayEndNotice::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawRoundedRect(rect(), 12, 12);
}

void ReplayEndNotice::centre()
{
    adjustSize();
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    const QRect area = m_area ? m_area() : parent->rect();
    move(area.center() - QPoint(width() / 2, height() / 2));
}
