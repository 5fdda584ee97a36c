/*
 * Asks for the statistics of one vote and turns the reply into a board of answers and bars.
 * getVoteResult() posts the request through m_http, whose signals come back to slotAnswered() and
 * slotFailed(). A successful reply goes to showStatistics(), which fills the labels built by
 * initUi() and, when at least one vote was counted, adds the bars, shows the widget and starts the
 * close timer. m_statisticsShown is set at that point, and from then on further replies are
 * dropped.
 */
#include "interactions/VoteResultWidget.h"

#include "common/AppPropertyKeys.h"
#include "common/WholeNumber.h"
#include "services/KWOSchoolApi.h"
#include "interactions/HistogramWidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include <limits>

namespace {

const char *const kStatPath = KWOSchoolApi::path(KWOSchoolApi::VoteStat);
const char *const kGreen = "#1ED278";
const char *const kRed = "#FF8282";
const char *const kOrange = "#FB8940";
const char *const kChoiceLook =
    "background:#FFFFFF;font-size:20px;padding-left:0px;padding-top:0px;padding-bottom:6px;padding-right:%1px;%2";

QLabel *choiceLabel(QWidget *parent, int paddingRight)
{
    auto *label = new QLabel(parent);
    // Answers come from the server: plain text, coloured by the style.
    label->setTextFormat(Qt::PlainText);
    label->setFixedHeight(34);
    // The second placeholder is filled with nothing, so the label has no colour of its own until
    // colourChoice() runs.
    label->setStyleSheet(QString::fromLatin1(kChoiceLook).arg(paddingRight).arg(QString()));
    return label;
}

// Replaces the whole style sheet, not just the colour: a label created with a right padding of 0
// has 8 afterwards.
void colourChoice(QLabel *label, const QString &colour)
{
    label->setStyleSheet(QString::fromLatin1(kChoiceLook).arg(8).arg(QStringLiteral("color:%1;").arg(colour)));
}

// A JSON number or text as text.
QString toText(const QJsonValue &value)
{
    // A number 3 and the text "3" both give "3", so answers and option names can be compared
    // whichever way they were sent. A missing value, null or a boolean gives empty text, which
    // showStatistics() takes as no answer.
    return value.isDouble() ? value.toVariant().toString() : value.toString();
}

} // namespace

VoteResultWidget::VoteResultWidget(QWidget *parent)
    : QWidget(parent)
{
    connect(&m_http, &KWORequestsUnderWay::answered, this, &VoteResultWidget::slotAnswered);
    connect(&m_http, &KWORequestsUnderWay::failed, this, &VoteResultWidget::slotFailed);
    setObjectName(QStringLiteral("voteResult"));
    // A QWidget subclass needs this attribute for its style sheet background to be painted.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(".VoteResultWidget{background:rgba(0, 0, 0, 0.7);"
                                 "border-bottom-left-radius:8px;border-bottom-right-radius:8px;}"));
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(kCloseDelayMs);
    connect(m_closeTimer, &QTimer::timeout, this, &QWidget::close);
    initUi();
}

