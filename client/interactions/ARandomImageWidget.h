#pragma once

#include <QWidget>

class QGraphicsScene;
class QGraphicsView;

// A 150 x 370 strip in which every addRandomAnimation sends one praise
// picture up from the bottom edge to the top, swaying sideways, growing in
// and fading out over a second. The pictures 1 to 9 come in turn. The scene's
// origin is the strip's centre.
class ARandomImageWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RiseMs = 1000;
    static constexpr int CleanUpDelayMs = 100;
    static constexpr int PathSteps = 370;

    explicit ARandomImageWidget(QWidget *parent = nullptr);

    QGraphicsScene *scene() const { return m_scene; }
    int pictureIndex() const { return m_pictureIndex; }
    QString lastPicturePath() const { return m_lastPicture; }

public slots:
    void addRandomAnimation();

private:
    QGraphicsScene *m_scene;
    QGraphicsView *m_view;
    int m_pictureIndex = 0;
    QString m_lastPicture;
};
