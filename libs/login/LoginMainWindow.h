/*
 * Declares the login dialog, which holds the state of a login between a click and the later API
 * signals. Its flags guard different things: loginPending whether a result is taken at all,
 * loginInFlight a second request, enterAllowed a repeated Enter key, and codeSent with
 * codeSentTime the use of an SMS code. A caller mainly shows the window and waits for
 * signal_login.
 */
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QJsonObject>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;
class WeakPwdWarningDlg;

namespace kwologin {
class LineEdit;
}

// The student's login window: phone number plus SMS code (initial mode) or
// password, checked while typed; logs in through the passport client and
// emits the result.
class LoginMainWindow : public QDialog
{
    Q_OBJECT
public:
    // Number of countdown steps; they are seconds only at the default interval.
    static constexpr int kCountdownSeconds = 60;
    // Age up to which a sent code is accepted, measured with the clock from setClock().
    static constexpr int kCodeValiditySeconds = 300;

    explicit LoginMainWindow(QWidget *parent = nullptr);
    ~LoginMainWindow() override;

    // Changes only the look of the button; whether a login is under way is kept in loginInFlight.
    void setBtnLoginState(bool loggingIn);
    void setNumberError(const QString &message);
    void setCodeError(const QString &message);
    void setDefaultUserMsg(const QString &name, const QPixmap &picture);
    // Kept for the caller; it changes nothing else.
    void setAppType(int type) { appType = type; }

    static bool isValidPhone(const QString &text);
    static bool isWeakPassword(const QString &password);

    void updateLoginButtonState();
    void updateLoadTypeUi();

    int loadTypeValue() const { return loadType; }
    // The dialog belongs to this window; the pointer must not be deleted or used after it.
    WeakPwdWarningDlg *weakPasswordDialog() const { return weakPwdDialog; }

    // Interval of one countdown step (1000 ms by default).
    void setCountdownInterval(int ms);
    // The clock that dates a sent code (local time by default).
    void setClock(std::function<QDateTime()> clock);

signals:
    void signal_login(QJsonObject result);

private slots:
    void onLePhoneNumberFocus(bool has_focus);
    void onLePhoneNumberTextChanged(const QString &text);
    void onLePhoneNumberEditingFinished();
    void onLePwdOrCaptchaTextChanged(const QString &text);
    void onLePwdOrCaptchaEditingFinished();
    void onHideLe1Prompt();
    void onHideLe2Prompt();
    void onBtnCaptchaClicked();
    void onBtnCaptchaTimeout();
    void onBtnClose();
    void onBtnSwitchPasswordOrCaptchaLoadClicked();
    void onLinkBtnNotesClicked();
    void onBtnLoginClicked();
    void onAPILoginResult(QJsonObject result);
    void onAPILoginMultiErrorMsg(QString errorMsg);
    void onAPILoginResultNetError(int err_code);
    void onHideMainWindow();
    void onAPIVerificationCodeResult(bool is_success, int error_code);
    void onUpdateLoginText();
    void onPressKeyEnterDelay();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildUi();
    void addDot(const QString &id, const QJsonObject &value);
    bool countdownRunning() const;

    QWidget *main_widget = nullptr;
    QPushButton *btn_close = nullptr;
    QWidget *wd_number = nullptr;
    QLabel *lb_error_number = nullptr;
    kwologin::LineEdit *le_phone_umber = nullptr;
    QPushButton *btn_delete = nullptr;
    QWidget *wd_code = nullptr;
    QLabel *lb_error_code = nullptr;
    kwologin::LineEdit *le_password_or_captcha = nullptr;
    QPushButton *btn_captcha = nullptr;
    QPushButton *btn_login = nullptr;
    QPushButton *btn_switch_password_or_captcha_load = nullptr;
    QPushButton *link_btn_notes = nullptr;
    QPushButton *link_btn_notes_1 = nullptr;
    QPushButton *link_btn_notes_2 = nullptr;

    bool dragging = false;
    QPoint dragOffset;
    // 1 is password login and 2 is SMS code login; updateLoadTypeUi() sets up the fields for these
    // two values only.
    int loadType = 2;
    int appType = -1;
    QTimer *countdownTimer = nullptr;
    // Becomes true with the first code sent successfully; until then a code login is refused
    // without a request.
    bool codeSent = false;
    QDateTime codeSentTime;
    QTimer *dotTimer = nullptr;
    // Set when this window sends a login; before that, login results are ignored.
    bool loginPending = false;
    // A login request is under way: no second one starts until it ends.
    bool loginInFlight = false;
    // False for two seconds after Enter has started a login attempt.
    bool enterAllowed = true;
    // Created without a parent and deleted in the destructor.
    WeakPwdWarningDlg *weakPwdDialog = nullptr;
    // Replaceable, so the age of a code can be tested without waiting.
    std::function<QDateTime()> now;
};
