#pragma once

#include "trellis/trellis_global.h"

#include <QWidget>

// Base of the widgets that host a web page: a styled plain widget with two
// operations that subclasses implement.
class TRELLIS_EXPORT ABaseWebWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ABaseWebWidget(QWidget *parent = nullptr);

    virtual void reload();
    virtual void closeWeb();

protected:
    void paintEvent(QPaintEvent *event) override;
};
