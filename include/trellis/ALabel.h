#pragma once

#include "trellis/trellis_global.h"

#include <QLabel>
#include <QPointer>

// A label with the animatable "widgetFixedSize" property and an optional tip
// bubble shown beside it while the mouse is over it.
class TRELLIS_EXPORT ALabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QSize widgetFixedSize READ widgetFixedSize WRITE setWidgetFixedSize)
public:
    explicit ALabel(QWidget *parent = nullptr);
    ALabel(const QString &text, QWidget *parent = nullptr);
    ~ALabel() override;

    QSize widgetFixedSize() const { return size(); }
    void setWidgetFixedSize(const QSize &size) { setFixedSize(size); }

    // The tip shows on the side given by the alignment (top by default).
    void setTipInfo(const QString &text, Qt::Alignment alignment = Qt::AlignTop);
    void tipInvisible();
    QString tipText() const { return m_tipText; }
    bool isTipShown() const;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void showTip();

    QString m_tipText;
    Qt::Alignment m_tipAlignment = Qt::AlignTop;
    QPointer<QLabel> m_tip;
};
