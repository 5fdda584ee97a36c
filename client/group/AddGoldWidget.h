#pragma once

#include <trellis/ABaseStyleWidget.h>

class QLabel;

// A dark pill with "+" and a gold number.
class AddGoldWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit AddGoldWidget(QWidget *parent = nullptr);

    void setGoldNum(int num);
    QLabel *numberLabel() const { return m_number; }

private:
    QLabel *m_number;
};
