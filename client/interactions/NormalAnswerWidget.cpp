/*
 * Runs one multiple-choice question card: it offers the letters of a template, sends the chosen
 * one to the school and shows the outcome. setOption() fills the option panel, whose submit signal
 * leads to one analytics event and one request. The first accepted reply either switches the stack
 * to the result page or ends in a toast. On the result page a movie starts at once, the reward
 * timer later brings in the gold and combo pictures, and the end of the movie starts the timer
 * that closes the card. Most request fields come from application properties, which must be set
 * before the submit.
 */
#include "interactions/NormalAnswerWidget.h"

#include "interactions/AGoldAddWidget.h"
#include "widgets/APngAnimationLabel.h"
#include "common/AppProperty.h"
#include "widgets/AToastWidget.h"
#include "interactions/CardResources.h"
#include "common/AppPropertyKeys.h"
#include "common/FreedMemoryRelease.h"
#include "interactions/LessonGold.h"
#include "interactions/NativeDataMessage.h"
#include "interactions/NormalAnswerCheckboxWidget.h"
#include "lesson/ClassroomValues.h"
#include "services/KWOSchoolApi.h"

#include <trellis/ABorderLabel.h>

#include <QCoreApplication>
#include <QDebug>
#include <QEasingCurve>
#include <QEvent>
#include <QGridLayout>
#include <QJsonArray>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

namespace {

const char *const kAnswerPath = KWOSchoolApi::path(KWOSchoolApi::AnswerSave);
const char *const kMovieDir = "imageDir:/interactWidget/answer/apng/";
const char *const kComboOver6 = "imageDir:/interactWidget/answer/continue_correct_6+.png";

} // namespace

NormalAnswerWidget::NormalAnswerWidget(QWidget *parent)
    : QWidget(parent)
{
    connect(&m_http, &KWORequestsUnderWay::answered, this, &NormalAnswerWidget::slotAnswered);
    connect(&m_http, &KWORequestsUnderWay::failed, this, &NormalAnswerWidget::slotFailed);
    // Its result animations' decoded frames go with it.
    kwo::FreedMemoryRelease::afterDestroyed(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("normalAnswer"));
    // Nearly transparent while the options are shown; showPage() replaces this with the dimmed
    // background.
    setStyleSheet(QStringLiteral("QWidget#normalAnswer{background-color:rgba(255, 255, 255, 2);}"));
    m_templates.insert(QStringLiteral("VOTE_TEMPLATE_1"), QStringLiteral("AB"));
    m_templates.insert(QStringLiteral("VOTE_TEMPLATE_2"), QStringLiteral("ABC"));
    m_templates.insert(QStringLiteral("VOTE_TEMPLATE_3"), QStringLiteral("ABCD"));

    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(kCloseDelayMs);
    connect(m_closeTimer, &QTimer::timeout, this, &QWidget::close);
    m_rewardTimer = new QTimer(this);
    m_rewardTimer->setSingleShot(true);
    m_rewardTimer->setInterval(kRewardDelayMs);
    // The coins are read when the timer fires, not when it starts, so showResult() has to store
    // them in m_pendingCoins.
    connect(m_rewardTimer, &QTimer::timeout, this, [this] { playRewardAnimations(m_pendingCoins); });
    // Must come after the timers are made, because initUi() connects the end of the movie to
    // m_closeTimer.
    initUi();
}

