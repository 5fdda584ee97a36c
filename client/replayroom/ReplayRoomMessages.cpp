// The replay window's replayed messages: the filter and dispatcher of the
// recorded classroom messages, the recorded chat, the vote, statistics, red
// packet and course-recommendation cards in replay mode, the special-course
// member list and the marker list.
#include "replayroom/ReplayRoom.h"

#include "classroom/ClassroomCards.h"
#include "lesson/ClassroomValues.h"
#include "replay/AInteractiveMarkupWidget.h"
#include "common/JsonText.h"
#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "interactions/ARedPacketWidget.h"
#include "rooms/ReplayCartoonRoom.h"
#include "rooms/ReplayNormalRoom.h"
#include "common/ClassroomCodeTable.h"
#include "replay/ReplayRoomController.h"
#include "interactions/VoteResultWidget.h"
#include "lesson/ClassroomMessage.h"
#include "lesson/MessagePacer.h"

#include <playback/PlayBack.h>
#include <calyx/CalyxRecords.h>

#include <QApplication>
#include <QDebug>
#include <QJsonDocument>

#include <limits>

namespace {

// Whether a replay reacts to the classroom code of a recorded type.
bool acceptedCode(int type)
{
    return ClassroomCodeTable::recordedAs(type, classroomrecording::Replay);
}

// The recorded chat keeps at most this many of the last entries.
constexpr int MaxChatEntries = 200;

// The marker list's page that lists the entries.
constexpr int MarkupListPage = 1;

// The caller chooses the format: the red packet's dot is sent indented, the vote's and the marker
// list's dots compact.
QString dotText(const QJsonObject &value, QJsonDocument::JsonFormat format)
{
    return QString::fromUtf8(QJsonDocument(value).toJson(format));
}

// A recorded message goes to the log up to this length.
constexpr int MaxLoggedChars = 512;

// The JSON after the first "|" of a recorded text; false when there is no "|".
bool splitRecorded(const QString &text, QJsonDocument *json)
{
    // Only the first bar separates, so bars inside the JSON survive: 7|{"a":"x|y"} leaves
    // {"a":"x|y"}.
    const int bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return false;
    *json = QJsonDocument::fromJson(text.mid(bar + 1).toUtf8());
    // True means only that a bar was found. Text that does not parse leaves a null document, so
    // the caller still has to check isObject().
    return true;
}

} // namespace

// Takes a message from the player and queues it in the pacer without acting on it, which is what
// lets onCleanIM drop messages still waiting. The range check comes first because the type is
// narrowed to int: where long has 64 bits, 2147483648 would otherwise turn into a different
// number.
void ReplayRoom::onPlaybackMsg(long type, QString body)
{
    // A type out of the int range is no message type of ours.
    if (type < 0 || type > std::numeric_limits<int>::max()) {
        qInfo() << "Playback: ignore playback msg:" << type;
        return;
    }
    m_playbackPacer->post(int(type), body);
}

// Filters by recorded type before the body is unwrapped, so a type that a replay does not react to
// costs no parsing and raises no format warning. What passes goes on to slotOnSignalMsg as the
// plain message text.
void ReplayRoom::handlePlaybackMsg(int type, const QString &body)
{
    // The body is filled in last, so a %1 or %2 inside it is logged as it stands and not taken for
    // a placeholder.
    qInfo() << QStringLiteral("Playback: onPlaybackMsg:%1 %2").arg(type).arg(body.left(MaxLoggedChars));
    if (!acceptedCode(type)) {
        qInfo() << "Playback: ignore playback msg:" << type;
        return;
    }
    QString message;
    QString error;
    if (!ClassroomMessage::unwrapRecorded(body, &message, &error)) {
        qWarning() << "Playback: unknown body format:" << error;
        return;
    }
    slotOnSignalMsg(type, message);
}

