/*
 * Shows a sign-in card as two stacked pages and sends the sign request. A click on the button
 * emits a tracking event and posts the lesson's ids through m_http, whose signals bring the
 * outcome to slotAnswered or slotFailed. Success switches to the second page and adds the gold;
 * other outcomes leave the stack as it is. Both slots end by starting the same timer, which closes
 * the card.
 */
#include "interactions/SignInWidget.h"

#include "widgets/AToastWidget.h"
#include "interactions/CardResources.h"
#include "interactions/LessonGold.h"
#include "services/KWOSchoolApi.h"
#include "interactions/NativeDataMessage.h"
#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

namespace {

const char *const kSignPath = KWOSchoolApi::path(KWOSchoolApi::Sign);

// A page that centres a 288 x 275 background named objectName.
QWidget *centredBackground(QWidget *page, const QString &objectName, const QString &picture)
{
    auto *background = new QWidget(page);
    background->setFixedSize(288, 275);
    background->setObjectName(objectName);
    background->setAttribute(Qt::WA_StyledBackground);
    // The #objectName selector keeps the picture on this widget; a bare border-image rule would
    // also apply to the labels and buttons placed inside it.
    background->setStyleSheet(QStringLiteral("QWidget#%1{border-image:url(%2);}").arg(objectName, picture));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Equal stretches on both sides, here and in the column, keep the picture centred: a page 888
    // wide leaves 300 pixels left and right.
    row->addStretch();
    row->addWidget(background);
    row->addStretch();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    column->addLayout(row);
    column->addStretch();
    return background;
}

} // namespace

SignInWidget::SignInWidget(QWidget *parent)
    : QWidget(parent)
{
    connect(&m_http, &KWORequestsUnderWay::answered, this, &SignInWidget::slotAnswered);
    connect(&m_http, &KWORequestsUnderWay::failed, this, &SignInWidget::slotFailed);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_closeTimer = new QTimer(this);
    // start() on a running timer begins the 3000 ms anew, so a second reply postpones the closing.
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(kCloseDelayMs);
    connect(m_closeTimer, &QTimer::timeout, this, &QWidget::close);
    kwocards::registerCardFont();
    // Runs before the pages are built, because their style sheets name pictures under imageDir:.
    kwocards::ensureCardPictures();
    initSignPage();
    initSignSucceedPage();
    m_pageStack = new QStackedWidget(this);
    m_pageStack->addWidget(m_signPage);
    m_pageStack->addWidget(m_signSucceedPage);
    m_pageStack->setCurrentIndex(0);
    setObjectName(QStringLiteral("signin"));
    setAttribute(Qt::WA_StyledBackground);
    // Black at alpha 100 of 255, about 39 percent, dims what lies behind; the #signin selector
    // keeps this off the child widgets.
    setStyleSheet(QStringLiteral("QWidget#signin{background:rgba(0, 0, 0, 100);"
                                 "border-bottom-left-radius:5px;border-bottom-right-radius:5px;}"));
}

void SignInWidget::initSignPage()
{
    m_signPage = new QWidget(this);
    QWidget *background = centredBackground(m_signPage, QStringLiteral("signBackground"),
                                            QStringLiteral("imageDir:/interactWidget/sign/signBackground.png"));
    // Positions inside the 288 x 275 picture are fixed and centred by hand: 48 + 192 + 48 = 288
    // here, 72 + 144 + 72 = 288 for the button.
    auto *contents = new QLabel(background);
    contents->setAlignment(Qt::AlignCenter);
    contents->setGeometry(48, 144, 192, 24);
    contents->setStyleSheet(QStringLiteral("QLabel{border-image:url(imageDir:/interactWidget/sign/signContents.png)}"));
    m_signButton = new QPushButton(background);
    m_signButton->setGeometry(72, 201, 144, 50);
    m_signButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(imageDir:/interactWidget/sign/signButton.png)}"));
    connect(m_signButton, &QPushButton::clicked, this, &SignInWidget::signInBtnClicked);
}

