// The classroom window's signalling dispatch: the teacher side's classroom
// messages, live and recorded, and what each code changes in the window, the
// application properties and the controller.
#include "livingroom/LivingRoom.h"

#include "livingroom/LiveRoomViews.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/ASequenceFramePicturesAnimation.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "livingroom/LiveBoards.h"
#include "livingroom/LiveExercises.h"
#include "livingroom/LiveGroupClass.h"
#include "livingroom/LiveLinkMic.h"
#include "livingroom/LiveWebPages.h"
#include "livingroom/SpeakInvitation.h"
#include "group/APkEndWidget.h"
#include "lesson/ClassroomMessage.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"
#include "classroom/ClassroomCards.h"
#include "common/AppPropertyKeys.h"
#include "common/JsonText.h"
#include "common/ClassroomCodeTable.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

using classroom::asText;
using classroom::prop;
using classroom::propInt;
using classroom::setProp;

namespace {

// A message in the log: at most this many characters of it.
constexpr int LoggedChars = 2000;

// The text is cut before it is masked, so a huge message costs no more than its first 2000
// characters. The dots depend on the original length: 2000 characters get none, 2001 get them.
QString forLog(const QString &text)
{
    const QString masked = kwo::LogMask::maskText(text.left(LoggedChars));
    return text.size() > LoggedChars ? masked + QStringLiteral("...") : masked;
}

// An id the message names: empty when it is missing or no number or text.
QString field(const QJsonValue &data, const char *key)
{
    return kwo::JsonText::id(data.toObject(), key);
}

// Data that is no object is treated as an empty one, so countOf then receives an undefined value
// rather than the call failing here.
int memberInt(const QJsonValue &data, const char *key)
{
    return classroom::countOf(data.toObject().value(QLatin1String(key)));
}

// Turns whatever shape the data has into one line for the log. Null or missing data gives an empty
// string.
QString compact(const QJsonValue &data)
{
    if (data.isObject())
        return classroom::masked(data.toObject());
    if (data.isArray())
        return QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    return data.toVariant().toString();
}

} // namespace

// Live messages and the recorded ones unwrapped by onPendraMsg both pass through here. The type
// argument is only logged; which branch runs is decided by the code that ClassroomMessage::parse
// finds in the text.
void LivingRoom::slotOnSignalMsg(int type, QString sMsg)
{
    if (m_leaveStarted) {
        // The lesson was left: its messages change nothing any more.
        qInfo() << "LivingRoom::slotOnSignalMsg"
                << "message of a left lesson dropped, type" << type;
        return;
    }
    qDebug().noquote() << "LivingRoom::slotOnSignalMsg"
                       << "living:Receive Signal Message:" << forLog(sMsg);
    ClassroomMessage message;
    QString error;
    if (!ClassroomMessage::parse(sMsg, &message, &error)) {
        qInfo().noquote() << "LivingRoom::slotOnSignalMsg"
                          << "message ignored:" << error;
        return;
    }
    // A message of an unknown code changes nothing.
    if (message.known)
        runSignalBranch(*message.known, message.data);
}

