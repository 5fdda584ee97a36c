#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QVariantMap>

class ABorderLabel;
class QTextBrowser;

// The speech bubble of one dialogue line: an outline, two side circles and
// a face with the sentence between two icons; highlighted while the line is
// the current one. Short sentences give a narrow bubble, long ones wrap at
// 360 px.
class ATalkContentWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit ATalkContentWidget(QWidget *parent = nullptr);

    // Shows the record's "textContent" as plain text.
    void setItemData(const QVariantMap &item);
    void setHighlighted(bool highlighted);

    QVariantMap itemData() const { return m_item; }
    QTextBrowser *textBox() const { return m_text; }
    QWidget *face() const { return m_face; }
    ABorderLabel *leftIcon() const { return m_leftIcon; }
    ABorderLabel *rightIcon() const { return m_rightIcon; }
    QWidget *leftCircle() const { return m_circleLeft; }
    QWidget *rightCircle() const { return m_circleRight; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initUI();

    ABorderLabel *m_leftIcon = nullptr;
    ABorderLabel *m_rightIcon = nullptr;
    QWidget *m_face = nullptr;
    QWidget *m_circleLeft = nullptr;
    QWidget *m_circleRight = nullptr;
    QVariantMap m_item;
    QTextBrowser *m_text = nullptr;
};
