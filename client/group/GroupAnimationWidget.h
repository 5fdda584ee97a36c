#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

class AOrganizeTeamWidget;
class GroupSucceedWidget;
class IKWOResOperator;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QStackedWidget;
class QTimer;
class SequenceFrameAnimation;

// The group forming scene over the classroom: mystery cards fly out of a
// flash under the title, the group-formed page gathers the teammates into
// the local student, and the team matching follows; then the widget closes
// and deletes itself. Teammates' pictures are fetched into "resDir".
class GroupAnimationWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit GroupAnimationWidget(QWidget *parent = nullptr);
    ~GroupAnimationWidget() override;

    // Teammates' info objects ("qvzStudentId", "studentName",
    // "studentAvatar") and the group result, whose "groupPk" (or the map
    // itself when it has none) the matching view shows.
    void setGroupInfo(const QJsonArray &members, const QJsonObject &pkInfo);
    void startAnimation();
    // How long the cards shuffle before the group-formed page (3000 ms).
    void setShuffleTime(int ms) { m_shuffleTime = ms; }

    GroupSucceedWidget *succeedPage() const { return m_succeed; }
    AOrganizeTeamWidget *matchingView() const { return m_matching; }
    QStackedWidget *stack() const { return m_stack; }
    QWidget *title() const { return m_title; }
    QList<SequenceFrameAnimation *> cards() const { return m_cards; }

signals:
    void signalDownloadFinished(bool bSucceed, QJsonObject info);

public slots:
    void onfirstAnimationTimeout();
    void onSecondAnimationTimeout();
    void onShowGroupSucceed();
    void onComposeFinished();
    void onPkStarted();
    void onPkFinished();
    void onPkAnimationFinished();

private:
    IKWOResOperator *m_resOperator = nullptr;
    QWidget *m_background;
    QStackedWidget *m_stack;
    QWidget *m_cardPage;
    QList<SequenceFrameAnimation *> m_cards;
    QWidget *m_burst;
    QWidget *m_title;
    GroupSucceedWidget *m_succeed;
    AOrganizeTeamWidget *m_matching;
    QTimer *m_firstTimer;
    QTimer *m_secondTimer;
    QPropertyAnimation *m_burstAnimation;
    QParallelAnimationGroup *m_cardGroup;
    int m_shuffleTime = 3000;
};
