/*
 * Sorts the objects of a lesson reply into two places: the lesson JSON, which the controller reads
 * again at login, and the application properties, which hold the ids and names as text. Both forms
 * write through storeClassData() for the class part. They differ in what a missing object does:
 * one leaves earlier values alone, the other overwrites them with empty ones. The information box
 * runs an event loop of its own, so its result tells the caller whether the owner outlived it.
 */
#include "lesson/ClassroomValues.h"

#include "common/AppPropertyKeys.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace classroom {

namespace {
// An empty object is accepted too: the five properties then become empty text, which clears what
// an earlier class left there.
void storeClassData(QJsonObject &params, const QJsonObject &classDto)
{
    params.insert("learningClassDto", classDto);
    setProp(kwo::appkey::TutorId, asText(classDto.value("assistantId")));
    setProp(kwo::appkey::TeacherId, asText(classDto.value("teacherId")));
    setProp(kwo::appkey::TutorName, classDto.value("assistantName").toString());
    setProp(kwo::appkey::TeacherName, classDto.value("teacherName").toString());
    setProp(kwo::appkey::ClassName, classDto.value("name").toString());
}
} // namespace

bool takeNormalLessonParams(QJsonObject &params, const QJsonObject &data)
{
    bool classFound = false;
    // A missing or null sign skips the block, so the room id and params entry from an earlier call
    // stay.
    if (data.value("teacherLiveRoomSignDto").isObject()) {
        const QJsonObject sign = data.value("teacherLiveRoomSignDto").toObject();
        setProp(kwo::appkey::TeacherRoomId, asText(sign.value("roomId")));
        params.insert("teacherLiveRoomSignDto", sign);
    }
    if (data.value("assistantLiveRoomSignDto").isObject()) {
        const QJsonObject sign = data.value("assistantLiveRoomSignDto").toObject();
        setProp(kwo::appkey::AssistantRoomId, asText(sign.value("roomId")));
        params.insert("assistantLiveRoomSignInfoDto", sign);
    }
    if (data.value("courseLessonDto").isObject()) {
        const QJsonObject lesson = data.value("courseLessonDto").toObject();
        params.insert("courseLessonDto", lesson);
        setProp(kwo::appkey::ClassId, asText(lesson.value("classId")));
        setProp(kwo::appkey::LessonId, asText(lesson.value("lessonId")));
        if (lesson.value("learningClassDto").isObject()) {
            storeClassData(params, lesson.value("learningClassDto").toObject());
            classFound = true;
        }
        // Number 8 and text "8" both give true; a missing type counts as 0 and gives false.
        setProp(kwo::appkey::IsSpecialCourse, classroom::countOf(lesson.value("courseType")) == 8);
    }
    if (data.value("liveRoomUserInfo").isObject())
        setProp(kwo::appkey::StudentShowName, data.value("liveRoomUserInfo").toObject().value("userName").toString());
    return classFound;
}

void takeRecordLessonParams(QJsonObject &params, const QJsonObject &data)
{
    // toObject() turns a missing entry into an empty object, so the writes below replace stale ids
    // with empty text.
    const QJsonObject teacherSign = data.value("teacherLiveRoomSignDto").toObject();
    const QJsonObject assistantSign = data.value("assistantLiveRoomSignDto").toObject();
    const QJsonObject lesson = data.value("courseLessonDto").toObject();
    params.insert("teacherLiveRoomSignDto", teacherSign);
    params.insert("assistantLiveRoomSignInfoDto", assistantSign);
    params.insert("courseLessonDto", lesson);
    params.insert("liveRoomUserInfo", data.value("liveRoomUserInfo").toObject());
    setProp(kwo::appkey::TeacherRoomId, asText(teacherSign.value("roomId")));
    setProp(kwo::appkey::AssistantRoomId, asText(assistantSign.value("roomId")));
    setProp(kwo::appkey::ClassId, asText(lesson.value("classId")));
    setProp(kwo::appkey::LessonId, asText(lesson.value("lessonId")));
    storeClassData(params, lesson.value("learningClassDto").toObject());
}

bool showInfoBox(QObject *owner, const QString &title, const QString &text)
{
    QPointer<QObject> self(owner);
    QWidget *parent = owner ? qobject_cast<QWidget *>(owner->parent()) : nullptr;
    // An owner that is itself a widget takes precedence over its parent.
    if (auto *widget = qobject_cast<QWidget *>(owner))
        parent = widget;
    // On the heap: the parent widget may go while the box is open.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Yes, parent);
    box->setTextFormat(Qt::PlainText);
    box->exec();
    // If the parent took the box with it, the pointer is null and the delete does nothing.
    delete box;
    return !self.isNull();
}

} // namespace classroom