// Maps one known code to its effect. Most controller requests made here only ask for something,
// and the controller can be null, so it is tested before each use. Ids are stored in the
// application properties ahead of the calls that follow them, since several of those calls take no
// id.
void LivingRoom::runSignalBranch(ClassroomCode code, const QJsonValue &data)
{
    // Can be null. The cases that use it test it first and do nothing for the local student when
    // it is missing.
    VideoUser *me = m_localUser;
    const bool cartoon = m_rooms->skin() == 0;
    // There is no default label on purpose of safety in change: a compiler that checks enum
    // switches can then point out a newly added code that has no case.
    switch (code) {
    case ClassroomCode::LecturerClassOn:
        onLecturerClassOn();
        break;
    case ClassroomCode::LecturerClassOff:
        qDebug() << "living:teacher classOff";
        onLecturerClassOff(data);
        break;
    case ClassroomCode::AssistantClassOn:
        qDebug() << "living:assistant classON";
        onAssistantClassOn();
        break;
    case ClassroomCode::AssistantClassOff:
        qDebug() << "living:assistant classOff";
        onAssistantClassOff(data);
        break;
    case ClassroomCode::LinkmicStart:
    case ClassroomCode::LecturerLinkmicStart: {
        qDebug() << "begin linkmic";
        setProp(kwo::appkey::LinkmicLogId, field(data, "logId"));
        // A lecture link-mic flag still set on the local user is cleared before the new link-mic
        // starts. The lookup can find nobody, and the link-mic starts all the same.
        VideoUser *self = m_controller ? m_controller->getVideoUser(classroom::localId()) : nullptr;
        if (self && self->isLectureLinkmic())
            self->setLectureLinkmic(false);
        m_linkMic->start();
        break;
    }
    case ClassroomCode::LinkmicEnd:
    case ClassroomCode::LecturerLinkmicEnd:
        qDebug() << "end linkmic";
        m_linkMic->finish();
        break;
    case ClassroomCode::StudentLinkmicStart:
    case ClassroomCode::LecturerStudentLinkmicStart:
        qDebug() << "student begin linkmic";
        // These are the two properties showLivingRoom fills when a student joins in the middle of
        // a link-mic, so both ways in leave the same state behind.
        setProp(kwo::appkey::LinkmicLogId, field(data, "logId"));
        setProp(kwo::appkey::LinkmicStudentId, field(data, "qvzStudentId"));
        m_linkMic->studentStarted(data.toObject().toVariantMap());
        break;
    case ClassroomCode::StudentLinkmicEnd:
    case ClassroomCode::LecturerStudentLinkmicEnd:
        qDebug() << "student end linkmic";
        m_linkMic->studentFinished(data.toObject().toVariantMap());
        break;
    case ClassroomCode::EmergencyStreamSwitch:
        qDebug() << "主讲应急切流";
        onEmergencyStreamSwitch();
        break;
    case ClassroomCode::HomeworkPush:
        qDebug() << "LivingRoom::runSignalBranch"
                 << "课后推作业";
        m_pages->startHomework(data, m_boards->pkEnd());
        break;
    case ClassroomCode::HomeworkCollect:
        qDebug() << "LivingRoom::runSignalBranch"
                 << "课后收作业";
        m_pages->endHomework(data);
        break;
    case ClassroomCode::ExerciseSend:
        qDebug() << "living:LECTURER_EXERCISE_SEND";
        // Source 4 is a web game and gets its own page; other sources go to the exercise handler.
        // restoreRunningInteractions makes the same split, but passes true for both flags and
        // leaves out a game already answered, so a change to the rule belongs in both places.
        if (memberInt(data, "source") == 4)
            m_pages->showGame(data.toObject());
        else
            slotShowEserciseSend(data, false, false);
        break;
    case ClassroomCode::ExerciseEnd:
        qDebug() << "living:LECTURER_EXERCISE_END";
        onExerciseEnd(data);
        break;
    case ClassroomCode::VoteStart:
        qDebug() << "living:VOTE_START";
        onVoteStart(data);
        break;
    case ClassroomCode::VoteEnd:
        qDebug() << "living:VOTE_END";
        OnVoteEnd(data);
        break;
    case ClassroomCode::RedPacket:
        qDebug() << "living:RedPacket";
        OnRedPacket(data);
        break;
    case ClassroomCode::HandsUpOpen:
        qDebug() << "living:onReceiveHandUp   true";
        // The log id is kept for every skin, while the hands-up display below is changed only in
        // the cartoon room.
        setProp(kwo::appkey::HandLogId, field(data, "logId"));
        if (cartoon)
            m_rooms->onHandsUp(true, false, true);
        break;
    case ClassroomCode::HandsUpClose:
        qDebug() << "living:onReceiveHandUp   false";
        if (cartoon)
            m_rooms->onHandsUp(false, false, true);
        break;
    case ClassroomCode::SpeakingStart:
        qDebug() << "living:onReceiveSpeaking   true";
        // Written even when the message has no id, so an id from an earlier hand-raising cannot be
        // taken for this speech. The request below takes no arguments and is made only when there
        // is an id.
        setProp(kwo::appkey::HandLogId, field(data, "logId"));
        if (field(data, "logId").isEmpty())
            qInfo() << "LivingRoom::runSignalBranch"
                    << "speaking started without a log id: its result is not asked for";
        else if (m_controller)
            m_controller->getGroupSpeakResult();
        break;
    case ClassroomCode::SpeakingEnd:
        qDebug() << "living:onReceiveSpeaking   false";
        // Only the local student's own speech asks for its likes.
        if (m_controller && me && m_controller->getSpeakingUser() == me)
            m_controller->getLikeCount();
        m_group->endSpeaking(false);
        break;
    case ClassroomCode::SwitchPushRoom:
        qDebug() << "living:onReceiveSwitchPushRoom" << ClassroomCodeTable::name(code);
        m_group->switchPushRoom(data);
        break;
    case ClassroomCode::InteractRankingOpen:
        qDebug() << "LivingRoom::runSignalBranch"
                 << "发互动题榜单";
        m_pages->startInteractList(data);
        break;
    case ClassroomCode::InteractRankingClose:
        qDebug() << "LivingRoom::runSignalBranch"
                 << "收互动题榜单";
        m_pages->endInteractList(data);
        break;
    case ClassroomCode::StudentLike:
        qDebug() << "living:onReceiveStudentLike ";
        m_group->studentLike(data);
        break;
    case ClassroomCode::PraiseListOpen:
        qDebug() << "living:onPraiseListStart   start";
        // startPraiseList is not given the log id, so the property has to hold it before the board
        // opens.
        setProp(kwo::appkey::PraiseLogId, field(data, "logId"));
        m_boards->startPraiseList(m_rooms->skin(), videoRect());
        break;
    case ClassroomCode::PraiseListClose:
        qDebug() << "living:onPraiseListEnd   end";
        m_boards->closePraise();
        break;
    case ClassroomCode::SpeakingForcedEnd:
        qDebug() << "living:" << ClassroomCodeTable::name(code) << "false";
        // A forced end passes true where the ordinary end passes false, and it does not ask for
        // the likes.
        m_group->endSpeaking(true);
        break;
    case ClassroomCode::FinalPkResult:
        qDebug() << "living:slotFinalPkResult";
        // The message is only a prompt to ask the controller; its own data is not read.
        if (m_controller)
            m_controller->getFinalPkResult();
        break;
    case ClassroomCode::StudentSpeech:
        qDebug() << "living:" << ClassroomCodeTable::name(code);
        // The same speech flow as the group-speech reply.
        slotReceiveSpeakResult(
            QJsonObject{{"success", true},
                        {"data", QJsonObject{{"raiseHand", true}, {"qvzStudentId", field(data, "qvzStudentId")}}}});
        break;
    case ClassroomCode::StudentHandUp:
        qDebug() << "living:" << ClassroomCodeTable::name(code);
        m_group->studentHandsUp(data);
        break;
    case ClassroomCode::GroupPkScore:
        qDebug() << "living:" << ClassroomCodeTable::name(code);
        m_group->pkScore(data);
        break;
    case ClassroomCode::StudentCombo: {
        qDebug() << "LivingRoom::runSignalBranch"
                 << "living: ==" << ClassroomCodeTable::name(code);
        // Users are looked up by a prefixed id: student 42 is found as tav_s_42. A combo for a
        // student the controller does not know is dropped.
        VideoUser *user = m_controller
                              ? m_controller->getVideoUser(QStringLiteral("tav_s_") + field(data, "qvzStudentId"))
                              : nullptr;
        const int combo = memberInt(data, "comboCount");
        // The local student's combo goes through the window's own slot instead of being set on the
        // user directly, so anything the window does on a combo change belongs in that slot.
        if (user && user->isLocal())
            slotLocalComboChanged(combo);
        else if (user)
            user->setCombo(combo);
        break;
    }
    case ClassroomCode::VoiceTalk:
        qDebug() << "LivingRoom::runSignalBranch"
                 << "code: ==" << ClassroomCodeTable::name(code);
        // The controller pointer is null when there is no voice talk to receive the message, and
        // the message is then dropped.
        if (AVoiceTalkController *talk = m_exercises->voiceTalkController())
            talk->receiveSignalMsg(data.toObject());
        break;
    case ClassroomCode::EvaluationPop:
        qDebug() << "LivingRoom::runSignalBranch"
                 << "code: ==" << ClassroomCodeTable::name(code);
        if (m_controller)
            m_controller->getEvaluationWidgetIsVisible();
        break;
    case ClassroomCode::SpeakRequestAgreed:
        qDebug() << "LivingRoom::runSignalBranch"
                 << "code: ==" << ClassroomCodeTable::name(code);
        if (!me)
            break;
        // Consent opens the microphone only if it is usable. Otherwise the student is told that it
        // is broken and the audio state is left alone.
        if (me->isMicEnable()) {
            me->setEnableAudio(true, false);
            slotShowToast(QStringLiteral("老师已同意发言，快和老师交流吧~"));
        } else {
            slotShowToast(QStringLiteral("麦克风已损坏"));
        }
        break;
    case ClassroomCode::SpeakRequestRefused:
        qDebug() << "LivingRoom::runSignalBranch"
                 << "code: ==" << ClassroomCodeTable::name(code);
        slotShowToast(QStringLiteral("老师没有同意你的发言请求，先认真听讲吧~"));
        break;
    case ClassroomCode::SpeakInvitation:
        qDebug().noquote() << "LivingRoom::runSignalBranch"
                           << " code: ==" << ClassroomCodeTable::name(code) << " dataValue = " << compact(data);
        if (!me)
            break;
        // Without a usable microphone the invitation is not shown, and only the log tells of it;
        // unlike the consent above, no toast appears.
        if (me->isMicEnable())
            m_speakInvite->show();
        else
            qDebug() << "LivingRoom::runSignalBranch"
                     << " microphone is bad!";
        break;
    case ClassroomCode::CourseRecommendStart:
        qDebug() << "LivingRoom::runSignalBranch"
                 << "code: ==" << ClassroomCodeTable::name(code);
        showCourseRecommend(data.toObject().toVariantMap());
        break;
    case ClassroomCode::CourseRecommendEnd:
        qDebug() << "LivingRoom::runSignalBranch"
                 << "code: ==" << ClassroomCodeTable::name(code);
        m_cards->closeCourseRecommend();
        break;
    case ClassroomCode::CarriedMessage:
        // Carries a recorded message: its body comes in through onPendraMsg.
        break;
    }
}

