#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

class KwoNetworkAccessManager;
class QLabel;
class QLineEdit;
class QMovie;
class QPushButton;
class QTimer;

// The teacher's login window. A login fetches the admin service's RSA public
// key, posts the encrypted account and password, then asks the teaching
// service for the teacher's role; the two answers are emitted together and
// the window closes (and deletes itself).
class KwoTeacherLogin : public QWidget
{
    Q_OBJECT
public:
    explicit KwoTeacherLogin(QWidget *parent = nullptr);
    ~KwoTeacherLogin() override;

    void setDefaultUser(const QString &account, const QString &password);
    void setHost(const QString &adminHost, const QString &teachingHost);
    void setVersion(const QString &version);
    void setLoginEnabled(bool enabled);
    QString encryption(const QString &text) const;

    void postPubKey();
    void postLogin();
    void postTeacherType();

    // Watchdog of each request (20000 ms by default).
    void setRequestTimeout(int ms);
    bool spinnerVisible() const;

signals:
    void sgnlLoginDone(QJsonObject jsonReply);

private slots:
    void on_pbClose_clicked();
    void on_pbAccountClear_clicked();
    void on_pbPwdClear_clicked();
    void on_pbPwdVisiable_clicked(bool checked);
    void on_pbLogin_clicked();
    void onHttpReply(QString api, QJsonObject result);
    void onHttpError(QString api, int code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void initUi();
    QJsonObject commonHeaders() const;
    void showIdle();

    QWidget *wdBack = nullptr;
    QPushButton *pbClose = nullptr;
    QLabel *lbTitle = nullptr;
    QLabel *lbError = nullptr;
    QWidget *wdAccount = nullptr;
    QLineEdit *leAccount = nullptr;
    QPushButton *pbAccountClear = nullptr;
    QLabel *label_5 = nullptr;
    QWidget *wdPassword = nullptr;
    QLineEdit *lePassword = nullptr;
    QPushButton *pbPwdClear = nullptr;
    QPushButton *pbPwdVisiable = nullptr;
    QPushButton *pbLogin = nullptr;
    QLabel *lbVersion = nullptr;

    QLabel *spinner = nullptr;
    QMovie *spinnerMovie = nullptr;
    KwoNetworkAccessManager *requestManager = nullptr;
    QString adminHost;
    QString teachingHost;
    QJsonObject loginResult;
    QString publicKey;
    QTimer *accountClearTimer = nullptr;
    QTimer *passwordClearTimer = nullptr;
};
