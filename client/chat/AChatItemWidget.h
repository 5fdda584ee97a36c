#pragma once

#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QTextEdit;

// One line of the chat list: a read-only rich-text view holding the role
// prefix, an optional answer-combo picture and the message with its emoji
// pictures. In overlay lists (list types 0 and 2) it is a dark bubble at the
// right that is only as wide as its text; in side panels it spans the line.
// The wheel over a line scrolls the list, never the line.
class AChatItemWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AChatItemWidget(QWidget *parent = nullptr);

    // Replaces the line's opacity effect by a new one with that opacity.
    void setOpacity(double opacity);
    // 1.0 while the line has no opacity effect.
    double opacity() const;

    // Builds the line. `html` is the message already passed through the emoji
    // replacement and escaping; `name` is plain text (escaped here). Roles: 0
    // system, 1 own, 2 lecturer, 3 tutor, anything else another member.
    void setMessage(const QString &name, const QString &html, int role, int listType, int theme);

    QTextEdit *textView() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool isBubble() const { return m_listType == 0 || m_listType == 2; }
    // The view's size for its text at the line's width.
    void fitToText();
    void fitHeightToText(int lineWidth);
    void fitBubble();

    int m_extraHeight = 0;
    int m_extraWidth = 0;
    QTextEdit *m_view = nullptr;
    int m_theme = 0;
    int m_listType = -1;
    QGraphicsOpacityEffect *m_effect = nullptr;
};
