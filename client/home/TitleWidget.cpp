/*
 * Runs a window's custom title row: it builds the buttons and their three popups, relays their
 * choices as signals and moves or resizes the window by mouse. The constructor makes the popups
 * before initUI, which hands them to the buttons. Photos come from a local file or, later, from a
 * finished download whose file name matches the remembered name. Two repeating timers act as
 * one-shot locks, one on dragging after a double click and one on repeated official-account
 * requests; their slots stop them. Window actions do nothing until setMainWindow has supplied a
 * window.
 */
#include "home/TitleWidget.h"

#include "common/AppPropertyKeys.h"
#include "home/HomeResources.h"
#include "home/LineEdit.h"
#include "home/QRCodeWidget.h"
#include "home/SettingListWidget.h"
#include "home/UserInfoWidget.h"

#include <trellis/AUIHelper.h>
#include <trellis/PopupBtn.h>
#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Builds one style rule: "QPushButton::hover" with "titleCloseHover.png" draws
// imageDir:/title/titleCloseHover.png over the button while the cursor is on it.
QString titleSheet(const char *selector, const QString &image)
{
    return QStringLiteral("%1{background:transparent;border-image:url(imageDir:/title/%2)}")
        .arg(QLatin1String(selector), image);
}

} // namespace

TitleWidget::TitleWidget(QWidget *parent)
    : QWidget(parent)
{
    kwohome::ensureHomePictures();

    m_qrPopup = new QRCodeWidget(this);
    // Popup is added to the flags the widget set for itself; replacing them would lose the
    // frameless and no-shadow hints.
    m_qrPopup->setWindowFlags(m_qrPopup->windowFlags() | Qt::Popup);
    m_qrPopup->setHintText(QStringLiteral("手机微信扫码关注公众号"));
    const QString officialPath = QDir::searchPaths(QStringLiteral("officialAccountsDir")).value(0)
                                 + QStringLiteral("/officialAccounts.png");
    // The picture may already be in place here, but the account text is still empty, so a first
    // click can still lead to a request.
    if (QFileInfo::exists(officialPath))
        m_qrPopup->setImagePath(officialPath);

    m_userPopup = new UserInfoWidget(this);
    m_userPopup->setWindowFlags(m_userPopup->windowFlags() | Qt::Popup);
    connect(m_userPopup, &UserInfoWidget::signalChangeUser, this, &TitleWidget::signalChangeUser);

    m_settingsPopup = new SettingListWidget(this);
    m_settingsPopup->setWindowFlags(m_settingsPopup->windowFlags() | Qt::Popup);
    connect(m_settingsPopup, &SettingListWidget::showDeviceSettingWidget, this, &TitleWidget::showDeviceSettingWidget);
    connect(m_settingsPopup, &SettingListWidget::showFileSaveWidget, this, &TitleWidget::signalShowFileSaveWidget);
    connect(m_settingsPopup, &SettingListWidget::showSwitchOpenglWidget, this,
            &TitleWidget::signalShowSwitchOpenglWidget);

    m_shakeTimer.setInterval(ShakeLockMs);
    connect(&m_shakeTimer, &QTimer::timeout, this, &TitleWidget::slotStopShake);
    m_requestTimer.setInterval(OfficialAccountsLockMs);
    connect(&m_requestTimer, &QTimer::timeout, this, &TitleWidget::slotGetOfficialAccountsEnabled);

    initUI();
}

