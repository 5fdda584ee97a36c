#!/usr/bin/env python3
"""Writes the demo data of the home screens: data/60-home.json (students,
courses, course detail, learning materials, next lesson, device upload) and
the pictures and materials it names under data/files/demo/. Run it again
after changing the demo; its output is checked in."""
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
         "json": {"status": 1, "errorCode": 0, "errorMessage": "", "body": {"jwt": "demo-student-jwt"}}},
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


if __name__ == "__main__":
    main()
