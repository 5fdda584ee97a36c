#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QVariantMap>

class ATalkContentWidget;
class ATalkHeadImageWidget;

// One line of the dialogue: the reader's avatar and the sentence bubble,
// avatar on the left for the partner's lines and on the right for the
// student's. Its object name is the sentence id and its user data the line
// record.
class ATalkItemWidget : public ABaseStyleWidget
{
    Q_OBJECT
    // Read only, for the automation hook: the line is the current one; the
    // score shown on it (-1 before it has one).
    Q_PROPERTY(bool highlighted READ isHighlighted)
    Q_PROPERTY(int score READ score)
public:
    // side 0: a partner's line, 1: the student's line.
    explicit ATalkItemWidget(int side, QWidget *parent = nullptr);

    void setContent(const QVariantMap &item);
    void setHighlighted(bool highlighted);
    void setAvatar(const QString &path);
    void setSpeaking(bool speaking);
    void setScore(int score);
    void setPlayerData(const QVariantMap &player);

    int side() const { return m_side; }
    bool isHighlighted() const { return m_highlighted; }
    int score() const { return m_score; }
    ATalkHeadImageWidget *avatar() const { return m_avatar; }
    ATalkContentWidget *bubble() const { return m_bubble; }

private:
    int m_side;
    bool m_highlighted = false;
    int m_score = -1;
    ATalkHeadImageWidget *m_avatar;
    ATalkContentWidget *m_bubble;
};
