/*
 * Declares a title row that acts on a window it does not own. The owner passes the window in,
 * supplies name, photo and official-account data, and connects the signals, since closing,
 * refreshing, switching user and showing toasts are left to the receivers. An official-account
 * request goes out as a signal; its result can be handed in through the image and title setters,
 * after which showOfficialAccountsPopup opens the popup without another click.
 */
#pragma once

#include <QJsonObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class PopupBtn;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRCodeWidget;
class SettingListWidget;
class UserInfoWidget;
namespace kwohome {
class LineEdit;
}

// The 64-pixel title row of the client's frameless windows: user button,
// settings, official account, refresh, minimise, maximise and close; it
// moves and maximises the window it belongs to.
class TitleWidget : public QWidget
{
    Q_OBJECT
public:
    // Milliseconds during which mouse dragging is ignored after a double click has resized the
    // window.
    static constexpr int ShakeLockMs = 100;
    static constexpr int OfficialAccountsLockMs = 5000;

    explicit TitleWidget(QWidget *parent = nullptr);

    void insertWidget(QWidget *widget);
    void setMainWindow(QWidget *window);
    void setUserName(const QString &name);
    void setStudentPhoto(const QString &name);
    void setOfficialAccountsImage(const QString &path);
    void setOfficialAccountsTitle(const QString &text);
    void showOfficialAccountsPopup();

    // Shortens the official-account request limit (tests).
    void setOfficialAccountsInterval(int ms) { m_requestTimer.setInterval(ms); }

    kwohome::LineEdit *userButton() const { return m_userButton; }
    PopupBtn *settingsButton() const { return m_settingsButton; }
    PopupBtn *officialAccountsButton() const { return m_officialButton; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    QPushButton *minimumButton() const { return m_minButton; }
    QPushButton *maximumButton() const { return m_maxButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    QRCodeWidget *qrPopup() const { return m_qrPopup; }
    UserInfoWidget *userPopup() const { return m_userPopup; }
    SettingListWidget *settingsPopup() const { return m_settingsPopup; }
    QHBoxLayout *rowLayout() const { return m_row; }
    bool isDragEnabled() const { return m_dragEnabled; }
    bool isRequestAllowed() const { return m_requestAllowed; }
    QString photoName() const { return m_photoName; }

signals:
    void signalChangeUser();
    void signalRefreshData();
    // Asks the receiver to close; this class passes only true.
    void signalClosed(bool closed);
    void showDeviceSettingWidget();
    void signalShowSwitchOpenglWidget();
    void signalShowFileSaveWidget();
    void addDotSignal(const QString &et_event, const QString &value);
    void signalShowToast(const QString &text);
    void signalGetOfficialAccounts();

public slots:
    // Reads "dest", the path of a finished file, and ignores all but the awaited photo.
    void slotDownloadFile(const QJsonObject &info);

private slots:
    void slotStopShake();
    void slotGetOfficialAccountsEnabled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initUI();
    QPushButton *makeButton(const QString &imageName);
    void showPopupUnder(QWidget *button, QWidget *popup, int yOffset);
    void onCloseClicked();
    void onOfficialAccountsClicked();
    void applyStudentPhoto(const QString &path);

    QHBoxLayout *m_row = nullptr;
    kwohome::LineEdit *m_userButton = nullptr;
    PopupBtn *m_settingsButton = nullptr;
    PopupBtn *m_officialButton = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_minButton = nullptr;
    QPushButton *m_maxButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_separator = nullptr;

    QRCodeWidget *m_qrPopup = nullptr;
    UserInfoWidget *m_userPopup = nullptr;
    SettingListWidget *m_settingsPopup = nullptr;

    // Turns null by itself when the window is destroyed, which the button and mouse handlers check
    // for before using it.
    QPointer<QWidget> m_window;
    // The last non-empty name given to setStudentPhoto, whether or not its picture was found.
    QString m_photoName;
    bool m_pressed = false;
    // Global cursor position at the last press or drag step.
    QPoint m_lastPos;
    // False only from a double click until m_shakeTimer fires.
    bool m_dragEnabled = true;
    QTimer m_shakeTimer;
    // False from a request until m_requestTimer fires; clicks in between that cannot open the
    // popup give a toast.
    bool m_requestAllowed = true;
    QTimer m_requestTimer;
};
