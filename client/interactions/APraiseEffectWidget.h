#pragma once

#include <QTimer>
#include <QWidget>

class APraiseCountWidget;
class ARandomImageWidget;

// The thumb-up area of a praise board: every click sends a floating picture
// up, adds a random 1 to 10 to the badge at once and to a pending sum, which
// is reported once per report interval.
class APraiseEffectWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultReportMs = 2000;

    explicit APraiseEffectWidget(QWidget *parent = nullptr);

    void setPraiseInterval(int ms);
    void setTotalCount(int total);

    int pendingSum() const { return m_pending; }
    const QTimer &reportTimer() const { return m_reportTimer; }
    APraiseCountWidget *countWidget() const { return m_count; }
    ARandomImageWidget *imageWidget() const { return m_images; }

public slots:
    void onPraiseClicked();
    void onPraiseTimeout();

signals:
    void sigPraiseCountAdd(int nCount);

private:
    ARandomImageWidget *m_images;
    APraiseCountWidget *m_count;
    QTimer m_reportTimer;
    int m_pending = 0;
};