// The lecturer's class starts: the student moves to the lecturer room,
// through the transition when the assistant's class of the same course was
// on, straight away otherwise; a group lesson whose groups were not shown
// yet always moves straight away.
void LivingRoom::onLecturerClassOn()
{
    m_teacherClassOn = true;
    setProp(kwo::appkey::TeacherClassOn, true);
    QString lastCourse;
    if (m_transitionAnimation) {
        // slotSwitchRoom reads this target when the transition's timer runs out, so it must be set
        // before playCATransition is called.
        m_transitionAnimation->setProperty("livingRoomType", 1);
        // Read before the property is overwritten at the end of this method: it names the course
        // of the class that was on before this one.
        lastCourse = m_transitionAnimation->property("courseId").toString();
    }
    // Fetched afresh because the live mode is read from it next. Without a controller the
    // parameters already held are used.
    if (m_controller)
        m_livingParams = m_controller->getLivingParams();
    const int liveMode = m_livingParams.value(QStringLiteral("courseLessonDto"))
                             .toObject()
                             .value(QStringLiteral("liveMode"))
                             .toVariant()
                             .toInt();
    const QString courseId = prop(kwo::appkey::CourseId);

    bool switched = false;
    // The group is looked up under the course id and the lesson id joined without a separator:
    // course 12 and lesson 34 give 1234. If the student is already in room 1, switchRoom returns
    // at once.
    if (liveMode == 306 && !m_group->groupShown(courseId + prop(kwo::appkey::DiyLessonId))) {
        switchRoom(1);
        switched = true;
    }
    if (!switched && propInt(kwo::appkey::RoomType) != 1) {
        // The transition needs both conditions. If the assistant's class was on for course 12 and
        // the lecturer starts course 12, it plays; if the lecturer starts course 13, the room
        // changes directly.
        if (m_transitionAnimation && courseId == lastCourse
            && m_transitionAnimation->property("assistantClassOn").toBool())
            playCATransition();
        else
            switchRoom(1);
    }
    // The animation object doubles as the memory of which classes are on. This flag is what
    // onAssistantClassOn tests later, and it is written only after the decision above has used the
    // old course.
    if (m_transitionAnimation) {
        m_transitionAnimation->setProperty("courseId", courseId);
        m_transitionAnimation->setProperty("teacherClassOn", true);
    }
    if (m_controller && m_groupClass)
        m_controller->muteAllStudentVideo(false);
}

