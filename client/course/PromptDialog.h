#pragma once

#include <QDialog>
#include <QJsonObject>

class QGraphicsDropShadowEffect;
class QLabel;
class QPushButton;

// The consent card shown before a lesson that asks for it: title, text,
// links to the user agreement and the privacy policy, and the answers
// "不同意" and "同意". An answer is sent as signalResult and as a dot; then
// the dialog closes and deletes itself. Closing it any other way answers
// nothing.
class PromptDialog : public QDialog
{
    Q_OBJECT
public:
    PromptDialog(const QJsonObject &prompt, const QJsonObject &lesson, QWidget *parent = nullptr);

    // Base URL of the agreement pages: [Host] webHost of the program
    // folder's version.ini (shared with the login window), a built-in one
    // when unset.
    static QString agreementHost();

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *contentLabel() const { return m_contentLabel; }
    QPushButton *agreeButton() const { return m_agreeButton; }
    QPushButton *disagreeButton() const { return m_disagreeButton; }
    QPushButton *userAgreementLink() const { return m_userAgreementLink; }
    QPushButton *privacyLink() const { return m_privacyLink; }

signals:
    void signalResult(bool isAccept);
    void sigAddDot(const QString &et_event, const QString &value);
    void signalRequestForLiving(const QJsonObject &consent);
    void signalUserKickOff(const QString &errorCode);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onConsentBtnClicked();
    void openUserAgreement();
    void openPrivacyAgreement();

private:
    static constexpr int TitlePixels = 24;
    static constexpr int MinTitlePixels = 16;

    // Sizes and places the title so that it shows whole.
    void fitTitle();
    QPushButton *makeLink(const QString &text, int x);
    QPushButton *makeAnswerButton(const QString &text, int x, int width, const QString &style);

    QLabel *m_titleLabel = nullptr;
    QPushButton *m_agreeButton = nullptr;
    QPushButton *m_disagreeButton = nullptr;
    QLabel *m_contentLabel = nullptr;
    QString m_apiHost;
    QGraphicsDropShadowEffect *m_shadow = nullptr;
    QPushButton *m_userAgreementLink = nullptr;
    QPushButton *m_privacyLink = nullptr;
    QJsonObject m_lesson;
};
