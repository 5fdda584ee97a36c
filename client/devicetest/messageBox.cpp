/*
 * Asks the user a yes or no question and returns the answer from showModal(). The constructor
 * builds the box from the JSON values, with defaults for the icon and the button texts but none
 * for the title. Each button stores its answer in m_result and closes the box, which ends the
 * event loop inside exec(). Dragging with the left button moves the frameless window.
 */
#include "devicetest/messageBox.h"

#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
// A missing key, a value that is not a string and an empty string all end in the fallback, since
// toString() gives an empty string for the first two.
QString textOr(const QJsonObject &params, const char *key, const QString &fallback)
{
    const QString value = params.value(QLatin1String(key)).toString();
    return value.isEmpty() ? fallback : value;
}
} // namespace

messageBox::messageBox(const QJsonObject &params, QWidget *parent)
    : QDialog(parent)
    , m_text(params.value(QStringLiteral("title")).toString())
    , m_params(params)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(400, 170);

    m_back = new QWidget(this);
    // The panel is inset by 10 on each side of the 400 x 170 window, leaving a transparent margin
    // for the shadow to be drawn in.
    m_back->setGeometry(10, 10, 380, 150);
    m_back->setStyleSheet(QStringLiteral("background-color:#FFFFFF;border-radius:4px;"));
    auto *shadow = new QGraphicsDropShadowEffect(m_back);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 50));
    shadow->setBlurRadius(20);
    m_back->setGraphicsEffect(shadow);

    m_iconLabel = new QLabel(m_back);
    m_iconLabel->setGeometry(24, 28, 40, 40);
    m_iconLabel->setPixmap(QPixmap(textOr(params, "icon", QStringLiteral(":/images/messageIcon.png"))));

    m_textLabel = new QLabel(m_back);
    // The title is shown literally, never as rich text.
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setGeometry(76, 38, 300, 20);
    m_textLabel->setText(m_text);
    m_textLabel->setStyleSheet(QStringLiteral("font-size:14px;font-weight:400;color:rgba(34,34,34,1);"));

    m_leftBtn = new QPushButton(textOr(params, "leftBtn", QStringLiteral("取消")), m_back);
    m_leftBtn->setGeometry(172, 102, 88, 32);
    m_leftBtn->setStyleSheet(QStringLiteral("background-color:#F5F5F5;color:rgba(102,102,102,1);font-size:13px;"
                                            "font-weight:500;border-radius:16px;"));
    connect(m_leftBtn, &QPushButton::clicked, this, &messageBox::onCancelClicked);

    m_rightBtn = new QPushButton(textOr(params, "rightBtn", QStringLiteral("允许")), m_back);
    m_rightBtn->setGeometry(268, 102, 88, 32);
    m_rightBtn->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#15D494;font-size:13px;font-weight:500;color:rgba(255,255,255,1);"
        "border-radius:16px;}QPushButton::hover{font-size:13px;font-weight:500;color:rgba(255,255,255,1);"
        "background-color:#019B65;border-radius:16px;}"));
    connect(m_rightBtn, &QPushButton::clicked, this, &messageBox::onOkClicked);
}

messageBox::~messageBox()
{
    qDebug() << "messageBox::~messageBox";
}

int messageBox::showModal()
{
    // Reset first, so closing by Escape, which runs neither slot, counts as 0.
    m_result = 0;
    exec();
    // exec()'s own code is of no use here: close() rejects the dialog for both buttons, so only
    // m_result tells them apart.
    return m_result;
}

void messageBox::onOkClicked()
{
    m_result = 1;
    close();
}

void messageBox::onCancelClicked()
{
    m_result = 0;
    close();
}

void messageBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPoint = event->pos();
    }
}

void messageBox::mouseMoveEvent(QMouseEvent *event)
{
    // Positions are relative to the window. Pressed at x 50 and now at 57, the window moves 7 to
    // the right, which brings the pointer back to 50 within it.
    if (m_pressed)
        move(pos() + event->pos() - m_pressPoint);
}

void messageBox::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}