// The lecturer's class ends: the lecturer room shows class over; in the
// assistant room only the flags change.
void LivingRoom::onLecturerClassOff(const QJsonValue &data)
{
    setProp(kwo::appkey::TeacherClassOn, false);
    if (propInt(kwo::appkey::RoomType) == 1) {
        qDebug().noquote() << "OnClassOff:" << compact(data);
        m_rooms->setLiveStatus(3);
        // Order matters here: onSpeakingChanged still needs the speaker in order to end the speech
        // on screen, so the controller's speaker is cleared after it.
        if (m_rooms->skin() == 0 && m_groupClass && m_controller) {
            m_controller->switchPushRoom(false);
            m_rooms->onSpeakingChanged(false, m_controller->getSpeakingUser(), true, false);
            m_controller->setSpeakingUser(nullptr);
        }
        m_exercises->hideVoiceScore();
        // The talk's own end may have been lost on the way (a broker stall):
        // the class's end ends it too.
        if (m_exercises->voiceTalk())
            m_exercises->endVoiceTalk();
        closeAtClassOff();
        setProp(kwo::appkey::TeacherClassOn, false);
    }
    // Cleared in either room. An assistant's class that starts after this moves the student
    // straight away, without the transition.
    if (m_transitionAnimation)
        m_transitionAnimation->setProperty("teacherClassOn", false);
    // Outside the room test, so the students' video is muted for a group class whichever room the
    // student is in. onLecturerClassOn undoes it.
    if (m_groupClass && m_controller)
        m_controller->muteAllStudentVideo(true);
}

