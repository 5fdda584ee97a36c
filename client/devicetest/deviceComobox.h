#pragma once

#include <QLineEdit>
#include <QMap>

class deviceListWidet;

// A read-only line edit with an arrow that opens a popup list of devices;
// reports the id of the device picked.
class deviceComobox : public QLineEdit
{
    Q_OBJECT
public:
    explicit deviceComobox(QWidget *parent = nullptr);

    void addItem(const QString &name, const QString &id);
    void clear();
    void setCurrentIndex(int row);
    void showPopup();

    deviceListWidet *popup() const { return m_popup; }

signals:
    void sendIdSignal(QString id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    deviceListWidet *m_popup = nullptr;
    QMap<QString, QString> m_ids;
};
