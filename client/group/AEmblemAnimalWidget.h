#pragma once

#include <QWidget>

class ABorderLabel;
class QPropertyAnimation;

// The scoreboard's small team emblem with its animal and the draw badge
// that pops in, stays a moment and shrinks away.
class AEmblemAnimalWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AEmblemAnimalWidget(QWidget *parent = nullptr);

    void setEmblemImage(const QString &path);
    void setAnimalImage(const QString &path);
    // Pops the draw badge in; sigResultAnimationFinished once it is gone.
    void showDraw();

    ABorderLabel *emblem() const { return m_emblem; }
    ABorderLabel *animal() const { return m_animal; }
    ABorderLabel *drawBadge() const { return m_draw; }

signals:
    void sigResultAnimationFinished();

private:
    void onDrawAnimationFinished();

    ABorderLabel *m_emblem;
    ABorderLabel *m_animal;
    ABorderLabel *m_draw;
    QPropertyAnimation *m_drawAnimation;
};