QPushButton *TitleWidget::makeButton(const QString &imageName)
{
    auto *button = new QPushButton(this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(24, 24);
    button->setStyleSheet(titleSheet("QPushButton", imageName + QStringLiteral(".png"))
                          + titleSheet("QPushButton::hover", imageName + QStringLiteral("Hover.png"))
                          + titleSheet("QPushButton::pressed", imageName + QStringLiteral("Pressed.png")));
    return button;
}

void TitleWidget::initUI()
{
    setFixedHeight(64);

    m_userButton = new kwohome::LineEdit(this);
    m_userButton->setFocusPolicy(Qt::NoFocus);
    m_userButton->setCursor(Qt::PointingHandCursor);
    m_userButton->setPhoto(QStringLiteral(":/images/defaultPhoto.png"), QSize(24, 24));
    m_userButton->setPopupWidget(m_userPopup);
    connect(m_userButton, &QPushButton::clicked, this, [this]() { showPopupUnder(m_userButton, m_userPopup, 23); });

    const auto popupButton = [this](const QString &image, QWidget *popup) {
        auto *button = new PopupBtn(this);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(24, 24);
        button->setPopupWidget(popup);
        const QString hover = titleSheet("PopupBtn", image + QStringLiteral("Hover.png"));
        button->setBtnStyleSheet(titleSheet("PopupBtn", image + QStringLiteral(".png")), hover,
                                 titleSheet("PopupBtn", image + QStringLiteral("Pressed.png")), hover, QString());
        return button;
    };
    m_settingsButton = popupButton(QStringLiteral("titleSet"), m_settingsPopup);
    connect(m_settingsButton, &QPushButton::clicked, this,
            [this]() { showPopupUnder(m_settingsButton, m_settingsPopup, 15); });
    m_officialButton = popupButton(QStringLiteral("officialAccounts"), m_qrPopup);
    // Starts hidden, and nothing in this class shows it; that is done through
    // officialAccountsButton().
    m_officialButton->hide();
    connect(m_officialButton, &QPushButton::clicked, this, &TitleWidget::onOfficialAccountsClicked);

    m_refreshButton = makeButton(QStringLiteral("titleRefresh"));
    connect(m_refreshButton, &QPushButton::clicked, this, &TitleWidget::signalRefreshData);
    m_minButton = makeButton(QStringLiteral("titleMinimum"));
    connect(m_minButton, &QPushButton::clicked, this, [this]() {
        if (m_window)
            m_window->showMinimized();
    });
    m_maxButton = makeButton(QStringLiteral("titleMaximum"));
    connect(m_maxButton, &QPushButton::clicked, this, [this]() {
        if (!m_window)
            return;
        if (m_window->isMaximized())
            m_window->showNormal();
        else
            m_window->showMaximized();
    });
    m_closeButton = makeButton(QStringLiteral("titleClose"));
    connect(m_closeButton, &QPushButton::clicked, this, &TitleWidget::onCloseClicked);

    m_separator = new QLabel(this);
    m_separator->setTextFormat(Qt::PlainText);
    m_separator->setFixedSize(1, 16);
    m_separator->setFocusPolicy(Qt::NoFocus);
    m_separator->setStyleSheet(QStringLiteral("QLabel{background:#EEEEEE;}"));

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 20, 16, 20);
    m_row->setSpacing(24);
    // The stretch pushes the buttons to the right. insertWidget puts widgets before it, at the
    // left edge, a later one left of an earlier one.
    m_row->addStretch();
    m_row->addWidget(m_userButton);
    // Added to the row's own spacing, this makes 48 pixels between the user button and the
    // settings button.
    m_row->addSpacing(24);
    m_row->addWidget(m_settingsButton);
    m_row->addWidget(m_officialButton);
    m_row->addWidget(m_refreshButton);
    m_row->addWidget(m_separator);
    m_row->addWidget(m_minButton);
    m_row->addWidget(m_maxButton);
    m_row->addWidget(m_closeButton);
}

// Centres the popup under a button that must be a direct child of this widget, as button->x() is
// used in this widget's coordinates. A 148-wide popup under a 24-wide button at x = 500 goes to
// 500 - 62 = 438. With yOffset 15 its top is at 64 - 15 = 49, and the popup's 10-pixel transparent
// margin puts the visible card at 59.
void TitleWidget::showPopupUnder(QWidget *button, QWidget *popup, int yOffset)
{
    // Shown before measuring, because a popup that was never shown may not have its layout's width
    // yet.
    popup->show();
    const int x = button->x() - (popup->width() - button->width()) / 2;
    popup->move(mapToGlobal(QPoint(x, height() - yOffset)));
}

void TitleWidget::insertWidget(QWidget *widget)
{
    if (widget)
        m_row->insertWidget(0, widget);
}

void TitleWidget::setMainWindow(QWidget *window)
{
    if (window)
        m_window = window;
}

void TitleWidget::setUserName(const QString &name)
{
    if (name.isEmpty())
        return;
    m_userPopup->setName(name);
    m_userButton->setNameText(name);
}

// Keeps the application property, the small button photo and the popup's large photo on the same
// file.
void TitleWidget::applyStudentPhoto(const QString &path)
{
    qApp->setProperty(kwo::appkey::StudentPhotoPath, path);
    m_userButton->setPhoto(path, QSize(24, 24));
    m_userPopup->resetStudentPhoto(path);
}

void TitleWidget::setStudentPhoto(const QString &name)
{
    if (name.isEmpty() || !m_userButton)
        return;
    // Remembered even when the picture is not there yet; slotDownloadFile compares against it once
    // a file arrives.
    m_photoName = name;
    const QString path = QDir::searchPaths(QStringLiteral("resDir")).value(0) + QStringLiteral("/") + name
                         + QStringLiteral(".png");
    if (QFileInfo::exists(path))
        applyStudentPhoto(path);
}

