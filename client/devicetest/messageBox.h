#pragma once

#include <QDialog>
#include <QJsonObject>

class QLabel;
class QPushButton;

// A small frameless modal box: an icon, one line of text and two buttons,
// texts from a JSON object ("title", "icon", "leftBtn", "rightBtn").
class messageBox : public QDialog
{
    Q_OBJECT
public:
    explicit messageBox(const QJsonObject &params, QWidget *parent = nullptr);
    ~messageBox() override;

    // 1 when the right button closed the box, 0 otherwise.
    int showModal();

    QString text() const { return m_text; }
    QPushButton *leftButton() const { return m_leftBtn; }
    QPushButton *rightButton() const { return m_rightBtn; }
    QLabel *textLabel() const { return m_textLabel; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void onOkClicked();
    void onCancelClicked();

private:
    QString m_text;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QPushButton *m_leftBtn = nullptr;
    QPushButton *m_rightBtn = nullptr;
    int m_result = 0;
    bool m_pressed = false;
    QPoint m_pressPoint;
    QWidget *m_back = nullptr;
    QJsonObject m_params;
};
