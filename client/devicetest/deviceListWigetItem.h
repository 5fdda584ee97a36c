/*
 * Pairs a row's widgets with the list item it stands for, so that a click on the widget can select
 * the item.
 */
#pragma once

#include <QWidget>

class QLabel;
class QListWidgetItem;

// One row of the device popup: the device name and a check mark.
class deviceListWigetItem : public QWidget
{
    Q_OBJECT
public:
    deviceListWigetItem(QListWidgetItem *item, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setItemSelectState(bool selected);
    bool isCheckVisible() const;

signals:
    void itemSelected(QString text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_text = nullptr;
    QLabel *m_check = nullptr;
    QWidget *m_back = nullptr;
    // True between a left press on this row and the release that follows.
    bool m_pressed = false;
    // Not owned; may be null, in which case a click only shows the mark and emits.
    QListWidgetItem *m_item = nullptr;
};
