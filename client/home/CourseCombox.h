#pragma once

#include <trellis/PopupBtn.h>

class CourseComboxPopupWidget;
class QLabel;

// The drop-down button that filters the course cards: it shows the chosen
// entry's text and opens a list of entries beneath it.
class CourseCombox : public PopupBtn
{
    Q_OBJECT
public:
    explicit CourseCombox(QWidget *parent = nullptr);

    void addItem(const QString &text);
    void clearItems();
    void setText(const QString &text);
    QString labelText() const;
    QFont textFont() const;
    void setTextFont(const QFont &font);

    CourseComboxPopupWidget *popup() const { return m_popup; }
    QLabel *label() const { return m_label; }

signals:
    void signalSelectedText(const QString &text);

private slots:
    void showPopup();

private:
    CourseComboxPopupWidget *m_popup = nullptr;
    QLabel *m_label = nullptr;
};
