#pragma once

#include <QPushButton>

// A flat button that wraps one tab's content widget.
class ATabLabel : public QPushButton
{
    Q_OBJECT
public:
    ATabLabel(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

private:
    QWidget *m_content;
};
