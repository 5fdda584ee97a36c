#pragma once

#include "classroom/QuestionPageGate.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <functional>

class ALoadingPage;
class AVoiceScoreWidget;
class AVoiceTalkController;
class AVoiceTalkWidget;
class CheckInteractiveProblemWidget;
class IKWOCefManager;
class InteractQuestionWidget;
class LivingRoomController;
class QGridLayout;
class QWidget;

// The live classroom's pushed exercise in its forms: the question page with
// the loading page that covers it until it has loaded, the check notice
// under the video that fetches the question again or shows its result, the
// read-aloud scoring strip and the role-play voice talk. It owns these
// widgets and the talk's controller, opens, places and closes them, and says
// what it reports (trace dots, toasts, the combo, earned gold) through its
// signals. Everything runs on the GUI thread.
class LiveExercises : public QObject
{
    Q_OBJECT

public:
    static constexpr int VoiceScoreHeight = 260;

    // What the exercises read of the window at the moment they need it.
    struct Room
    {
        // The video area and the question page's place, in the pop-up
        // parent's coordinates.
        std::function<QRect()> videoRect;
        std::function<QRect()> questionPageRect;
        // The room view's skin (0 cartoon, 1 normal).
        std::function<int()> skin;
        std::function<bool()> groupClass;
        // A recorded lesson played past its end: answers no longer count.
        std::function<bool()> recordedLessonOver;
    };

    // cefManager: handed to the question page (not owned); popupParent: the
    // widgets' parent, whose grid holds the scoring strip; titleHeight: the
    // title's band over the loading page.
    LiveExercises(IKWOCefManager *cefManager, QWidget *popupParent, QGridLayout *grid, int titleHeight, Room room,
                  QObject *parent = nullptr);

    void setController(LivingRoomController *controller);

    InteractQuestionWidget *questionWidget() const { return m_questionWidget; }
    ALoadingPage *loadingPage() const { return m_questionPage.loadingPage(); }
    CheckInteractiveProblemWidget *checkNotice() const;
    AVoiceScoreWidget *voiceScore() const;
    AVoiceTalkWidget *voiceTalk() const { return m_voiceTalkWidget; }
    AVoiceTalkController *voiceTalkController() const { return m_voiceTalkController; }

    // The question page: asked for (its loading page covers it), shown once
    // it has loaded, ended by the exercise's end (the combo is asked for an
    // unanswered one).
    void openQuestion(QJsonValue data);
    void endQuestion(QJsonValue data);
    void showLoadedQuestion();
    void closeQuestion();
    // The network came back: a visible question page reloads.
    void reloadQuestion();
    // Removes the loading page; whether the student had closed it.
    bool endLoadingPage();
    // The question page and its loading page take their places again.
    void placeQuestion();
    void placeLoadingPage();

    // The check notice over the bottom of the video, with its "view the
    // question" text or not.
    void placeCheckNotice(bool viewQuestion);
    void closeCheckNotice();
    // Shows the notice, when there is one, in a live (not recorded) course.
    void showCheckNoticeInLiveCourse();
    // A shown notice follows the video.
    void followVideo(const QRect &video);
    // A pushed exercise (or the running one restored on entry, answered or
    // not): the notice, then the scoring, the talk or the question page.
    void receive(const QJsonObject &exercise, bool isRestore, bool isStatusRestore, bool answered);
    // The notice's button (or the question page's reload): the question,
    // the scoring or the talk again ("重新获取"), else its result.
    void reacquire(QString text, bool reload, bool isBtnClicked);

    // Read-aloud scoring.
    void startVoiceScore(QVariantMap data);
    void hideVoiceScore();
    // Role-play voice talk: started, ended by the exercise's or class's end
    // (the group's push comes back), closed by its window (isExit: the
    // student left it), its result, and all of it at the leave.
    void startVoiceTalk(QJsonValue data);
    void endVoiceTalk();
    void closeVoiceTalk(bool isExit);
    void setVoiceTalkResult(QJsonObject info);
    void clearVoiceTalk();

signals:
    // A page is about to cover the room: the vote statistics make way.
    void coversRoom();
    // A trace record for the window's dots.
    void traceDot(QJsonObject value);
    void toast(QString text);
    void comboChanged(int combo);
    // The scoring's gold flew from there, so much of it.
    void goldEarned(QPoint globalStart, int count);

private:
    friend class LivingRoomTestAccess;

    void onLoadingPageClosed(QJsonObject exercise);
    void onVoiceScoreCompleted(bool done);

    IKWOCefManager *m_cefManager = nullptr;
    QWidget *m_popupParent = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_titleHeight = 0;
    Room m_room;
    QPointer<LivingRoomController> m_controller;
    InteractQuestionWidget *m_questionWidget = nullptr;
    QuestionPageGate m_questionPage;
    QPointer<CheckInteractiveProblemWidget> m_checkNotice;
    QPointer<AVoiceScoreWidget> m_voiceScoreWidget;
    AVoiceTalkWidget *m_voiceTalkWidget = nullptr;
    AVoiceTalkController *m_voiceTalkController = nullptr;
};
