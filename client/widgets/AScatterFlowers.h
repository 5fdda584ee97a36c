#pragma once

#include "widgets/FlowerInfo.h"

#include <QMap>
#include <QWidget>

class QParallelAnimationGroup;

// A translucent overlay across which small coloured squares fall from above
// its top edge to below its bottom edge. The number of flowers follows the
// overlay's area; each start sends a share of them.
class AScatterFlowers : public QWidget
{
    Q_OBJECT
public:
    explicit AScatterFlowers(QWidget *parent = nullptr);

    // Duration of the falls from the next start on.
    void setDuration(int ms);
    int duration() const { return m_duration; }
    void startScatterFlowers();

    int flowerCount() const { return m_flowers.size(); }
    int maximumCount() const { return m_maximum; }
    int sendCount() const { return m_sendCount; }
    const QMap<int, kwowidgets::FlowerInfo> &flowers() const { return m_flowers; }
    QParallelAnimationGroup *animationGroup() const { return m_group; }

signals:
    void finished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateGraphicsInfo();
    void newPoints(kwowidgets::FlowerInfo &flower) const;
    static int random(int n);

    QMap<int, kwowidgets::FlowerInfo> m_flowers;
    QParallelAnimationGroup *m_group;
    int m_cellSize = 20;
    int m_duration = 3000;
    int m_sendCount = 0;
    int m_maximum = 0;
};
