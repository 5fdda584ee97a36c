#pragma once

#include "trellis/trellis_global.h"

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items left to right in insertion order and wraps to a new row
// when the width runs out. Reports its height whenever it changes.
class TRELLIS_EXPORT AFlowLayout : public QLayout
{
    Q_OBJECT
public:
    // A spacing below 0 takes the style's spacing (or the parent layout's).
    explicit AFlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    AFlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~AFlowLayout() override;

    int horizontalSpacing() const;
    int verticalSpacing() const;
    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    using QLayout::indexOf;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

signals:
    void sglHeightChange(int height);

private:
    int doLayout(const QRect &rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric pm) const;

    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
    int m_lastHeight = -1;
};