// Shared by both class-off handlers, which call it only when the class that ended is the one of
// the student's current room.
void LivingRoom::closeAtClassOff()
{
    m_pages->closeHomework();
    // Nobody is left to talk with: the invitation goes unanswered, as when
    // its time runs out.
    m_speakInvite->close();
}

// The assistant's class starts: the student moves to the assistant room,
// through the transition when the lecturer's class was on.
void LivingRoom::onAssistantClassOn()
{
    // This changes the application property only. The choice below reads the flag of the same name
    // on the animation, which still tells whether the lecturer's class was on.
    setProp(kwo::appkey::TeacherClassOn, false);
    if (m_localUser)
        m_localUser->setTutorTakeLessons(true);
    if (m_transitionAnimation)
        m_transitionAnimation->setProperty("livingRoomType", 2);
    if (propInt(kwo::appkey::RoomType) != 2) {
        if (m_transitionAnimation && m_transitionAnimation->property("teacherClassOn").toBool())
            playCATransition();
        else
            switchRoom(2);
    }
    // Leaves the course and the flag that onLecturerClassOn compares when it chooses between the
    // transition and a direct move.
    if (m_transitionAnimation) {
        m_transitionAnimation->setProperty("courseId", prop(kwo::appkey::CourseId));
        m_transitionAnimation->setProperty("assistantClassOn", true);
    }
}

void LivingRoom::onAssistantClassOff(const QJsonValue &data)
{
    setProp(kwo::appkey::TeacherClassOn, false);
    if (propInt(kwo::appkey::RoomType) == 2) {
        qDebug().noquote() << "OnAssistantClassOff:" << compact(data);
        m_rooms->setLiveStatus(3);
        // The link-mic is finished only while its widget is visible; the voice talk is ended
        // whenever one exists.
        if (m_linkMic->widget()->isVisible())
            m_linkMic->finish();
        if (m_exercises->voiceTalk())
            m_exercises->endVoiceTalk();
        closeAtClassOff();
    }
    // These flags change even if the student is in the lecturer room, because the next class start
    // depends on them and not on what is on screen.
    if (m_transitionAnimation)
        m_transitionAnimation->setProperty("assistantClassOn", false);
    if (m_localUser)
        m_localUser->setTutorTakeLessons(false);
}