// Acts on one unwrapped message. The branch is chosen by the code inside the message, not by the
// type argument, so the two need not agree. A message that does not parse is logged and dropped.
void ReplayRoom::slotOnSignalMsg(int type, QString sMsg)
{
    Q_UNUSED(type)
    qInfo() << "ReplayRoom:Receive Signal Message:" << sMsg.left(MaxLoggedChars);
    ClassroomMessage message;
    QString error;
    if (!ClassroomMessage::parse(sMsg, &message, &error)) {
        qInfo() << "ReplayRoom: message turned away:" << error;
        return;
    }
    // A message of an unknown code changes nothing.
    const std::optional<ClassroomCode> code = message.known;
    if (!code)
        return;
    const QJsonValue data = message.data;
    const QJsonObject dataObject = data.toObject();
    // Keep this switch without a default label; one would silence the compiler's warning about a
    // code that has no case.
    switch (*code) {
    case ClassroomCode::AssistantClassOn:
        qInfo() << "living:assistant classON";
        break;
    case ClassroomCode::ExerciseSend: {
        qInfo() << "ReplayRoom:LECTURER_EXERCISE_SEND";
        // Source 4 goes to the game page whatever its topic type; the other sources are sorted
        // further in showEserciseSend.
        if (classroom::countOf(dataObject.value(QStringLiteral("source"))) == 4) {
            showGameWidget(dataObject);
        } else {
            QJsonObject exercise = dataObject;
            // Replaces a recorded checkAnswer, so each replayed exercise starts with 2 whatever
            // the message held.
            exercise.insert(QStringLiteral("checkAnswer"), 2);
            showEserciseSend(exercise);
        }
        break;
    }
    case ClassroomCode::ExerciseEnd: {
        qInfo() << "ReplayRoom:LECTURER_EXERCISE_END";
        const int topicType = classroom::countOf(dataObject.value(QStringLiteral("topicType")));
        const int layoutId = classroom::countOf(dataObject.value(QStringLiteral("layoutId")));
        // An open game is asked about first, because its end message is recognised by the flag and
        // not by its topic type. The tests after it mirror showEserciseSend: 7 with layout 4 ends
        // the read-aloud, 10 ends the talk, and the rest ends the question page.
        if (m_gameWidgetShown)
            hideGameWidget(dataObject);
        else if (topicType == 7 && layoutId == 4)
            onVoiceScoreEnd(dataObject.toVariantMap());
        else if (topicType == 10)
            endVoiceTalk(data);
        else
            OnEserciseEnd(data);
        break;
    }
    case ClassroomCode::VoteStart:
        qInfo() << "ReplayRoom:VOTE_START";
        onVoteStart(data);
        break;
    case ClassroomCode::VoteEnd:
        qInfo() << "ReplayRoom:VOTE_END";
        OnVoteEnd(data);
        break;
    case ClassroomCode::RedPacket:
        qInfo() << "ReplayRoom:RedPacket";
        OnRedPacket(data);
        break;
    case ClassroomCode::CourseRecommendStart:
        qInfo() << "ReplayRoom::slotOnSignalMsg"
                << "code: ==" << ClassroomCodeTable::name(*code);
        onCourseRecommendStart(dataObject.toVariantMap());
        break;
    case ClassroomCode::CourseRecommendEnd:
        qInfo() << "ReplayRoom::slotOnSignalMsg"
                << "code: ==" << ClassroomCodeTable::name(*code);
        onCourseRecommendEnd();
        break;
    // The rest is heard live only: a replay brings none of it back. A new
    // code is placed here or given a branch above; the compiler asks.
    case ClassroomCode::LecturerClassOn:
    case ClassroomCode::LecturerClassOff:
    case ClassroomCode::AssistantClassOff:
    case ClassroomCode::HandsUpOpen:
    case ClassroomCode::HandsUpClose:
    case ClassroomCode::SpeakingStart:
    case ClassroomCode::SpeakingEnd:
    case ClassroomCode::SwitchPushRoom:
    case ClassroomCode::PraiseListOpen:
    case ClassroomCode::PraiseListClose:
    case ClassroomCode::SpeakingForcedEnd:
    case ClassroomCode::FinalPkResult:
    case ClassroomCode::LinkmicStart:
    case ClassroomCode::LinkmicEnd:
    case ClassroomCode::StudentLinkmicStart:
    case ClassroomCode::StudentLinkmicEnd:
    case ClassroomCode::HomeworkPush:
    case ClassroomCode::HomeworkCollect:
    case ClassroomCode::CarriedMessage:
    case ClassroomCode::InteractRankingOpen:
    case ClassroomCode::InteractRankingClose:
    case ClassroomCode::EmergencyStreamSwitch:
    case ClassroomCode::StudentLike:
    case ClassroomCode::StudentSpeech:
    case ClassroomCode::StudentHandUp:
    case ClassroomCode::GroupPkScore:
    case ClassroomCode::StudentCombo:
    case ClassroomCode::VoiceTalk:
    case ClassroomCode::EvaluationPop:
    case ClassroomCode::LecturerLinkmicStart:
    case ClassroomCode::LecturerLinkmicEnd:
    case ClassroomCode::LecturerStudentLinkmicStart:
    case ClassroomCode::LecturerStudentLinkmicEnd:
    case ClassroomCode::SpeakRequestAgreed:
    case ClassroomCode::SpeakRequestRefused:
    case ClassroomCode::SpeakInvitation:
        break;
    }
}

