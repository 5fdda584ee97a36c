/*
 * Holds one Param object, built on first use, behind static functions. createDotbook() has to come
 * before setPublicParam(), which returns without effect while there is no Dotbook.
 */
#include "login/Param.h"

#include <dotbook/Dotbook.h>

namespace {
// Created while the library is loaded, before any Login exists.
Param *const g_param = Param::instance();
} // namespace

Param *Param::instance()
{
    static Param *const param = new Param;
    return param;
}

void Param::createDotbook()
{
    auto *book = new Dotbook(nullptr);
    instance()->m_dotbook = book;
    book->SetClassID(QString());
}

Dotbook *Param::dotbook()
{
    return instance()->m_dotbook;
}

void Param::setPublicParam(const QString &appVersion)
{
    Dotbook *book = dotbook();
    if (!book)
        return;
    ETPublicParam param;
    param.u2 = QString();
    param.rpad = 1;
    param.channelType = 1;
    param.os = QStringLiteral("windows");
    param.app_ver = appVersion;
    param.pd = QStringLiteral("tBnqRu");
    book->SetPublicParam(param);
}

LoginParam Param::loginParam()
{
    // Returned by value: a copy taken for a request does not change when setLoginParam() runs
    // later.
    return instance()->m_loginParam;
}

void Param::setLoginParam(int loginType, const QString &username, const QString &password, const QString &validateCode)
{
    // Overwrites four fields through a reference; loginSystem is not among them and keeps its
    // default.
    LoginParam &p = instance()->m_loginParam;
    p.loginType = loginType;
    p.username = username;
    p.password = password;
    p.validateCode = validateCode;
}