void SignInWidget::initSignSucceedPage()
{
    m_signSucceedPage = new QWidget(this);
    QWidget *background = centredBackground(m_signSucceedPage, QStringLiteral("signSucceedBackground"),
                                            QStringLiteral("imageDir:/interactWidget/sign/signSucceedBackground.png"));
    auto *title = new QLabel(QStringLiteral("签到成功"), background);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(96, 120, 96, 34);
    title->setStyleSheet(QStringLiteral("font-size:24px;font-weight:600;color:#333333;"));
    auto *diamond = new QLabel(background);
    diamond->setGeometry(114, 158, 32, 25);
    diamond->setStyleSheet(QStringLiteral("border-image: url(imageDir:/interactWidget/sign/signDiamond.png);"));
    m_coinsLabel = new QLabel(background);
    m_coinsLabel->setTextFormat(Qt::PlainText);
    m_coinsLabel->setGeometry(152, 158, 30, 20);
    m_coinsLabel->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;color:#FB6940;"));
    auto *close = new QPushButton(background);
    close->setGeometry(72, 201, 144, 50);
    close->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(imageDir:/interactWidget/sign/signSucceedButton.png)}"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void SignInWidget::resizeEvent(QResizeEvent *event)
{
    // No layout holds the stack, so its size has to follow the card here. Both pages are sized as
    // well, so the hidden one already fits when the stack switches to it.
    m_pageStack->resize(size());
    m_signPage->resize(size());
    m_signSucceedPage->resize(size());
    QWidget::resizeEvent(event);
}

void SignInWidget::signInBtnClicked()
{
    // The ids are read from the application's properties at the moment of the click; one that is
    // not set gives an empty string, and event and request still go out. The event's key is ryid,
    // the request's ryId.
    const QJsonObject dot{{"courseId", qApp->property(kwo::appkey::CourseId).toString()},
                          {"diyLessonId", qApp->property(kwo::appkey::DiyLessonId).toString()},
                          {"ryid", qApp->property(kwo::appkey::RyId).toString()}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_71"), NativeDataMessage::toJsonText(dot));
    const QJsonObject body{{"classId", qApp->property(kwo::appkey::ClassId).toString()},
                           {"courseId", qApp->property(kwo::appkey::CourseId).toString()},
                           {"diyLessonId", qApp->property(kwo::appkey::DiyLessonId).toString()},
                           {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()},
                           {"ryId", qApp->property(kwo::appkey::RyId).toString()},
                           {"roomId", qApp->property(kwo::appkey::RoomId).toString()},
                           {"userLectureId", qApp->property(kwo::appkey::UserLectureId).toString()},
                           {"lessonStartTime", qApp->property(kwo::appkey::LessonStartTime).toString()},
                           {"lessonEndTime", qApp->property(kwo::appkey::LessonEndTime).toString()}};
    qInfo() << "SignInWidget::signInBtnClicked" << kSignPath;
    m_http.post(body, QString::fromLatin1(kSignPath));
}

void SignInWidget::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    // Success needs both the code SUCCESS and a boolean true; the text "true" or the number 1 in
    // the success field does not count.
    Q_UNUSED(requestId)
    const bool ok = jsonObj.value(QStringLiteral("code")).toVariant().toString() == QLatin1String("SUCCESS")
                    && jsonObj.value(QStringLiteral("success")) == QJsonValue(true);
    qInfo() << "SignInWidget::slotAnswered" << api << "success" << ok;
    if (ok) {
        m_pageStack->setCurrentWidget(m_signSucceedPage);
        // The one number from replyGain is both shown and added, so the label and the lesson's
        // gold get the same amount: 5 shows as +5.
        const int coins = LessonGold::replyGain(
            jsonObj.value(QStringLiteral("data")).toObject().value(QStringLiteral("coinsCount")).toVariant(),
            "coinsCount");
        m_coinsLabel->setText(QStringLiteral("+%1").arg(coins));
        LessonGold::add(coins);
        m_closeTimer->start();
        return;
    }
    const QString errorCode = jsonObj.value(QStringLiteral("errorCode")).toVariant().toString();
    // A kick-off code is only passed on by signal; the card itself goes on to its closing timer as
    // after other refusals.
    if (KWORequestsUnderWay::isKickOffCode(errorCode))
        emit signalUserKickOff(errorCode);
    // Only this failCode puts the server's msg on screen; other refusals close the card without a
    // toast.
    if (jsonObj.value(QStringLiteral("failCode")).toVariant().toString() == QLatin1String("100000"))
        showToast(jsonObj.value(QStringLiteral("msg")).toString());
    m_closeTimer->start();
}

void SignInWidget::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    Q_UNUSED(requestId)
    qWarning() << "SignInWidget::slotFailed" << api << why << status;
    showToast(QStringLiteral("签到失败"));
    m_closeTimer->start();
}

void SignInWidget::showToast(QString text)
{
    // The toast is a shared widget, so it is moved onto this card and given the card's area when
    // it last belonged elsewhere. raise() then puts it above the page stack.
    AToastWidget *toast = AToastWidget::instance();
    if (toast->parentWidget() != this) {
        toast->setParentWidget(this);
        toast->setGeometry(rect());
    }
    toast->showToast(text);
    toast->raise();
    toast->show();
}

// The translucent card paints its own style sheet background (the dimming).
void SignInWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    kwocards::paintStyledBackground(this);
}
