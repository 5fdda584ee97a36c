#pragma once

#include <QString>

// The object names of the client's windows along the demo lesson, as its
// automation hook finds them (client/automation/AutomationHook.md).
namespace names {
const QString loginWindow = "MainWindowClass";
const QString loginPhone = "le_phone_umber";
const QString loginPassword = "le_password_or_captcha";
const QString loginSwitchToPassword = "btn_switch_password_or_captcha_load";
const QString loginButton = "btn_login";
const QString studentRow = "item";
const QString mainWindow = "mainWindow";
const QString liveLessonButton = "living";
const QString classroom = "LivingRoom";
const QString teacherTile = "m_teacherVideoWidget";
const QString voteCard = "normalAnswer";
const QString voteOption = "answerOption";
const QString voteSubmit = "answerSubmit";
const QString chatInput = "textEditChat";
const QString chatSend = "chatSend";
const QString chatLine = "chatLine";
const QString toast = "toastText";
const QString backButton = "livingRoomTitleClose";
const QString exitConfirm = "exitConfirmButton";
const QString exitCancel = "exitCancelButton";
const QString mathCourse = "9001";
// The second course, the group class in the cartoon layout.
const QString groupCourse = "9004";
const QString cartoonStandRoom = "cartoonStandRoom";
const QString cartoonSitRoom = "cartoonSitRoom";
const QString promptAgree = "promptAgree";
const QString evaluationCard = "evaluationCard";
const QString evaluationClose = "evaluationClose";
const QString speakInvitePop = "speakInvitePop";
const QString speakInviteAgree = "speakInviteAgree";
const QString videoLinkMic = "videoLinkMic";
const QString voteResult = "voteResult";
const QString praiseBoard = "praiseBoard";
const QString redPacket = "redPacket";
// The group room's effects.
const QString groupHandsUp = "groupHandsUp";
// The link-mic card's video: page 0 waits for the chosen student, page 1 shows them.
const QString linkMicVideo = "linkMicVideo";
// The link-mic card's button that raises the student's hand.
const QString linkMicRaise = "linkMicRaise";
const QString likeAnimation = "likeAnimation";
const QString handRaised = "m_handupLabel";
// A group member's tile: "待加入", "发言中", "已离场"; its video and the
// member's name on it.
const QString tileStatus = "m_statusLabel";
const QString tileVideo = "m_mainVideoWidget";
const QString tileName = "m_nameLabel";
const QString comboBadge = "m_comboLabel";
const QString pkScoreBar = "pkScoreBar";
const QString pkOwnBar = "pkOwnBar";
const QString pkOpponentBar = "pkOpponentBar";
const QString interactRanking = "interactRanking";
const QString courseRecommend = "courseRecommend";
// The role-play voice talk; its lines are named by their sentence ids.
const QString voiceTalk = "voiceTalk";
const QString voiceTalkMic = "voiceInputMic";
const QString voiceTalkRing = "voiceInputRing";
const QString voiceTalkResult = "voiceTalkResult";
const QString replayButton = "lessonReplay";
const QString replayRoom = "ReplayRoom";
const QString replayBack = "livingRoomTitleBack";
// The card of a dark-masked confirmation.
const QString maskCard = "widgetCenter";
const QString messageBoxText = "qt_msgbox_label";
} // namespace names
