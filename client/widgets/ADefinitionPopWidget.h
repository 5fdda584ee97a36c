#pragma once

#include "widgets/DefinitionType.h"

#include <trellis/ABasePopWidget.h>

class QAbstractButton;
class QButtonGroup;

// The popup in which the student chooses the video definition.
class ADefinitionPopWidget : public ABasePopWidget
{
    Q_OBJECT
public:
    explicit ADefinitionPopWidget(QWidget *parent = nullptr);

    void setButtonVisible(int id, bool visible);
    // Checks the choice without emitting anything; unknown ids are ignored.
    void setCurrentDefinition(int id);
    // Id of the checked choice.
    int currentDefinition() const;
    QAbstractButton *button(int id) const;

public slots:
    void onDefinitionChanged(int id, bool checked);

signals:
    void sigDefinitionChanged(Definition_Type eDefinitionType, QString strText);

private:
    QButtonGroup *m_group;
};
