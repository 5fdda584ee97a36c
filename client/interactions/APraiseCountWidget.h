#pragma once

#include <trellis/ABaseStyleWidget.h>

class AnimationButton;
class QLabel;

// The thumb-up button with its count badge. The badge only grows; above the
// cap it reads "<cap>+".
class APraiseCountWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit APraiseCountWidget(const QString &picturePrefix, QWidget *parent = nullptr);

    void addCount(int n);
    // A total below the shown count leaves the badge as it is.
    void setCount(int n);
    void setMaxCount(int cap);

    int count() const { return m_count; }
    QString badgeText() const;
    AnimationButton *button() const { return m_button; }

signals:
    void sigPraiseClicked();

private:
    void showCount();

    AnimationButton *m_button;
    QLabel *m_badge;
    int m_cap = 999;
    int m_count = 0;
};
