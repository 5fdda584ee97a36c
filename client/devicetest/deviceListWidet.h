#pragma once

#include <QMap>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class deviceListWigetItem;

// The popup list of a device drop-down: one row per device.
class deviceListWidet : public QWidget
{
    Q_OBJECT
public:
    explicit deviceListWidet(QWidget *parent = nullptr);

    void addItem(const QString &name);
    void clear();
    // Selects a row that was added (other rows are ignored).
    void setCurrentIndex(int row);

    QListWidget *listWidget() const { return m_list; }
    deviceListWigetItem *rowWidget(int row) const;

signals:
    void itemChanged(QString name);

public slots:
    void processSelected(QString name);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QListWidget *m_list = nullptr;
    QMap<int, QListWidgetItem *> m_rows;
    int m_rowCount = 0;
};
