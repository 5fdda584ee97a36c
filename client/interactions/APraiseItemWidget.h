#pragma once

#include <QWidget>

class ABorderLabel;
class QLabel;

// One name on the cartoon praise board; the student's own name gets the
// "me" badge and turns green.
class APraiseItemWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int NameWidthLimit = 120;

    explicit APraiseItemWidget(QWidget *parent = nullptr);

    void setName(const QString &name);
    void setIsMe(bool isMe);

    QLabel *nameLabel() const { return m_name; }
    ABorderLabel *badge() const { return m_badge; }

private:
    QWidget *m_badgeSlot;
    ABorderLabel *m_badge = nullptr;
    QLabel *m_name;
};
