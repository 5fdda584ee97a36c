#pragma once

#include <trellis/ABaseStyleWidget.h>

class QLabel;

// The name tag under a team card, with the optional "我组" mark.
class ATeamNameWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit ATeamNameWidget(QWidget *parent = nullptr);

    void setTeamName(const QString &name);
    void setMyGroupTagVisible(bool visible);

    QLabel *nameLabel() const { return m_name; }
    QLabel *markLabel() const { return m_mark; }

private:
    QLabel *m_mark;
    QLabel *m_name;
};
