#pragma once

#include <QLineEdit>

namespace kwologin {

// A line edit that reports gaining and losing the focus.
class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEdit(QWidget *parent = nullptr);

signals:
    void signal_focussed(bool has_focus);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace kwologin
