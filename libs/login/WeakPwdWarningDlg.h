#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Shown instead of completing a password login whose password is weak: the
// student either opens the reset-password page or goes back.
class WeakPwdWarningDlg : public QDialog
{
    Q_OBJECT
public:
    explicit WeakPwdWarningDlg(QWidget *parent = nullptr);

    void setUserName(const QString &phone);
    QString userName() const { return m_userName; }
    // The reset-password page for the stored phone number.
    QString resetPasswordUrl() const;

private:
    void onButtonClicked();

    QWidget *main_widget = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QPushButton *btn_return = nullptr;
    QPushButton *btn_reset_pwd = nullptr;
    QString m_userName;
};
