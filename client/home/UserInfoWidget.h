/*
 * Declares a user card popup that leaves switching accounts to its owner, by signal, but quits the
 * application on its own when logging out.
 */
#pragma once

#include <trellis/PopupWidget.h>

class AHighDefinitionIcon;
class QLabel;
class QPushButton;

// The popup under the user button: large photo, name, "切换账号" and
// "退出登录".
class UserInfoWidget : public PopupWidget
{
    Q_OBJECT
public:
    explicit UserInfoWidget(QWidget *parent = nullptr);

    AHighDefinitionIcon *photo() const { return m_photo; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QPushButton *changeUserButton() const { return m_changeUserButton; }
    QPushButton *logoutButton() const { return m_logoutButton; }

signals:
    void signalChangeUser();

public slots:
    // An empty path is ignored and the present photo kept, while setName takes an empty text as it
    // is.
    void resetStudentPhoto(const QString &path);
    void setName(const QString &name);

private:
    void initUI();

    AHighDefinitionIcon *m_photo = nullptr;
    QLabel *m_nameLabel = nullptr;
    QPushButton *m_changeUserButton = nullptr;
    QPushButton *m_logoutButton = nullptr;
};
