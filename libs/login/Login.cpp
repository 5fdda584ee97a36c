/*
 * Puts a teacher and a student login window behind one object. SetAppType() selects the kind and
 * creates its window on first use, so it has to be called first; most other calls go to the window
 * of the selected kind and do nothing while there is none. Results come back through signals
 * connected when the window is created.
 */
#include <login/Login.h>

#include "login/KwoTeacherLogin.h"
#include "login/LoginMainWindow.h"
#include "login/Param.h"

#include <dotbook/Dotbook.h>

#include <QDebug>
#include <QIcon>

Login::Login(QObject *parent)
    : QObject(parent)
{
    Param::createDotbook();
}

Login::~Login() = default;

void Login::SetAppType(int type)
{
    // Empty icon and title leave the window's own defaults in place.
    SetAppType(static_cast<Login::AppType>(type), QString(), QString());
}

void Login::SetAppType(Login::AppType type, const QString &icon, const QString &title)
{
    m_appType = type;
    if (type == Teacher) {
        // An existing teacher window is kept as it is; icon and title count only when it is
        // created.
        if (m_teacherWindow)
            return;
        m_teacherWindow = new KwoTeacherLogin(nullptr);
        if (!icon.isEmpty())
            m_teacherWindow->setWindowIcon(QIcon(icon));
        if (!title.isEmpty())
            m_teacherWindow->setWindowTitle(title);
        // The teacher window deletes itself on closing. Resetting the pointer lets the null checks
        // below hold and makes the next SetAppType() build a new window.
        connect(m_teacherWindow, &QObject::destroyed, this, [this]() { m_teacherWindow = nullptr; });
        connect(m_teacherWindow, &KwoTeacherLogin::sgnlLoginDone, this, &Login::sgnlLoginDone);
    } else if (type == Student) {
        if (!m_studentWindow) {
            m_studentWindow = new LoginMainWindow(nullptr);
            if (!icon.isEmpty())
                m_studentWindow->setWindowIcon(QIcon(icon));
            if (!title.isEmpty())
                m_studentWindow->setWindowTitle(title);
            connect(m_studentWindow, &LoginMainWindow::signal_login, this, &Login::signal_login_result);
        }
        // Unlike icon and title, the type is passed on at each call.
        m_studentWindow->setAppType(type);
    }
}

void Login::Show()
{
    if (m_appType == Teacher) {
        if (m_teacherWindow)
            m_teacherWindow->show();
    } else if (m_appType == Student) {
        if (Dotbook *book = Param::dotbook())
            book->AddDot(QStringLiteral("KWOZXJSDZXZB_38"), QString());
        if (m_studentWindow)
            m_studentWindow->show();
    }
    qDebug() << "Login::Show";
}

void Login::Hide()
{
    if (m_appType == Teacher && m_teacherWindow)
        m_teacherWindow->hide();
    else if (m_appType == Student && m_studentWindow)
        m_studentWindow->hide();
}

void Login::Move(const QPoint &pos)
{
    if (m_appType == Teacher && m_teacherWindow)
        m_teacherWindow->move(pos);
    else if (m_appType == Student && m_studentWindow)
        m_studentWindow->move(pos);
}

void Login::SetDefaultUserMsg(const QString &account, const QString &password)
{
    if (m_appType == Teacher && m_teacherWindow)
        m_teacherWindow->setDefaultUser(account, password);
}

void Login::SetDefaultUserMsg(const QString &name, const QPixmap &picture)
{
    // Depends only on the student window existing, not on the selected type.
    if (m_studentWindow)
        m_studentWindow->setDefaultUserMsg(name, picture);
}

void Login::SetETPublicParam(const QString &appVersion)
{
    Param::setPublicParam(appVersion);
    // A teacher window created later does not get this version; it needs another call.
    if (m_teacherWindow)
        m_teacherWindow->setVersion(appVersion);
}

void Login::SetTeacherHost(const QString &adminHost, const QString &teachingHost)
{
    if (m_appType == Teacher && m_teacherWindow)
        m_teacherWindow->setHost(adminHost, teachingHost);
}
