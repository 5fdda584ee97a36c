#pragma once

#include <trellis/PopupWidget.h>

class QPushButton;
class QVBoxLayout;

// The white list of entry buttons that a course filter drop-down opens.
class CourseComboxPopupWidget : public PopupWidget
{
    Q_OBJECT
public:
    explicit CourseComboxPopupWidget(QWidget *parent = nullptr);

    void addItem(const QString &text);
    void clearItems();
    int itemCount() const;
    QPushButton *itemButton(int index) const;

signals:
    void itemChanged(const QString &text);

private:
    QVBoxLayout *m_itemsLayout = nullptr;
};
