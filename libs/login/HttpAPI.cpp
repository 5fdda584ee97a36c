/*
 * Sends the login and the verification code request to the passport host and turns their answers
 * into signals. Both go through post, which attaches a watchdog; the handlers find it again
 * through sender() and release it with deleteLater. A login can end as a filled object, an empty
 * object, a message of its own or an error code. The error code comes from the watchdog's signals
 * before finished arrives, so onAPILogin then emits nothing more. The code request reports through
 * one signal, whatever the outcome.
 */
#include "login/HttpAPI.h"

#include "login/HttpAPIReply.h"
#include "common/LogMask.h"
#include "login/LoginSettings.h"
#include "login/Param.h"
#include "common/RetiredNetworkManager.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace kwologin {

namespace {
const char kLoginPath[] = "/surrogates/passport/user/login";
const char kVerificationCodePath[] = "/surrogates/validate/code/verificationCode";

bool isMultiLoginError(int code)
{
    return code == 1002 || code == 1016 || code == 11040;
}

// A reply is logged masked and cut to its first characters.
constexpr int kLoggedChars = 2048;

// Masking comes before the cut, so a value lying across the limit is still seen whole by the mask.
// A masked text of 3000 characters keeps its first 2048; the size added is that of the raw data in
// bytes, not of the text.
QString masked(const QByteArray &data)
{
    const QString text = kwo::LogMask::maskText(QString::fromUtf8(data));
    if (text.size() <= kLoggedChars)
        return text;
    return text.left(kLoggedChars) + QStringLiteral("... (%1 bytes)").arg(data.size());
}
} // namespace

// Created at the first call and never deleted, so the network manager is not torn down during
// static destruction.
HttpAPI *HttpAPI::instance()
{
    static HttpAPI *const api = new HttpAPI;
    return api;
}

HttpAPI::HttpAPI()
    : manager(new QNetworkAccessManager)
{
}

// The watchdog returned has no parent: the finished handler must release it, and that deletes the
// network reply too, as its child.
HttpAPIReply *HttpAPI::post(const QNetworkRequest &request, const QByteArray &body)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    if (manager->networkAccessible() == QNetworkAccessManager::NotAccessible) {
        // Earlier replies still use the old manager (their watchdog may abort
        // them): it goes only after the last of them.
        kwo::RetiredNetworkManager::retire(manager);
        // Replaced before the post below, so the request at hand already goes through the new
        // manager.
        manager = new QNetworkAccessManager;
    }
    QT_WARNING_POP
    QNetworkReply *networkReply = manager->post(request, body);
    kwo::RetiredNetworkManager::track(networkReply);
    auto *reply = new HttpAPIReply;
    // Set before setReply, which starts the timer. A later change of replyTimeout leaves requests
    // under way as they are.
    reply->setTimeoutInterval(replyTimeout);
    reply->setReply(networkReply);
    return reply;
}