// The waiting messages are dropped for every room type; the chat is emptied only in rooms of type
// 1.
void ReplayRoom::onCleanIM()
{
    qInfo() << "Playback: onCleanIM";
    // The replay jumped: the moment of the messages still waiting has passed.
    m_playbackPacer->clear();
    if (m_roomType == 1)
        activeRoom()->onCleanIM();
}

// Hands the recorded chat to the active room entry by entry, in the order received. Rooms of type
// 0 take none of it.
void ReplayRoom::onUpdateIM(QStringList ims)
{
    // What the students wrote stays out of the log: only how much came.
    qInfo() << "Playback: onUpdateIM" << ims.size() << "entries";
    if (m_roomType == 0)
        return;
    // Keeps the newest entries: with 250 the loop starts at 50 and delivers 50 to 249, while with
    // 200 or fewer it starts at 0.
    const int first = ims.size() > MaxChatEntries ? ims.size() - MaxChatEntries : 0;
    RoomStack *room = activeRoom();
    for (int i = first; i < ims.size(); ++i) {
        QJsonDocument json;
        // An entry without a bar ends the whole pass, and the entries before it stay delivered.
        // One that has a bar but no JSON object behind it is merely skipped.
        if (!splitRecorded(ims.at(i), &json)) {
            qWarning() << "Playback: unknown body format";
            return;
        }
        if (!json.isObject())
            continue;
        const QJsonObject entry = json.object();
        CMessageInfo info;
        // The body is itself JSON held in a string, so it needs a second parse. If that gives no
        // object, the text is left unset and the entry still reaches the room with its user
        // details.
        const QJsonDocument body = QJsonDocument::fromJson(entry.value(QStringLiteral("body")).toString().toUtf8());
        if (body.isObject())
            info.text = body.object().value(QStringLiteral("text")).toString();
        const QJsonValue user = entry.value(QStringLiteral("user"));
        if (user.isObject()) {
            const QJsonObject u = user.toObject();
            info.userId = u.value(QStringLiteral("id")).toString();
            info.userName = u.value(QStringLiteral("name")).toString();
            info.role = u.value(QStringLiteral("role")).toInt();
        }
        room->onUpdateIM(QVariant::fromValue(info));
    }
}

