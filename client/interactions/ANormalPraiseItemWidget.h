#pragma once

#include <QWidget>

class QLabel;

// One name on the normal praise board; the student's own name is highlighted.
class ANormalPraiseItemWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int NameWidthLimit = 112;

    explicit ANormalPraiseItemWidget(QWidget *parent = nullptr);

    void setName(const QString &name);
    void setHighlight(bool highlight);

    QLabel *nameLabel() const { return m_name; }
    bool isHighlighted() const { return m_highlighted; }

private:
    QLabel *m_name;
    bool m_highlighted = false;
};