void VoteResultWidget::initUi()
{
    auto *panel = new QWidget(this);
    panel->setFixedSize(570, 364);
    panel->setAttribute(Qt::WA_StyledBackground);
    // The leading dot limits the rule to plain QWidget objects, so the labels and the button
    // inside the panel do not pick up its rounded background.
    panel->setStyleSheet(QStringLiteral(".QWidget{background:#FFFFFF;border-radius:32px;}"));

    auto *title = new QLabel(QStringLiteral("统计结果"), panel);
    title->setFixedHeight(34);
    title->setStyleSheet(QStringLiteral("background:#FFFFFF;font-size:24px;"));
    title->setAlignment(Qt::AlignCenter);

    m_correctChoiceLabel = choiceLabel(panel, 0);
    m_correctChoiceValue = choiceLabel(panel, 8);
    m_myChoiceLabel = choiceLabel(panel, 0);
    m_myChoiceValue = choiceLabel(panel, 0);
    auto *choices = new QHBoxLayout;
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(0);
    choices->addWidget(m_correctChoiceLabel);
    choices->addWidget(m_correctChoiceValue);
    choices->addWidget(m_myChoiceLabel);
    choices->addWidget(m_myChoiceValue);
    choices->addStretch();

    // Stays empty here; showStatistics() adds the bars and the stretches between them.
    m_barLayout = new QHBoxLayout;
    m_barLayout->setContentsMargins(0, 0, 0, 0);
    m_barLayout->setSpacing(0);

    m_closeButton = new QPushButton(QStringLiteral("我知道了"), panel);
    m_closeButton->setFixedSize(120, 40);
    m_closeButton->setStyleSheet(
        QStringLiteral("QPushButton,QPushButton:hover,QPushButton:pressed{background:#1ED278;border-radius:20px;"
                       "font-size:18px;color:#FFFFFF;}"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(92, 24, 87, 18);
    panelLayout->setSpacing(12);
    panelLayout->addWidget(title);
    panelLayout->addLayout(choices);
    panelLayout->addLayout(m_barLayout);
    panelLayout->addWidget(m_closeButton, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel, 0, Qt::AlignCenter);
}

void VoteResultWidget::setMyChoiceVisible(bool visible)
{
    // Just stored, and read when statistics are filled in, so it has to be set before the reply
    // arrives to have an effect.
    m_myChoiceVisible = visible;
}

void VoteResultWidget::getVoteResult(QString pushLogId)
{
    // Returns before the clear() below, so an empty id leaves an earlier request alone.
    if (pushLogId.isEmpty()) {
        qInfo() << "VoteResultWidget::getVoteResult"
                << "no vote log id: the statistics are not asked for";
        return;
    }
    // The ids are read from the application's properties at the time of the call; one that is not
    // set goes out as empty text.
    const QJsonObject body{{"ryId", qApp->property(kwo::appkey::RyId).toString()},
                           {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()},
                           {"pushLogId", pushLogId}};
    qInfo() << "VoteResultWidget::getVoteResult" << kStatPath << "pushLogId" << pushLogId;
    // Only the statistics of the vote asked last fill the board.
    m_http.clear();
    m_http.post(body, QString::fromLatin1(kStatPath), KWORequestsUnderWay::Shape::DataObject);
}

void VoteResultWidget::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(requestId)
    qInfo() << "VoteResultWidget::slotAnswered" << api;
    // The bars are appended to the layout and not removed again, so a second reply would add
    // another set beside the first.
    if (m_statisticsShown)
        return;
    // Needs the JSON boolean true: a 1 or the text "true" counts as a failure.
    if (jsonObj.value(QStringLiteral("success")) != QJsonValue(true)) {
        // Going through QVariant accepts an error code sent as a number as well as one sent as
        // text.
        const QString errorCode = jsonObj.value(QStringLiteral("errorCode")).toVariant().toString();
        if (KWORequestsUnderWay::isKickOffCode(errorCode))
            emit signalUserKickOff(errorCode);
        qWarning() << "receiveVoteResultFail";
        return;
    }
    showStatistics(jsonObj.value(QStringLiteral("data")).toObject());
}

void VoteResultWidget::showStatistics(const QJsonObject &data)
{
    const QString mine = toText(data.value(QStringLiteral("myChoice")));
    const QString correct = toText(data.value(QStringLiteral("correctChoice")));
    if (!mine.isEmpty()) {
        // With "B" correct, "B" is green and "C" is red. Without a correct answer there is nothing
        // to judge by, and the choice is orange.
        const char *colour = correct.isEmpty() ? kOrange : (correct == mine ? kGreen : kRed);
        m_myChoiceLabel->setText(QStringLiteral("我的答案："));
        m_myChoiceValue->setText(mine);
        colourChoice(m_myChoiceValue, QString::fromLatin1(colour));
        m_myChoiceValue->setVisible(m_myChoiceVisible);
    } else {
        m_myChoiceLabel->setText(QStringLiteral("我未选择"));
        m_myChoiceValue->clear();
        m_myChoiceValue->hide();
    }
    m_myChoiceLabel->setVisible(m_myChoiceVisible);
    if (!correct.isEmpty()) {
        m_correctChoiceLabel->setText(QStringLiteral("正确答案："));
        m_correctChoiceValue->setText(correct);
        colourChoice(m_correctChoiceValue, QString::fromLatin1(kGreen));
    } else {
        m_correctChoiceLabel->hide();
        m_correctChoiceValue->hide();
    }

    // Counts are read within their range: a bar's share is votes * 100 / total, votes 0 up to the total.
    const qint64 total = kwo::WholeNumber::of(data.value(QStringLiteral("totalVoteCount")), 0,
                                              std::numeric_limits<int>::max())
                             .value_or(0);
    const QJsonArray options = data.value(QStringLiteral("options")).toArray();
    const int count = qMin(options.size(), kMaxOptions);
    // Together with the stretch after each bar but the fourth, this sets the spacing. Four bars
    // get three stretches between them and reach both edges; two bars get one before, one between
    // and one after, which centres them.
    if (count != 4)
        m_barLayout->addStretch();
    // Also keeps the division by total below from dividing by zero.
    if (total < 1)
        return;
    for (int i = 0; i < count; ++i) {
        const QJsonObject option = options.at(i).toObject();
        const QString name = toText(option.value(QStringLiteral("option")));
        // Orange stays for options that are neither the correct answer nor the student's wrong
        // one, and for all bars when no correct answer was sent.
        const char *colour = kOrange;
        if (!correct.isEmpty() && name == correct)
            colour = kGreen;
        else if (!correct.isEmpty() && name == mine && mine != correct)
            colour = kRed;
        // The total is the upper limit, which keeps the share at 100 or less; a count that is
        // refused becomes 0.
        const qint64 votes = kwo::WholeNumber::of(option.value(QStringLiteral("voteCount")), 0, total).value_or(0);
        // Created without a parent; adding it to the layout makes the panel its owner.
        auto *bar = new HistogramWidget;
        bar->setFixedHeight(175);
        bar->setText(name);
        bar->setColors(QColor(QStringLiteral("#F5F5F5")), 6, QColor(QString::fromLatin1(colour)), 6);
        // The product is formed in 64 bits, as a large int count times 100 would not fit in 32.
        // The division drops the fraction: 1 vote of 3 gives 33.
        bar->setPercent(int(votes * 100 / total));
        m_barLayout->addWidget(bar);
        if (i != 3)
            m_barLayout->addStretch();
    }
    m_statisticsShown = true;
    show();
    // Started only now, so the time spent waiting for the reply does not shorten the display.
    m_closeTimer->start();
}

void VoteResultWidget::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    Q_UNUSED(requestId)
    qWarning() << "VoteResultWidget::slotFailed" << api << why << status;
    // Starting a running timer begins its full delay again. A board that is not visible stays that
    // way, and the failure is just logged.
    if (isVisible())
        m_closeTimer->start();
}