// Reports the vote, then opens its answer card over the video. The dot goes out before the
// template check, so a vote without a templateCode is counted although no card opens, and an
// answer card already open stays.
void ReplayRoom::onVoteStart(QJsonValue data)
{
    qInfo() << "OnVoteStart:" << data;
    const QJsonObject vote = data.toObject();
    // Read through QVariant, because QJsonValue::toString() would give empty text for a numeric
    // id.
    const QString interactLogId = vote.value(QStringLiteral("interactLogId")).toVariant().toString();
    const QJsonObject dot{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                          {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                          {"ryid", kwo::AppProperty::text(kwo::appkey::RyId)},
                          {"interactLogId", interactLogId}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_82"), dotText(dot, QJsonDocument::Compact));
    if (vote.value(QStringLiteral("templateCode")).toVariant().toString().isEmpty()) {
        qInfo() << "ReplayRoom::onVoteStart"
                << "templateCode is empty!";
        return;
    }
    hideMarkupWidget();
    // The card of an earlier vote goes first, so a vote that starts before the last one ended does
    // not leave two cards.
    m_cards->closeAnswer();
    beforeInteractWidgetPopup();
    m_cards->openAnswer(videoRect(), interactLogId, data, false);
}

void ReplayRoom::slotVideoSizeChanged()
{
    // The video's rectangle is worked out afresh on each call, so the cards are placed by its
    // present size and not by the one they were opened with.
    m_cards->followVideo(videoRect());
}

// Swaps the answer card for the result. The answer card closes even if the student has not voted,
// and a result still showing from an earlier vote is taken away before the new one opens.
void ReplayRoom::OnVoteEnd(QJsonValue data)
{
    qInfo() << "OnVoteEnd:" << data;
    m_cards->closeAnswer();
    if (VoteResultWidget *vote = m_cards->voteResult()) {
        vote->close();
        m_cards->closeVoteResult();
    }
    m_cards->openVoteResult(kwo::JsonText::id(data.toObject(), "interactLogId"));
}

// Prepares a card that is shown from here only once the gold query has answered. Data that is no
// object leaves the present card and the stored ids untouched.
void ReplayRoom::OnRedPacket(QJsonValue data)
{
    qInfo() << "OnRedPacket:" << data;
    if (!data.isObject())
        return;
    const QJsonObject packet = data.toObject();
    const QString interactLogId = packet.value(QStringLiteral("interactLogId")).toVariant().toString();
    // Both ids are put into the application's properties before the card is made, so they already
    // belong to this packet when the gold status is queried.
    qApp->setProperty(kwo::appkey::PacketInteractLogId, interactLogId);
    qApp->setProperty(kwo::appkey::PacketRoomId, packet.value(QStringLiteral("roomId")).toVariant().toString());

    hideMarkupWidget();
    m_cards->closeRedPacket();
    beforeInteractWidgetPopup();

    ARedPacketWidget *card = m_cards->newRedPacket();
    // Connected before queryGoldStatus(), so even an immediate answer is heard. The card is its
    // own context object: the connection ends with it, and the captured pointer is not used
    // afterwards. Both outcomes show the card; got only goes to the animation.
    connect(card, &ARedPacketWidget::sigGoldIsGet, card, [card](bool got) {
        card->startAnimation(got);
        card->show();
        card->raise();
    });
    // The same play type that the exercises use as kReplayPlayType, a constant local to their own
    // source. It is set before the query starts.
    card->setPlayType(2);
    m_cards->placeRedPacket(m_mainbackWidget->rect());
    card->queryGoldStatus();

    const QJsonObject dot{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                          {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                          {"ryId", kwo::AppProperty::text(kwo::appkey::RyId)},
                          {"interactLogId", interactLogId}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_84"), dotText(dot, QJsonDocument::Indented));
}

void ReplayRoom::onCourseRecommendStart(QVariantMap mapData)
{
    // The map serves only this log line; nothing from it is passed to the card.
    qInfo() << "ReplayRoom::onCourseRecommendStart" << mapData;
    // The card asks the school for the lesson's recommendation itself.
    m_cards->openCourseRecommend(videoRect());
}

void ReplayRoom::onCourseRecommendEnd()
{
    m_cards->closeCourseRecommend();
}

void ReplayRoom::updateCourseRecommendPos()
{
    m_cards->placeCourseRecommend(videoRect());
}

// Passes the member list to the room in use. Both conditions must hold, a special course and room
// type 1; otherwise the list is dropped and not kept for later.
void ReplayRoom::slotUpdateSpecialCourseInfo(QJsonArray info)
{
    if (!qApp->property(kwo::appkey::IsSpecialCourse).toBool() || m_roomType != 1)
        return;
    // The style decides which room receives the list: 0 means the cartoon room, any other value
    // the normal one.
    if (m_style == 0)
        cartoonRoom()->setSpecialCourseInfo(info);
    else
        normalRoom()->setSpecialCourseInfo(info);
}

// Differs from slotShowMarkWidget in the dot it sends and in the flag, false here and true there;
// both open the same list page.
void ReplayRoom::slotShowInteractWidget()
{
    const QJsonObject dot{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                          {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                          {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_114"), dotText(dot, QJsonDocument::Compact));
    showMarkupList(false);
}

void ReplayRoom::slotShowMarkWidget()
{
    const QJsonObject dot{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                          {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                          {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_115"), dotText(dot, QJsonDocument::Compact));
    showMarkupList(true);
}

// Makes the marker list hidden and ready, as a child of the main area. It is in no layout, so it
// keeps this size until resizeMarkupWidget is called.
void ReplayRoom::createMarkupWidget()
{
    m_markupWidget = new AInteractiveMarkupWidget(m_mainbackWidget);
    m_markupWidget->resize(m_mainbackWidget->size());
    m_markupWidget->hide();
    // The seek goes straight to the player, which must therefore exist by now: connect() with a
    // null receiver makes no connection.
    connect(m_markupWidget, &AInteractiveMarkupWidget::signalSeekTime, player(), &PlayBack::SeekCWVideo);
    connect(m_markupWidget, &AInteractiveMarkupWidget::signalShowVideoScrollBar, this,
            &ReplayRoom::slotHideBottomWidget);
}

// Needs both the marker list and the controller, and does nothing while either is absent, so it
// has to be called once both exist. Call it once per widget: a second call adds a second
// connection, and one reload would then fetch the list twice.
void ReplayRoom::connectMarkupReload()
{
    if (m_markupWidget && m_controller)
        connect(m_markupWidget, &AInteractiveMarkupWidget::signalReload, m_controller,
                &ReplayRoomController::getMarkListInfo);
}

// Called before a question page, a read-aloud, a vote or a red packet comes up, so the list does
// not lie over it. A list that is absent or already hidden is left alone.
void ReplayRoom::hideMarkupWidget()
{
    if (m_markupWidget && m_markupWidget->isVisible())
        m_markupWidget->close();
}

void ReplayRoom::showMarkupList(bool marks)
{
    if (!m_markupWidget)
        return;
    beforeInteractWidgetPopup();
    m_markupWidget->show();
    // Being a sibling of the other widgets in the main area, the list has to be raised or it could
    // open beneath them.
    m_markupWidget->raise();
    // Set again at each opening, so the layout follows the present room type: wide for type 0,
    // narrow for the others.
    m_markupWidget->setWideLayout(m_roomType == 0);
    m_markupWidget->showMarkupPage(MarkupListPage, marks);
}

// Fills the list with the current breakpoints and decides whether the mark tab can be seen,
// without opening the list.
void ReplayRoom::prepareMarkupWidget(bool marks)
{
    if (!m_markupWidget)
        return;
    m_markupWidget->setWideLayout(m_roomType == 0);
    m_markupWidget->setInteractList(m_breakpoints);
    m_markupWidget->setMarkTabVisible(marks);
}

void ReplayRoom::resizeMarkupWidget()
{
    if (m_markupWidget)
        m_markupWidget->resize(m_mainbackWidget->size());
}

void ReplayRoom::clearMarkupWidget()
{
    if (m_markupWidget)
        m_markupWidget->clearDownloads();
}

// The marks are kept in m_markInfo even when there is no widget yet to show them.
void ReplayRoom::slotUpdateMarkInfo(QJsonObject jsonObj)
{
    m_markInfo = jsonObj;
    if (!m_markupWidget)
        return;
    m_markupWidget->updateMarkInfo(jsonObj);
    // An open list is turned to the marks at once, also if it was showing the other entries. A
    // hidden one only takes the new data and stays hidden.
    if (m_markupWidget->isVisible()) {
        m_markupWidget->show();
        m_markupWidget->setWideLayout(m_roomType == 0);
        m_markupWidget->showMarkupPage(MarkupListPage, true);
    }
}