// The lecturer takes the stream over in an emergency: a student in the
// assistant room is taken to the lecturer room through the transition.
void LivingRoom::onEmergencyStreamSwitch()
{
    m_teacherClassOn = false;
    setProp(kwo::appkey::TeacherClassOn, true);
    if (m_transitionAnimation) {
        m_transitionAnimation->setProperty("livingRoomType", 1);
        m_transitionAnimation->setProperty("courseId", prop(kwo::appkey::CourseId));
        m_transitionAnimation->setProperty("teacherClassOn", true);
    }
    // Neither the course nor the assistant's flag is compared here, unlike in onLecturerClassOn. A
    // student already in room 1 stays where they are, with only the flags updated.
    if (propInt(kwo::appkey::RoomType) == 2)
        playCATransition();
}

// The lecturer ends the exercise. A shown game page is only closed; else
// the voice scoring, the voice talk or the question ends, and the end is
// recorded and the exercise's PK result asked for.
void LivingRoom::onExerciseEnd(const QJsonValue &data)
{
    const QVariantMap map = data.toObject().toVariantMap();
    const int topicType = classroom::countOf(QJsonValue::fromVariant(map.value(QStringLiteral("topicType"))));
    const int layoutId = classroom::countOf(QJsonValue::fromVariant(map.value(QStringLiteral("layoutId"))));
    // Tested before the topic type, so a shown game wins whatever the message says. The early
    // return leaves InteractiveLogId and InteractiveEnd as they were and asks for no PK result.
    if (m_pages->isGameShown()) {
        qDebug().noquote() << "LivingRoom::hideGameWidget"
                           << "json  :" << compact(data);
        m_pages->hideGame();
        return;
    }
    // Both values must match: topic type 7 with layout 4 is voice scoring, while 7 with layout 2
    // falls to the last branch and ends as an ordinary question. Voice scoring also ends the
    // question; a voice talk, type 10, does not.
    if (topicType == 7 && layoutId == 4) {
        qDebug().noquote() << "LivingRoom::onVoiceScoreEnd" << compact(data);
        m_exercises->hideVoiceScore();
        m_exercises->endQuestion(data);
    } else if (topicType == 10) {
        qDebug().noquote() << "LivingRoom::endVoiceTalk"
                           << "jsonValue ==" << compact(data);
        m_exercises->endVoiceTalk();
    } else {
        m_exercises->endQuestion(data);
        // Only an ordinary question records this trace event, with the exercise's log id as its
        // message id.
        slotAddDot_Y(QJsonObject{{"eventId", "interactiveNAReceiveTakeBackSignal"},
                                 {"eventName", "接收收题信令"},
                                 {"eventLevel", "info"},
                                 {"eventType", "interactiveTraceLog"},
                                 {"messageId", field(data, "exciseLogId")}});
    }
    // From here on the steps are common to all three kinds: the notice and the loading page go,
    // whichever of them was open.
    m_exercises->closeCheckNotice();
    m_exercises->endLoadingPage();
    // The same pair of properties is used by votes: onVoteStart sets the end flag to false and
    // OnVoteEnd to true. They therefore describe the latest interaction, whatever its kind.
    setProp(kwo::appkey::InteractiveLogId, field(data, "exciseLogId"));
    setProp(kwo::appkey::InteractiveEnd, true);
    if (m_controller)
        m_controller->getSignalPkResult(data);
}

// Recorded lesson messages are filtered by type, unwrapped and then handed to the live slot, so
// playback runs the same branches and is also dropped once the lesson was left.
void LivingRoom::onPendraMsg(long type, QString body)
{
    qInfo().noquote() << "LivingRoom::onPendraMsg"
                      << "type ==" << type << "body ==" << forLog(body);
    // The type is checked first, so points recorded for other purposes are passed over without
    // their body being examined.
    if (!ClassroomCodeTable::recordedAs(type, classroomrecording::Lesson)) {
        qInfo() << "Playback: ignore playback msg:" << type;
        return;
    }
    if (!body.contains(QLatin1Char('|'))) {
        qWarning() << "Playback: unknown body format";
        return;
    }
    QString message;
    QString error;
    // The narrowing to int cannot change what happens, since slotOnSignalMsg uses the type only in
    // its log line. A body that cannot be unwrapped is logged and skipped, and playback goes on
    // with the next point.
    if (ClassroomMessage::unwrapRecorded(body, &message, &error))
        slotOnSignalMsg(int(type), message);
    else
        qInfo().noquote() << "LivingRoom::onPendraMsg"
                          << "point ignored:" << error;
}
