#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// A vertically scrolling column of item widgets of equal height. The
// container is sized by the list: its height from the items, its width from
// the scroll area less the scroll-bar allowance and the right space.
class AListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AListWidget(QWidget *parent = nullptr);

    void addWidget(QWidget *widget);
    void clear();
    int count() const;
    QWidget *getWidget(int index) const;
    void setSpacing(int spacing);
    // Ignored when negative; takes effect at the next resize.
    void setRightSpace(int space);
    void setScrollBarStyleSheet(const QString &styleSheet);

    QWidget *container() const { return m_container; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_scrollArea;
    QWidget *m_container;
    QVBoxLayout *m_itemsLayout;
    int m_rightSpace = 0;
    int m_scrollBarAllowance = 10;
};
