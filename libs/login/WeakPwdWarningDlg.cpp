/*
 * Builds the weak-password dialog in code and, on a click, opens the reset page in the system
 * browser or just goes away. setUserName() has to be called before the click, since the stored
 * phone number is put into the URL at that moment.
 */
#include "login/WeakPwdWarningDlg.h"

#include "login/FramelessCard.h"
#include "login/LoginSettings.h"

#include <QColor>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

WeakPwdWarningDlg::WeakPwdWarningDlg(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("WeakPwdWarningDlg"));
    resize(400, 300);

    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(10, 10, 10, 10);

    main_widget = new QWidget(this);
    main_widget->setObjectName(QStringLiteral("main_widget"));
    gridLayout->addWidget(main_widget, 0, 0);

    label = new QLabel(main_widget);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("label"));
    // Children are placed by fixed coordinates inside the card, which is 380 wide: 400 less the
    // two margins of 10. The buttons span 50 to 170 and 210 to 330, which leaves 50 free on both
    // sides.
    label->setGeometry(0, 20, 380, 30);
    label->setAlignment(Qt::AlignCenter);

    label_2 = new QLabel(main_widget);
    label_2->setTextFormat(Qt::PlainText);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(20, 70, 340, 100);
    label_2->setWordWrap(true);

    btn_return = new QPushButton(main_widget);
    btn_return->setObjectName(QStringLiteral("btn_return"));
    btn_return->setGeometry(50, 190, 120, 50);

    btn_reset_pwd = new QPushButton(main_widget);
    btn_reset_pwd->setObjectName(QStringLiteral("btn_reset_pwd"));
    btn_reset_pwd->setGeometry(210, 190, 120, 50);

    setWindowTitle(QStringLiteral("WeakPwdWarningDlg"));
    label->setText(tr("提示"));
    label_2->setText(tr("您设置的密码过于简单，请修改为至少包含8位字符的数字与字母组合"));
    btn_return->setText(tr("返回"));
    btn_reset_pwd->setText(tr("马上修改"));

    // The rules select widgets by object name, so renaming one loses its style. A radius of 25 is
    // half the buttons' height of 50 and gives them round ends.
    setStyleSheet(
        QStringLiteral("QWidget#main_widget{background:#ffffff;border-radius:6px;}"
                       "QLabel#label{color:#000000;font-size:20px;}"
                       "QLabel#label_2{color:#000000;font-size:15px;}"
                       "QPushButton#btn_return{border:1px solid #F1F5F9;border-radius:25px;background:#F1F5F9;"
                       "color:black;font-size:12px;}"
                       "QPushButton#btn_reset_pwd{border:1px solid #20D278;border-radius:25px;background:#20D278;"
                       "color:white;font-size:12px;}"));

    kwologin::FramelessCard::decorate(this, main_widget);

    connect(btn_reset_pwd, &QPushButton::clicked, this, &WeakPwdWarningDlg::onButtonClicked);
    connect(btn_return, &QPushButton::clicked, this, &WeakPwdWarningDlg::onButtonClicked);
}

void WeakPwdWarningDlg::setUserName(const QString &phone)
{
    m_userName = phone;
}

QString WeakPwdWarningDlg::resetPasswordUrl() const
{
    // arg() applies to the middle literal only, so a percent sign in a configured host is left
    // alone.
    return LoginSettings::accountHost()
           + QStringLiteral("/forget-password.html#/resetpassword?username=%1&source=").arg(m_userName)
           + LoginSettings::webHost();
}

void WeakPwdWarningDlg::onButtonClicked()
{
    // Both buttons share this slot and sender() tells them apart, so it works only when called
    // through their signals. Either way the dialog is hidden, and the object keeps its phone
    // number.
    if (sender() == btn_reset_pwd)
        QDesktopServices::openUrl(QUrl(resetPasswordUrl(), QUrl::TolerantMode));
    hide();
}