void NormalAnswerWidget::initUi()
{
    kwocards::registerCardFont();
    kwocards::ensureCardPictures();
    m_optionPanel = new NormalAnswerCheckboxWidget;
    connect(m_optionPanel, &NormalAnswerCheckboxWidget::submitBtnClicked, this,
            &NormalAnswerWidget::onSubmitBtnClicked);

    m_resultPage = new QWidget;
    m_resultPage->setFixedSize(400, 400);
    m_resultPage->setObjectName(QStringLiteral("AnswerResult"));
    // The filter hides the rewards whenever this page is shown and keeps the page centred against
    // the stack's layout.
    m_resultPage->installEventFilter(this);
    m_resultAnimation = new APngAnimationLabel(QString::fromLatin1(kMovieDir) + "correct.png", m_resultPage);
    m_resultAnimation->setFixedSize(m_resultAnimation->size());
    m_comboLabel = new ABorderLabel(QString::fromLatin1(kComboOver6), true);
    m_goldAdd = new AGoldAddWidget(m_resultPage);
    m_goldSlide = new QPropertyAnimation(m_goldAdd, "pos", this);
    m_goldSlide->setEasingCurve(QEasingCurve::OutQuart);
    m_goldSlide->setDuration(280);
    m_comboZoom = new QPropertyAnimation(m_comboLabel, "widgetFixedSize", this);
    m_comboZoom->setEasingCurve(QEasingCurve::OutQuart);
    m_comboZoom->setDuration(800);

    auto *comboHolder = new QWidget(m_resultPage);
    // The fixed holder gives the combo label room to zoom without moving the other parts of the
    // grid.
    comboHolder->setFixedSize(200, 260);
    auto *comboLayout = new QVBoxLayout(comboHolder);
    comboLayout->setContentsMargins(0, 0, 0, 0);
    comboLayout->addWidget(m_comboLabel, 0, Qt::AlignCenter);
    auto *grid = new QGridLayout(m_resultPage);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // All three share one cell and so overlap: the animation in the middle, the gold at the top
    // centre and the combo at the top right.
    grid->addWidget(m_resultAnimation, 0, 0, Qt::AlignCenter);
    grid->addWidget(m_goldAdd, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(comboHolder, 0, 0, Qt::AlignTop | Qt::AlignRight);

    m_pageStack = new QStackedWidget(this);
    m_pageStack->setWindowFlags(m_pageStack->windowFlags() | Qt::FramelessWindowHint);
    m_pageStack->setAttribute(Qt::WA_TranslucentBackground);
    m_pageStack->addWidget(m_optionPanel);
    m_pageStack->addWidget(m_resultPage);
    m_pageStack->setCurrentIndex(0);

    // The close delay counts from the end of the movie, not from the reply. The cast picks the
    // overload of start() without an argument, which uses the interval set in the constructor.
    connect(m_resultAnimation, &APngAnimationLabel::movieFinished, m_closeTimer,
            static_cast<void (QTimer::*)()>(&QTimer::start));
}

void NormalAnswerWidget::setLive(bool live)
{
    m_live = live;
}

void NormalAnswerWidget::setInteractLogId(QString interactLogId)
{
    m_interactLogId = interactLogId;
}

// Stores the question's id and type as application properties, which submitQuesetionAnswer() reads
// back, and does so even when the template is unknown. VOTE_TEMPLATE_2 maps to "ABC" and adds
// three buttons. Options are appended to those already there, so a card takes one call.
void NormalAnswerWidget::setOption(QJsonValue data)
{
    const QJsonObject object = data.toObject();
    const QString templateCode = object.value(QStringLiteral("templateCode")).toString();
    qApp->setProperty(kwo::appkey::QuestionId, object.value(QStringLiteral("questionId")).toVariant().toString());
    qApp->setProperty(kwo::appkey::InteractType, object.value(QStringLiteral("interactType")).toInt());
    const auto found = m_templates.constFind(templateCode);
    if (found == m_templates.constEnd()) {
        qWarning() << "VOTE TEMPLATE ERROR";
        return;
    }
    for (const QChar letter : *found)
        m_optionPanel->addOption(QString(letter));
}

void NormalAnswerWidget::onSubmitBtnClicked(QString answer)
{
    // The first submit is final: later clicks send nothing, and a failed request does not open the
    // card for another try.
    if (m_submitted)
        return;
    submitQuesetionAnswer(answer);
    m_submitted = true;
}

void NormalAnswerWidget::submitQuesetionAnswer(QString answer)
{
    // The event writes the key as "ryid" and the request body below as "ryId"; the two spellings
    // are separate and not interchangeable.
    const QJsonObject dot{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                          {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                          {"ryid", kwo::AppProperty::text(kwo::appkey::RyId)},
                          {"interactLogId", m_interactLogId},
                          {"answer", answer},
                          {"user", 1}};
    emit sigAddDot(m_live ? QStringLiteral("KWOZXJSDZXZB_67") : QStringLiteral("KWOZXJSDZXZB_83"),
                   NativeDataMessage::toJsonText(dot));

    // The single letter travels as an array of one element, and "playType" is 1 in a live lesson
    // and 2 otherwise.
    const QJsonObject body{{"answers", QJsonArray{answer}},
                           {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                           {"className", kwo::AppProperty::text(kwo::appkey::ClassName)},
                           {"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"roomId", kwo::AppProperty::text(kwo::appkey::TeacherRoomId)},
                           {"ryId", kwo::AppProperty::text(kwo::appkey::RyId)},
                           {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"logId", m_interactLogId},
                           {"questionId", kwo::AppProperty::text(kwo::appkey::QuestionId)},
                           {"studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName)},
                           {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)},
                           {"teacherName", kwo::AppProperty::text(kwo::appkey::TeacherName)},
                           {"tutorId", kwo::AppProperty::text(kwo::appkey::TutorId)},
                           {"tutorName", kwo::AppProperty::text(kwo::appkey::TutorName)},
                           {"playType", m_live ? 1 : 2},
                           {"interactType", qApp->property(kwo::appkey::InteractType).toInt()},
                           {"redEnvelopeClickCount", "1"},
                           {"userLectureId", kwo::AppProperty::text(kwo::appkey::UserLectureId)},
                           {"groupCode", kwo::AppProperty::text(kwo::appkey::GroupId)},
                           {"groupName", kwo::AppProperty::text(kwo::appkey::GroupName)},
                           {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)}};
    qInfo() << "NormalAnswerWidget::submitQuesetionAnswer" << kAnswerPath << "logId" << m_interactLogId;
    m_requestId = m_http.post(body, QString::fromLatin1(kAnswerPath));
}

// Takes the first reply that comes while m_replied is unset and ignores the rest; the guard is
// this flag, not the request id. A success leads to the result page, anything else to fail().
void NormalAnswerWidget::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(requestId)
    qInfo() << "NormalAnswerWidget::slotAnswered" << api << "success"
            << jsonObj.value(QStringLiteral("success")).toVariant().toString();
    if (m_replied)
        return;
    m_replied = true;
    // Only the JSON value true counts as success; the text "true" or the number 1 goes the way of
    // a failure.
    if (jsonObj.value(QStringLiteral("success")) == QJsonValue(true)) {
        const QJsonObject data = jsonObj.value(QStringLiteral("data")).toObject();
        const QString answer = data.value(QStringLiteral("answer")).toString();
        const QString correct = data.value(QStringLiteral("correctAnswer")).toString();
        // Without this member the count keeps its former value and no signal is sent.
        if (data.contains(QStringLiteral("comboCount"))) {
            m_comboCount = classroom::countOf(data.value(QStringLiteral("comboCount")));
            emit signalComboChanged(m_comboCount);
        }
        // Showing the page hides the gold and combo labels through eventFilter(), so it comes
        // before showResult() starts the reward timer.
        showPage(m_resultPage);
        if (!answer.isEmpty() && !correct.isEmpty()) {
            const int coins = LessonGold::replyGain(data.value(QStringLiteral("coinsCount")).toVariant(), "coinsCount");
            // An answer "B" with the correct answer "B" gives kind 1, "A" gives kind 2. The coins
            // named in the reply are shown and added in both cases. If either text is missing, the
            // card only confirms the submit, as kind 3 with 0 coins.
            showResult(answer.contains(correct) ? 1 : 2, coins);
            LessonGold::add(coins);
        } else {
            showResult(3, 0);
        }
        return;
    }
    const QString errorCode = jsonObj.value(QStringLiteral("errorCode")).toVariant().toString();
    // The signal does not end the handling: the toast and the delayed close follow for these codes
    // too.
    if (KWORequestsUnderWay::isKickOffCode(errorCode))
        emit signalUserKickOff(errorCode);
    fail();
}

void NormalAnswerWidget::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    Q_UNUSED(requestId)
    qWarning() << "NormalAnswerWidget::slotFailed" << api << why << status;
    if (m_replied)
        return;
    // A time-out's answer may still come and show its result.
    if (why != KWORequestsUnderWay::Failure::TimedOut)
        m_replied = true;
    fail();
}

// The common end of every failure. The timer is single-shot, and a further call while it runs
// starts the delay anew.
void NormalAnswerWidget::fail()
{
    showToast(QStringLiteral("提交失败"));
    m_closeTimer->start();
}

// Dims the card and centres the page in the stack: a 400 x 400 page in a stack of 1000 x 700 goes
// to (300, 150). resizeEvent() uses it again to centre the result page after a size change.
void NormalAnswerWidget::showPage(QWidget *page)
{
    setStyleSheet(QStringLiteral("QWidget#normalAnswer{background:rgba(0, 0, 0, 100);}"));
    m_pageStack->setCurrentWidget(page);
    page->move((m_pageStack->width() - page->width()) / 2, (m_pageStack->height() - page->height()) / 2);
}

// Kind 1 is correct, 2 is wrong and 3 is submitted without a verdict. Starts the movie at once and
// leaves the rewards to the timer.
void NormalAnswerWidget::showResult(int kind, int coins)
{
    m_resultKind = kind;
    const char *movie = kind == 1 ? "correct.png" : (kind == 2 ? "error.png" : "submit.png");
    m_resultAnimation->setMovieFile(QString::fromLatin1(kMovieDir) + QLatin1String(movie));
    // The fixed size is taken anew, since the label now holds another movie than the one it was
    // sized for.
    m_resultAnimation->setFixedSize(m_resultAnimation->size());
    m_goldAdd->setGoldNum(coins);
    m_resultAnimation->start();
    m_pendingCoins = coins;
    m_rewardTimer->start();
}

void NormalAnswerWidget::playRewardAnimations(int coins)
{
    // Counts 2 to 6 have a picture each, larger ones share one, and below 2 there is none, which
    // also rules out the zoom further down.
    bool comboImage = true;
    if (m_comboCount >= 2 && m_comboCount <= 6)
        m_comboLabel->setImagePath(
            QStringLiteral("imageDir:/interactWidget/answer/continue_correct_%1.png").arg(m_comboCount), true);
    else if (m_comboCount > 6)
        m_comboLabel->setImagePath(QString::fromLatin1(kComboOver6), true);
    else
        comboImage = false;

    if (coins >= 1) {
        const QPoint to = m_goldAdd->pos();
        m_goldSlide->stop();
        // The gold slides up to its present place from one label height below it. With 0 coins
        // this is skipped and the label stays hidden.
        m_goldSlide->setStartValue(to + QPoint(0, m_goldAdd->height()));
        m_goldSlide->setEndValue(to);
        m_goldAdd->show();
        m_goldSlide->start();
    }
    // The combo is shown only in a live lesson, for a correct answer and with a picture for the
    // count.
    if (m_live && m_resultKind == 1 && comboImage) {
        const QSize size = m_comboLabel->size();
        const auto scaled = [&size](double factor) {
            return QSize(qRound(size.width() * factor), qRound(size.height() * factor));
        };
        m_comboZoom->stop();
        m_comboZoom->setKeyValues({});
        // A label of 100 x 60 starts at 200 x 120, shrinks to 80 x 48, grows to 120 x 72 and
        // settles at 100 x 60. The easing curve applies to the whole run, not to each part, so
        // step 0.5 is reached after about 127 of the 800 ms.
        m_comboZoom->setKeyValueAt(0, scaled(2.0));
        m_comboZoom->setKeyValueAt(0.5, scaled(0.8));
        m_comboZoom->setKeyValueAt(0.75, scaled(1.2));
        m_comboZoom->setKeyValueAt(1, size);
        m_comboLabel->show();
        m_comboZoom->start();
    } else {
        m_comboLabel->hide();
    }
}

void NormalAnswerWidget::showToast(QString text)
{
    AToastWidget::showOver(this, text);
}

void NormalAnswerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_pageStack->resize(size());
    // The option panel fills the whole card, so that it can be dragged anywhere in it. The result
    // page has a fixed size and is only centred again.
    if (m_pageStack->currentWidget() == m_optionPanel)
        m_optionPanel->resize(size());
    else
        showPage(m_pageStack->currentWidget());
}

bool NormalAnswerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_resultPage && event->type() == QEvent::Show) {
        m_goldAdd->hide();
        m_comboLabel->hide();
    }
    // The stack's layout stretches its current page over the whole stack:
    // the fixed-size result page is put back in the centre.
    if (watched == m_resultPage && event->type() == QEvent::Move && m_pageStack->currentWidget() == m_resultPage) {
        const QPoint centre((m_pageStack->width() - m_resultPage->width()) / 2,
                            (m_pageStack->height() - m_resultPage->height()) / 2);
        // move() causes another Move event, which comes back to this filter; the comparison ends
        // that loop once the page is in place.
        if (m_resultPage->pos() != centre)
            m_resultPage->move(centre);
    }
    // Nothing is swallowed here: the page still handles its own Show and Move events.
    return QWidget::eventFilter(watched, event);
}

// The translucent card paints its own style sheet background (the dimming).
void NormalAnswerWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    kwocards::paintStyledBackground(this);
}
