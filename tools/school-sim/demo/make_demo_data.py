#!/usr/bin/env python3
"""Writes the demo data of the home screens: data/60-home.json (students,
courses, course detail, learning materials, next lesson, device upload) and
the pictures and materials it names under data/files/demo/; and the replay
of the first two past lessons: data/65-replay.json (lesson parameters, the
room and its recording, the marker list, the exercise page) with the
recorded messages and mark pictures under data/files/replay/. The replay's
two videos there are drawn by the program school-sim-replay-media. Run it
again after changing the demo; its output is checked in."""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
FILES = os.path.join(DATA, "files", "demo")
BASE = "{{SIM_BASE}}/files/demo/"
DAY = 24 * 3600 * 1000
START = 1767229200000  # 2026-01-01 09:00 +08:00


def png(path, rgb, size=64):
    """A plain square picture of one colour with a lighter circle."""
    rows = []
    c = size / 2
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            inside = (x - c) ** 2 + (y - c * 0.8) ** 2 < (size * 0.22) ** 2
            inside |= (x - c) ** 2 + (y - size * 1.05) ** 2 < (size * 0.45) ** 2
            r, g, b = (255, 255, 255) if inside else rgb
            row += bytes([r, g, b])
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", raw) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def ok(data):
    return {"success": True, "code": 0, "message": "", "data": data}


def lessons(course_id, prefix, count, first, live_index, teacher):
    items = []
    for n in range(count):
        start = first + n * 7 * DAY
        if n < live_index:
            status = 4  # ended, replay ready
        elif n == live_index:
            status = 2  # on now
        else:
            status = 1  # not started
        items.append({
            "courseId": course_id, "diyLessonId": "%s-%d" % (prefix, n + 1), "lessonId": 7000 + n,
            "lessonNum": n + 1, "lessonName": "第%d课 %s" % (n + 1, teacher[1]),
            "lessonStartTime": start, "lessonEndTime": start + 3600 * 1000,
            "teacherName": teacher[0], "teacherId": "t%d" % course_id, "assistantName": "李学习师",
            "lessonLiveStatus": status, "frozenStatus": 0, "liveCartoonMode": 0,
        })
    return items


REPLAY_FILES = os.path.join(DATA, "files", "replay")
REPLAY_BASE = "{{SIM_BASE}}/files/replay/"
REPLAY_ROOM = 880002
REPLAY_START = 1765566000000  # the recording's first moment
REPLAY_LENGTH = 60000
API = "/tav/learning/studentWin/user/live/"


def classroom_point(offset_ms, code, data):
    """A recorded classroom message: the outer code, "|", and a JSON object
    whose "body" is the message's own JSON text."""
    inner = json.dumps({"code": code, "data": data}, ensure_ascii=False, separators=(",", ":"))
    outer = json.dumps({"body": inner}, ensure_ascii=False, separators=(",", ":"))
    return {"time": REPLAY_START + offset_ms, "relativeTime": offset_ms, "content": "1000100|" + outer}


def chat_point(offset_ms, text, user_id, name, role):
    body = json.dumps({"text": text}, ensure_ascii=False, separators=(",", ":"))
    outer = json.dumps({"body": body, "user": {"id": user_id, "name": name, "role": role}},
                       ensure_ascii=False, separators=(",", ":"))
    return {"time": REPLAY_START + offset_ms, "relativeTime": offset_ms, "content": "2020201|" + outer}


