#pragma once

#include "login/login_global.h"

#include <QJsonObject>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>

class LoginMainWindow;
class KwoTeacherLogin;

// Entry point of the login library: the host program picks the kind of
// login window (student or teacher), shows it and receives the result.
class LOGIN_EXPORT Login : public QObject
{
    Q_OBJECT
public:
    enum AppType : int {
        Teacher = 0,
        Student = 1,
    };

    explicit Login(QObject *parent = nullptr);
    ~Login() override;

    void SetAppType(int type);
    void SetAppType(Login::AppType type, const QString &icon, const QString &title);

    void Show();
    void Hide();
    void Move(const QPoint &pos);

    // Teacher window: pre-fills account and password.
    void SetDefaultUserMsg(const QString &account, const QString &password);
    // Student window: a valid mobile number becomes the phone field's text.
    void SetDefaultUserMsg(const QString &name, const QPixmap &picture);

    void SetETPublicParam(const QString &appVersion);
    void SetTeacherHost(const QString &adminHost, const QString &teachingHost);

signals:
    void signal_login_result(QJsonObject result);
    void sgnlLoginDone(QJsonObject jsonReply);

private:
    int m_appType = -1;
    LoginMainWindow *m_studentWindow = nullptr;
    KwoTeacherLogin *m_teacherWindow = nullptr;
};