// Accepts a download only if it is the awaited photo: for a "dest" ending in /abc.png the part
// before the first dot, abc, must equal m_photoName. Other files are passed over.
void TitleWidget::slotDownloadFile(const QJsonObject &info)
{
    const QString path = info.value(QStringLiteral("dest")).toVariant().toString();
    if (m_photoName.isEmpty() || !m_userButton || !m_userPopup || path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0) != m_photoName)
        return;
    applyStudentPhoto(path);
}

void TitleWidget::setOfficialAccountsImage(const QString &path)
{
    if (QFileInfo::exists(path))
        m_qrPopup->setImagePath(path);
}

void TitleWidget::setOfficialAccountsTitle(const QString &text)
{
    m_qrPopup->setAccountText(text);
}

void TitleWidget::showOfficialAccountsPopup()
{
    showPopupUnder(m_officialButton, m_qrPopup, 15);
}

// Closes nothing itself. The usage event goes out before signalClosed, so a directly connected
// receiver has it before the close is handled.
void TitleWidget::onCloseClicked()
{
    QJsonObject value;
    value.insert(QStringLiteral("ryid"), qApp->property(kwo::appkey::RyId).toString());
    qDebug() << "[ Function:" << Q_FUNC_INFO << "Line:" << __LINE__ << "] ="
             << "Application is closed!";
    emit addDotSignal(QStringLiteral("KWOZXJSDZXZB_43"), compactJson(value));
    emit signalClosed(true);
}

void TitleWidget::onOfficialAccountsClicked()
{
    QJsonObject value;
    value.insert(QStringLiteral("courseId"), qApp->property(kwo::appkey::CourseId).toString());
    value.insert(QStringLiteral("qvzStudentId"), qApp->property(kwo::appkey::QvzStudentId).toString());
    emit addDotSignal(QStringLiteral("KWOZXJSDZXZB_148"), compactJson(value));

    // The popup opens only when both picture path and account text are present. Otherwise one
    // request is let through, and further clicks within the lock time get a toast; its text names
    // 5 seconds, so it must change along with OfficialAccountsLockMs.
    if (!m_qrPopup->isImagePathEmpty() && !m_qrPopup->accountText().isEmpty()) {
        showOfficialAccountsPopup();
    } else if (m_requestAllowed) {
        m_requestTimer.start();
        emit signalGetOfficialAccounts();
        m_requestAllowed = false;
    } else {
        emit signalShowToast(QStringLiteral("5秒内不要频繁点击，请稍后再试"));
    }
}

void TitleWidget::slotGetOfficialAccountsEnabled()
{
    m_requestAllowed = true;
    m_requestTimer.stop();
}

void TitleWidget::slotStopShake()
{
    m_shakeTimer.stop();
    m_dragEnabled = true;
}

void TitleWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragEnabled) {
        m_pressed = true;
        m_lastPos = event->globalPos();
    }
    QWidget::mousePressEvent(event);
}

void TitleWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragEnabled)
        m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

// Dragging a maximised window first restores it, then centres it on the cursor and keeps it within
// the screen's width. On a 1920-wide screen starting at 0, with a 1200-wide window, cursor 1500
// gives x = 720, cursor 300 gives 0 and cursor 960 gives 360.
void TitleWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragEnabled && m_pressed && m_window) {
        if (m_window->isMaximized()) {
            m_window->showNormal();
            const int cx = QCursor::pos().x();
            // screenAt gives null when the cursor lies on no screen.
            QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            const QRect s = screen->geometry();
            const int w = m_window->width();
            int x;
            if (s.width() + s.x() < cx + w / 2)
                x = s.x() + s.width() - w;
            else if (cx - w / 2 < s.x())
                x = s.x();
            else
                x = cx - w / 2;
            m_window->move(x, s.y());
        } else {
            m_window->move(m_window->pos() + event->globalPos() - m_lastPos);
            // Each step adds only the movement since the last event, so the reference point has to
            // move along.
            m_lastPos = event->globalPos();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TitleWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_dragEnabled && m_window) {
        // Locked before the base handler runs, because that one calls mousePressEvent, which would
        // otherwise start a drag of the window just resized.
        m_dragEnabled = false;
        if (m_window->isMaximized())
            m_window->showNormal();
        else
            m_window->showMaximized();
        m_shakeTimer.start();
    }
    QWidget::mouseDoubleClickEvent(event);
}

// A QWidget subclass does not draw its style-sheet background by itself, so it is painted here.
void TitleWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    AUIHelper::paintStyleBackground(this);
}