def replay(lessons_ids):
    """The replay of past lessons: lesson parameters per lesson, the room's
    member and recording, its messages (chat, a vote, an exercise in the
    first minute) and the student's marks."""
    os.makedirs(REPLAY_FILES, exist_ok=True)
    png(os.path.join(REPLAY_FILES, "mark-1.png"), (255, 176, 32), 96)
    png(os.path.join(REPLAY_FILES, "mark-2.png"), (74, 123, 247), 96)
    teacher = ("tav_t_501", "王老师", 11)
    exercise = {"topicType": 1, "layoutId": 1, "interactType": 3, "exciseId": "ex-9001-1",
                "exciseLogId": "exlog-9001-1", "source": 1, "onlineUrl": ""}
    messages = [
        chat_point(2000, "同学们好，今天我们学习分数与小数。", *teacher),
        chat_point(4000, "老师好！", "tav_s_30002", "周小舟", 12),
        classroom_point(8000, 1000005, {"interactLogId": "vote-9001-1", "templateCode": "VOTE_TEMPLATE_2",
                                        "questionId": "q-9001-1", "interactType": 1}),
        chat_point(12000, "选好了吗？", *teacher),
        classroom_point(18000, 1000006, {"interactLogId": "vote-9001-1"}),
        classroom_point(26000, 1000101, exercise),
        chat_point(30000, "做完的同学可以提交了。", *teacher),
        classroom_point(44000, 1000102, exercise),
        chat_point(50000, "下节课见！", *teacher),
    ]
    with open(os.path.join(REPLAY_FILES, "messages.json"), "w", encoding="utf-8") as f:
        json.dump(messages, f, ensure_ascii=False, indent=1)
        f.write("\n")

    def media(media_id, name, stream, user_id, role):
        return {"id": media_id, "userName": "王老师", "userId": user_id, "role": role,
                "url": REPLAY_BASE + name, "mimeType": "video/x-msvideo",
                "startTime": REPLAY_START, "endTime": REPLAY_START + REPLAY_LENGTH,
                "duration": REPLAY_LENGTH, "streamType": stream, "relativeStartTime": 0,
                "relativeEndTime": REPLAY_LENGTH, "milliDuration": REPLAY_LENGTH}

    meta = {
        "mateData": {"createTime": "2026-12-12 19:00:00", "roomVersion": "1", "playbackVersion": "2.0",
                     "duration": REPLAY_LENGTH, "startTime": REPLAY_START,
                     "endTime": REPLAY_START + REPLAY_LENGTH, "relativeStartTime": 0,
                     "relativeEndTime": REPLAY_LENGTH},
        "mediaList": [media(91, "camera.avi", "main", "tav_t_501", 1),
                      media(92, "courseware.avi", "aux", "tav_t_501", 1)],
        "message": {"startTime": REPLAY_START, "endTime": REPLAY_START + REPLAY_LENGTH,
                    "filePath": "files/replay/messages.json", "relativeStartTime": 0,
                    "relativeEndTime": REPLAY_LENGTH, "id": 9001, "roomid": REPLAY_ROOM},
    }

    def business(data):
        return {"success": True, "code": 200, "message": "", "data": data}

    def lesson_params(diy_lesson_id, lesson_id):
        return {"success": True, "code": "SUCCESS", "message": "", "data": {
            "teacherLiveRoomSignDto": {
                "appId": 1400, "role": 2, "roomId": REPLAY_ROOM, "sign": "{{SECRET:replaySign|demo-replay-sign}}",
                "userFlag": "tav_s_30001", "userName": "林小溪", "requestId": "demo-replay-room",
                "expire": 1798761600, "random": "demo", "groupId": "", "subGroupId": ""},
            "assistantLiveRoomSignDto": {},
            "courseLessonDto": {
                "classId": 3101, "lessonId": lesson_id, "diyLessonId": diy_lesson_id, "liveMode": 302,
                "liveCartoonMode": 0, "courseType": 1, "userLectureId": 0, "rylPlaybackId": 0,
                "hlsPlaybackId": 0, "welcomeTip": "欢迎回看本节课",
                "learningClassDto": {"teacherId": 501, "assistantId": 601, "teacherName": "王老师",
                                     "assistantName": "李助教", "name": "五年级数学一班"}},
            "liveRoomUserInfo": {"userName": "林小溪"}}}

    routes = [
        {"method": "POST", "path": API + "init", "bodyHas": {"diyLessonId": diy}, "json": lesson_params(diy, lid)}
        for diy, lid in lessons_ids
    ]
    routes += [
        {"method": "GET", "path": "/room/getRoomInfo", "query": {"roomId": str(REPLAY_ROOM)}, "json": business({
            "room": {"estimatedEndTime": "2026-12-12 20:00:00", "estimatedStartTime": "2026-12-12 19:00:00",
                     "flag": "live", "id": REPLAY_ROOM, "mode": 1, "name": "Demo replay", "version": "1",
                     "status": 2, "mute": False, "enableAudio": 1, "enableVideo": 1, "parentRoomId": 0},
            "parentRoom": {"id": 0}})},
        {"method": "GET", "path": "/room/getUserInfo", "query": {"roomId": str(REPLAY_ROOM)}, "json": business({
            "pageNo": 1, "pageSize": 50, "pages": 1, "total": 1, "users": [
                {"roomId": REPLAY_ROOM, "userId": "tav_s_30001", "userName": "林小溪", "role": 12, "status": 1,
                 "groupId": "", "subGroupId": "", "enableAudio": 1, "enableVideo": 0}]})},
        {"method": "GET", "path": "/playback/records", "query": {"roomId": str(REPLAY_ROOM)}, "json": business({
            "recordMappings": [
                {"id": 901, "roomId": REPLAY_ROOM, "createTime": "2026-12-12 19:00:00",
                 "startTime": REPLAY_START, "endTime": REPLAY_START + REPLAY_LENGTH, "status": 2,
                 "filePath": "{{SIM_BASE}}/playback/replay-901/meta.json", "updateTime": "2026-12-12 20:00:00",
                 "complete": True, "playbackVersion": "2.0"}]})},
        # The recording's description names its videos on this server.
        {"method": "GET", "path": "/playback/replay-901/meta.json", "json": meta},
        {"method": "POST", "path": API + "marker/list", "json": {
            "success": True, "code": "SUCCESS", "message": "", "timestamp": 1765569600000, "data": {
                "studentMarkers": [
                    {"relativeTimePoint": "12000", "imageUrl": REPLAY_BASE + "mark-1.png"},
                    {"relativeTimePoint": "33000", "imageUrl": REPLAY_BASE + "mark-2.png"}]}}},
    ]
    page = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>练习</title></head>"
            "<body style=\"font-family:sans-serif;background:#FFFFFF\"><h2>练习题</h2>"
            "<p>1/2 + 1/4 = ?</p><p>A. 3/4　B. 2/6　C. 1/8</p>"
            # As the school's pages do: ask for the exercise, then end the
            # client's loading page.
            "<script>QCefClient.invokeMethod('isReady');QCefClient.invokeMethod('closeLoading');</script>"
            "</body></html>")
    # The pushed exercise's page, at the exercise host's root.
    for path in ("/exercise_qa", "//exercise_qa"):
        routes.append({"method": "GET", "path": path, "body": page, "contentType": "text/html; charset=utf-8"})
    with open(os.path.join(DATA, "65-replay.json"), "w", encoding="utf-8") as f:
        json.dump({"routes": routes}, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    os.makedirs(FILES, exist_ok=True)
    png(os.path.join(FILES, "student-lin.png"), (30, 210, 120))
    png(os.path.join(FILES, "student-zhou.png"), (74, 123, 247))
    png(os.path.join(FILES, "teacher-wang.png"), (255, 176, 32))
    png(os.path.join(FILES, "teacher-anna.png"), (240, 98, 146))
    png(os.path.join(FILES, "assistant-li.png"), (126, 87, 194))
    png(os.path.join(FILES, "official-account.png"), (40, 40, 40), 128)
    with open(os.path.join(FILES, "lesson-notes.txt"), "w", encoding="utf-8") as f:
        f.write("第1课 分数与小数：课堂笔记（演示资料）\n")
    with open(os.path.join(FILES, "practice.txt"), "w", encoding="utf-8") as f:
        f.write("练习题：1/2 + 1/4 = ?\n")

    students = [
        {"id": 30001, "userId": 20001, "truthName": "林小溪", "studentName": "linxiaoxi",
         "institutionId": 24, "institutionName": "棠溪学校", "telphone": "12000000001",
         "path": BASE + "student-lin.png"},
        {"id": 30002, "userId": 20002, "truthName": "周小舟", "studentName": "zhouxiaozhou",
         "institutionId": 7, "institutionName": "棠溪学校", "telphone": "12000000002",
         "path": BASE + "student-zhou.png"},
    ]
    wang = {"name": "王老师", "id": 501, "avatar": BASE + "teacher-wang.png"}
    anna = {"name": "Anna", "id": 502, "avatar": BASE + "teacher-anna.png"}
    li = {"name": "李学习师", "id": 601, "avatar": BASE + "assistant-li.png"}
    math = lessons(9001, "L9001", 12, START - 14 * DAY, 2, ("王老师", "分数与小数"))
    english = lessons(9002, "L9002", 8, START + 14 * DAY, -1, ("Anna", "自然拼读"))
    for item in english:
        item["lessonLiveStatus"] = 1
    chinese = lessons(9003, "L9003", 10, START - 120 * DAY, 10, ("赵老师", "阅读理解"))
    courses = [
        {"courseId": 9001, "userCourseStatus": 1, "courseSubjects": [{"name": "数学"}],
         "courseSubjectLabelName": "数", "courseName": "五年级数学 秋季系统班", "courseTypeFlag": 2,
         "lectureId": 11, "lecturePackageId": 12, "lectureType": 1,
         "courseStartTime": math[0]["lessonStartTime"], "courseEndTime": math[-1]["lessonEndTime"],
         "courseLessonNum": len(math), "teachers": [wang], "assistants": [li], "nextLesson": math[2]},
        {"courseId": 9002, "userCourseStatus": 2, "courseSubjects": [{"name": "英语"}],
         "courseSubjectLabelName": "英", "courseName": "英语自然拼读（寒假班）", "courseTypeFlag": 3,
         "courseStartTime": english[0]["lessonStartTime"], "courseEndTime": english[-1]["lessonEndTime"],
         "courseLessonNum": len(english), "teachers": [anna], "assistants": [li], "nextLesson": english[0]},
        {"courseId": 9003, "userCourseStatus": 3, "courseSubjects": [{"name": "语文"}],
         "courseSubjectLabelName": "语", "courseName": "语文阅读 春季班", "courseTypeFlag": 1,
         "courseStartTime": chinese[0]["lessonStartTime"], "courseEndTime": chinese[-1]["lessonEndTime"],
         "courseLessonNum": len(chinese), "teachers": [wang], "assistants": [], "nextLesson": {}},
    ]
    detail = {
        "courseId": 9001, "courseName": "五年级数学 秋季系统班", "materialShow": 1, "userCourseStatus": 1,
        "courseTypeFlag": 2, "courseStartTime": math[0]["lessonStartTime"],
        "courseEndTime": math[-1]["lessonEndTime"], "courseLessonNum": len(math),
        "courseGrades": [{"id": 1, "name": "三年级"}, {"id": 2, "name": "四年级"}, {"id": 3, "name": "五年级"}],
        "courseSubjects": [{"id": 7, "name": "数学"}],
        "teachers": [wang], "assistants": [li],
        "privacyGroupDto": {"title": "用户协议与隐私政策", "content": "上课前请阅读并同意用户协议与隐私政策。"},
        "list": math,
    }
    materials = {
        "materials": [
            {"id": 11, "fileName": "课程讲义", "fileType": 7, "materialSize": "0.01", "format": "txt",
             "shortUrl": BASE + "lesson-notes.txt"},
        ],
        "lessonMaterials": [
            {"id": 21, "num": 1, "name": "第1课 分数与小数", "materials": [
                {"id": 31, "fileName": "练习题", "fileType": 7, "materialSize": "0.01", "format": "txt",
                 "shortUrl": BASE + "practice.txt"}]},
        ],
    }
    routes = [
        {"method": "POST", "path": "/tav/learning/studentWin/user/info/list", "json": ok({"students": students})},
        {"method": "POST", "path": "/surrogates/passport/user/switch",
         "json": {"status": 1, "errorCode": 0, "errorMessage": "", "body": {"jwt": "{{SECRET:studentJwt|demo-student-jwt}}"}}},
        {"method": "POST", "path": "/tav/learning/studentWin/user/course/v2/all",
         "json": ok({"userCourseList": courses, "subjectDtoList": [{"name": "数学"}, {"name": "英语"},
                                                                   {"name": "语文"}]})},
        {"method": "POST", "path": "/tav/learning/studentWin/user/course/detail", "json": ok(detail)},
        {"method": "POST", "path": "/tav/learning/studentWin/material/learningMaterial", "json": ok(materials)},
        {"method": "POST", "path": "/tav/learning/studentWin/user/course/getRecentlyLesson",
         "json": ok(dict(math[2], userCourseStatus=1))},
        {"method": "POST", "path": "/tav/learning/studentWin/user/course/getWechatOfficeAccount",
         "json": ok({"name": "棠溪课堂", "url": BASE + "official-account.png"})},
        {"method": "POST", "path": "/tav/learning/studentWin/user/course/addTeacherWechat",
         "json": ok({"qrCodeUrl": BASE + "official-account.png", "title": "添加老师微信"})},
        {"method": "POST", "path": "/tav/learning/studentWin/user/info/uploadDeviceInfo", "json": ok({})},
    ]
    with open(os.path.join(DATA, "60-home.json"), "w", encoding="utf-8") as f:
        json.dump({"routes": routes}, f, ensure_ascii=False, indent=1)
        f.write("\n")
    replay([(item["diyLessonId"], item["lessonId"]) for item in math if item["lessonLiveStatus"] == 4])


if __name__ == "__main__":
    main()