void HttpAPI::requestLogin()
{
    const LoginParam param = Param::loginParam();
    QNetworkRequest request(QUrl(LoginSettings::passportHost() + QLatin1String(kLoginPath)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    QJsonObject body;
    body.insert(QStringLiteral("loginType"), param.loginType);
    // Type 1 sends the password as the hex text of its MD5 digest, type 2 sends the SMS code. Any
    // other type sends neither, only the login system and the user name.
    if (param.loginType == 1) {
        const QByteArray md5 = QCryptographicHash::hash(param.password.toLatin1(), QCryptographicHash::Md5);
        body.insert(QStringLiteral("password"), QString::fromLatin1(md5.toHex()));
    } else if (param.loginType == 2) {
        body.insert(QStringLiteral("validateCode"), param.validateCode);
    }
    body.insert(QStringLiteral("loginSystem"), param.loginSystem);
    body.insert(QStringLiteral("username"), param.username);

    HttpAPIReply *reply = post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &HttpAPIReply::finished, this, &HttpAPI::onAPILogin);
    connect(reply, &HttpAPIReply::signal_error, this, &HttpAPI::onAPILoginError);
    // A time-out is reported as -1, which no QNetworkReply error code uses, so receivers can tell
    // it from a network error.
    connect(reply, &HttpAPIReply::signal_time_out, this, [this]() {
        qDebug() << "error: http timeout.";
        emit signal_api_login_result_error(-1);
    });
}

void HttpAPI::requestVerificationCode(const QString &phone)
{
    const QString text = QStringLiteral("%1?telephone=%2&businessType=%3")
                             .arg(LoginSettings::passportHost() + QLatin1String(kVerificationCodePath), phone,
                                  QStringLiteral("login"));
    QNetworkRequest request(QUrl(text, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // The phone number stays out of the log.
    qDebug() << "Get Verification Code";

    HttpAPIReply *reply = post(request, QByteArray());
    // Only finished is connected. A network error or a time-out also ends in finished, and the
    // handler judges the request by the data it can still read.
    connect(reply, &HttpAPIReply::finished, this, &HttpAPI::onAPIVerificationCode);
}

void HttpAPI::onAPILogin()
{
    auto *reply = qobject_cast<HttpAPIReply *>(sender());
    if (!reply || !reply->networkReply()) {
        emit signal_api_login_result(QJsonObject());
        return;
    }
    if (reply->tooLarge()) {
        // The cancellation has been reported as the failed login.
        reply->deleteLater();
        return;
    }
    // The data and the failed flag are copied out before the release. deleteLater is needed rather
    // than delete, because the watchdog is still emitting the signal that called this slot.
    const QByteArray data = reply->networkReply()->readAll();
    const bool alreadyReported = reply->failed();
    reply->deleteLater();
    qDebug() << QStringLiteral("APIReply Login Data:%1").arg(masked(data));
    if (alreadyReported) {
        // A network error or time-out has been reported already. A body
        // that came with it (a gateway's error page, whatever arrived
        // before a time-out's abort) makes it no refused login.
        return;
    }
    if (data.isEmpty()) {
        // An empty answer without an error is a failed login.
        qDebug() << "APIReply Login Data is empty";
        emit signal_api_login_result(QJsonObject());
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        qDebug() << "APIReply Login json error";
        emit signal_api_login_result(QJsonObject());
        return;
    }
    const QJsonObject object = doc.object();
    // A status that is missing or not a number counts as 0 and so as a refused login.
    if (object.value(QStringLiteral("status")).toInt(0) == 1) {
        const QJsonObject body = object.value(QStringLiteral("body")).toObject();
        const QJsonArray userIds = body.value(QStringLiteral("businessUserId")).toArray();
        QJsonObject result;
        // The id is taken from the raw bytes, not from the parsed object, so its digits arrive as
        // text whether the reply has them quoted or as a bare number.
        result.insert(QStringLiteral("ry_id"), extractRyId(data));
        // Only the first business user id is used; the result holds an empty string when the array
        // is missing or empty.
        result.insert(QStringLiteral("user_id"), userIds.isEmpty() ? QString() : userIds.first().toString());
        result.insert(QStringLiteral("token"), body.value(QStringLiteral("kwoProof")).toString());
        result.insert(QStringLiteral("refreshToken"), body.value(QStringLiteral("refreshToken")).toString());
        emit signal_api_login_result(result);
        return;
    }

    const int errorCode = object.value(QStringLiteral("errorCode")).toInt(0);
    const QString errorMessage = object.value(QStringLiteral("errorMessage")).toString();
    qDebug() << "onAPILogin_errorCode" << errorCode;
    qDebug() << QStringLiteral("APIReply Login error,errorCode:%1,errorMessage:%2").arg(errorCode).arg(errorMessage);
    // The server's message reaches the receivers only for these codes, such as 1016. Other
    // refusals give an empty object, and their message goes to the log alone.
    if (isMultiLoginError(errorCode))
        emit signal_api_loginMultiErrorMsg(errorMessage);
    else
        emit signal_api_login_result(QJsonObject());
}

void HttpAPI::onAPILoginError(QString err_str, int err_code)
{
    qDebug() << QStringLiteral("API Login Error,Msg: %1,Code: %2").arg(err_str).arg(err_code);
    emit signal_api_login_result_error(err_code);
}

void HttpAPI::onAPIVerificationCode()
{
    auto *reply = qobject_cast<HttpAPIReply *>(sender());
    if (!reply || !reply->networkReply())
        return;
    // A reply cut off for its size ends like a failed one: nothing read.
    const QByteArray data = reply->tooLarge() ? QByteArray() : reply->networkReply()->readAll();
    reply->deleteLater();
    qDebug() << "Get Verification Code Reply:" << masked(data);

    // Failures without a server code get a fixed number: 0 for an empty answer, 1 for one that is
    // not a JSON object. Success carries 0 as well, so receivers must look at the flag first.
    if (data.isEmpty()) {
        qDebug() << "Get Verification Code Reply is empty";
        emit signal_api_verification_code_result(false, 0);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        qDebug() << "Get Verification Code Reply json error";
        emit signal_api_verification_code_result(false, 1);
        return;
    }
    const QJsonObject object = doc.object();
    if (object.value(QStringLiteral("status")).toInt(0) == 1) {
        emit signal_api_verification_code_result(true, 0);
        return;
    }
    const int errorCode = object.value(QStringLiteral("errorCode")).toInt(0);
    qDebug() << QStringLiteral("Get Verification Code Reply error,errorCode:%1,errorMessage:%2")
                    .arg(errorCode)
                    .arg(object.value(QStringLiteral("errorMessage")).toString());
    emit signal_api_verification_code_result(false, errorCode);
}

// In {"ryId":"123"} the key is found at offset 2, the scan starts at 6, skips the quotes and the
// colon, and takes offsets 9 to 11, giving 123. The result is empty when the key is missing, no
// digit follows it, or the digits run up to the end of the data.
QString HttpAPI::extractRyId(const QByteArray &data)
{
    // The first key decides: the first run of digits after it is the id
    // when something follows it. A later key could only lead to the same
    // run (a key ends in a letter), so there is nothing more to look at.
    static const QByteArray key("ryId");
    const int p = data.indexOf(key, 1);
    if (p < 0)
        return QString();
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    int begin = p + key.size();
    while (begin < data.size() && !isDigit(data.at(begin)))
        ++begin;
    int end = begin;
    while (end < data.size() && isDigit(data.at(end)))
        ++end;
    if (end == begin || end == data.size())
        return QString();
    const QByteArray digits = data.mid(begin, end - begin);
    qDebug() << "ryId:" << digits;
    return QString::fromLatin1(digits);
}

} // namespace kwologin
