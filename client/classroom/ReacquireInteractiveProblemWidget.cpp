/*
 * Lets the user ask for a question again and holds back the next request while a countdown runs.
 * The retry button and the countdown label share one place in a stack, and the page in front tells
 * whether a request can be made. A press shows the label, starts the timer, closes the popup and
 * emits the signal; the timer's ticks then lower the number until the button returns.
 */
#include "classroom/ReacquireInteractiveProblemWidget.h"

#include "classroom/ClassroomResources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const char kDefaultSupportPhone[] = "400-000-0000";
const QString kHelpText = QStringLiteral("未解决请联系学习师或拨打客服电话：");
} // namespace

ReacquireInteractiveProblemWidget::ReacquireInteractiveProblemWidget(QWidget *parent)
    : PopupWidget(parent)
{
    kwoclassroom::ensureClassroomPictures();
    // The same size as the background picture that the classroom art generator draws, so its
    // pointer and round corners are not stretched.
    setFixedSize(315, 96);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &ReacquireInteractiveProblemWidget::reacquireProble);
    setupUi();
}

void ReacquireInteractiveProblemWidget::setupUi()
{
    // The leading dot limits the rule to this very class, so the picture is not taken up by
    // derived classes.
    setStyleSheet(QStringLiteral(
        ".ReacquireInteractiveProblemWidget{border-image:url(imageDir:/roomTitle/reacquireBackground.png);}"));

    auto *title = new QLabel(QStringLiteral("重新获取互动/互动题"), this);
    title->setFixedHeight(20);
    title->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:#FFFFFF;font-size:18px;padding:0px;}"));

    m_retry = new QPushButton(QStringLiteral("重新获取"), this);
    m_retry->setFixedSize(72, 20);
    m_retry->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;color:#1FCA6A;font-size:18px;padding:0px;}"
                       "QPushButton::hover{background:transparent;color:#1CB65F;font-size:18px;padding:0px;}"
                       "QPushButton::pressed{background:transparent;color:#19A255;font-size:18px;padding:0px;}"));
    connect(m_retry, &QPushButton::clicked, this, &ReacquireInteractiveProblemWidget::onRetryClicked);

    m_countdownLabel = new QLabel(this);
    // Button, label and stack share one size, so swapping the pages does not move the title row.
    m_countdownLabel->setFixedSize(72, 20);
    m_countdownLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_countdownLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:#999999;font-size:18px;}"));
    showCountdown();

    m_stack = new QStackedWidget(this);
    m_stack->setFixedSize(72, 20);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_retry);
    m_stack->addWidget(m_countdownLabel);
    m_stack->setCurrentIndex(0);

    m_help = new QLabel(this);
    m_help->setFixedHeight(14);
    m_help->setTextFormat(Qt::PlainText);
    m_help->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:#999999;font-size:12px;padding:0px;}"));
    setSupportPhone(QString::fromLatin1(kDefaultSupportPhone));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title);
    row->addStretch();
    row->addWidget(m_stack);
    auto *column = new QVBoxLayout(this);
    // The large top margin also clears the pointer, which takes up the top 12 pixels of the
    // picture.
    column->setContentsMargins(12, 33, 10, 23);
    column->setSpacing(8);
    column->addLayout(row);
    column->addWidget(m_help);
}

void ReacquireInteractiveProblemWidget::setSupportPhone(const QString &phone)
{
    // Replaces the whole line, so setting another number does not append to the earlier one.
    m_help->setText(kHelpText + phone);
}

void ReacquireInteractiveProblemWidget::showCountdown()
{
    m_countdownLabel->setText(QStringLiteral("重试(%1s)").arg(int(m_countdown)));
}

void ReacquireInteractiveProblemWidget::onRetryClicked()
{
    if (!m_stack || !m_countdownLabel)
        return;
    // The number is reset and drawn before its page comes forward, so the label opens on 5 and not
    // on the last number shown, which was 1.
    m_countdown = CountdownSeconds;
    showCountdown();
    m_stack->setCurrentWidget(m_countdownLabel);
    m_timer.start();
    // The popup closes before the request goes out, so receivers run with it already closed. The
    // timer does not depend on visibility and keeps counting.
    close();
    emit signalReacquireInteractiveProblem();
}

void ReacquireInteractiveProblemWidget::reacquireProble()
{
    // From 5 the first four ticks show 4, 3, 2 and 1; the fifth reaches 0, which is not shown, and
    // brings the button back after five seconds in all.
    --m_countdown;
    if (m_countdown <= 0) {
        m_timer.stop();
        m_countdown = CountdownSeconds;
        m_stack->setCurrentWidget(m_retry);
        return;
    }
    showCountdown();
}
