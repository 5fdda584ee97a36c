#pragma once

// The names of the values the program keeps as properties of its application
// object (qApp->property(name)): the signed-in student, the lesson and its
// rooms, the servers' addresses and the computer. One constant per property;
// who writes and who reads each is mapped in ARCHITECTURE.md ("State and its
// owners"), and tests/layers/check_properties.py keeps the two in step.
namespace kwo::appkey {

// The version number the course detail request gives the school (4).
constexpr const char *AppVasVersion = "appVasVersion";
// The program's version, from the configuration file.
constexpr const char *AppVersion = "appVersion";
// The assistant's room of the live lesson, from its room sign.
constexpr const char *AssistantRoomId = "assistantRoomId";
// The brand the program is built for, from the configuration file.
constexpr const char *BusinessName = "businessName";
// Whether the chat's text field has the keyboard focus.
constexpr const char *ChatEditFocusIn = "chatEditFocusIn";
// The class's group of the room sign (the sign's groupId).
constexpr const char *ClassCode = "classCode";
// The class of the lesson.
constexpr const char *ClassId = "classId";
// The class's name.
constexpr const char *ClassName = "className";
// The computer's own address.
constexpr const char *ClientIp = "clientIp";
// The school server's address, from the configuration file.
constexpr const char *CloudHost = "cloudHost";
// The course of the lesson.
constexpr const char *CourseId = "courseId";
// The course's name.
constexpr const char *CourseName = "courseName";
// The kind of course as text ("1": a live course).
constexpr const char *CourseTypeFlag = "courseTypeFlag";
// The processor's description.
constexpr const char *CpuInfo = "cpuInfo";
// The computer's device id, sent with every school request.
constexpr const char *DeviceId = "deviceId";
// The lesson of the course as the school numbers it.
constexpr const char *DiyLessonId = "diyLessonId";
// The log id of the exercise on screen.
constexpr const char *ExciseLogId = "exciseLogId";
// The exercise pages' address, from the configuration file.
constexpr const char *ExerciseHost = "exerciseHost";
// The exercise on screen of the live lesson (its JSON).
constexpr const char *ExerciseInfo = "exerciseInfo";
// The eye-protection filter (a QObject) the rooms install over their windows.
constexpr const char *EyeProtection = "EyeProtection";
// The graphics card's description.
constexpr const char *GpuInfo = "gpuInfo";
// The course's grades, ids joined by commas.
constexpr const char *GradeId = "gradeId";
// The student's group in the lesson (the sign's subGroupId).
constexpr const char *GroupId = "groupId";
// The group contest the student's group takes part in (a map).
constexpr const char *GroupInfo = "groupInfo";
// The name of the student's group.
constexpr const char *GroupName = "groupName";
// The log id of the hands-up in progress.
constexpr const char *HandLogId = "handLogId";
// The student's school: 24 for the program's own institution, -1 for another.
constexpr const char *InstitutionId = "institutionId";
// The name of the student's school.
constexpr const char *InstitutionName = "institutionName";
// Whether the last interaction (exercise) has ended.
constexpr const char *InteractiveEnd = "InteractiveEnd";
// The log id of the last interaction (exercise).
constexpr const char *InteractiveLogId = "InteractiveLogId";
// The kind of the question on screen.
constexpr const char *InteractType = "interactType";
// Whether a room's title bar is hidden.
constexpr const char *IsHideTitle = "isHideTitle";
// Whether the lesson is a special course (course type 8).
constexpr const char *IsSpecialCourse = "isSpecialCourse";
// The folder where the lesson's files are saved.
constexpr const char *LearningFilesPath = "learningFilesPath";
// The lecture of the lesson; -1 when there is none.
constexpr const char *LectureId = "lectureId";
// The lecture's package.
constexpr const char *LecturePackageId = "lecturePackageId";
// The kind of lecture.
constexpr const char *LectureType = "lectureType";
// The lesson's planned end.
constexpr const char *LessonEndTime = "lessonEndTime";
// The gold the student won in this lesson.
constexpr const char *LessonGoldNum = "lessonGoldNum";
// The lesson.
constexpr const char *LessonId = "lessonId";
// The lesson's name.
constexpr const char *LessonName = "lessonName";
// The lesson's planned start.
constexpr const char *LessonStartTime = "lessonStartTime";
// The log id of the microphone link in progress.
constexpr const char *LinkmicLogId = "linkmicLogId";
// The student on the microphone link in progress.
constexpr const char *LinkmicStudentId = "linkmicStudentId";
// The cartoon room layout of the lesson (its number).
constexpr const char *LiveCartoonMode = "liveCartoonMode";
// The lesson's live mode (306: the group lesson).
constexpr const char *LiveMode = "liveMode";
// The student's own answer streak.
constexpr const char *LocalCombo = "localCombo";
// The screen's largest size.
constexpr const char *MaxSizeInfo = "maxSizeInfo";
// The computer's memory.
constexpr const char *MemoryInfo = "memoryInfo";
// The kind of network connection.
constexpr const char *NetType = "netType";
// Whether the computer is on line.
constexpr const char *NetworkStatus = "networkStatus";
// Whether video is drawn through OpenGL.
constexpr const char *OpenglRender = "openglRender";
// The operating system's description.
constexpr const char *OSInfo = "OSInfo";
// The log id of the red packet on screen.
constexpr const char *PacketInteractLogId = "packetInteractLogId";
// The room of the red packet on screen.
constexpr const char *PacketRoomId = "packetRoomId";
// The lecturer's room (the lesson's parent room).
constexpr const char *ParentRoomId = "parentRoomId";
// The sign-in server's address, from the configuration file.
constexpr const char *PassportHost = "passportHost";
// The signed-in phone number.
constexpr const char *PhoneNumber = "phoneNumber";
// The student's group in the group contest.
constexpr const char *PkGroupCode = "pkGroupCode";
// The log id of the praise on screen.
constexpr const char *PraiseLogId = "praiseLogId";
// The session token under its request header's name (the same as token); the
// uploads send it when the configuration's Header/tokenHeader names it.
constexpr const char *Ptkwozxswin = "ptkwozxswin";
// The signed-in user under its request header's name (the same as userId).
constexpr const char *PtkwozxswinUserId = "ptkwozxswinUserId";
// The question on screen.
constexpr const char *QuestionId = "questionId";
// The signed-in student.
constexpr const char *QvzStudentId = "qvzStudentId";
// The token that renews the session token.
constexpr const char *RefreshToken = "refreshToken";
// The exercise on screen of the replay (its JSON).
constexpr const char *ReplayExerciseInfo = "replayExerciseInfo";
// The end of the replayed video.
constexpr const char *ReplayVideoEndTime = "replayVideoEndTime";
// The start of the replayed video.
constexpr const char *ReplayVideoStartTime = "replayVideoStartTime";
// The student's own room of the lesson.
constexpr const char *RoomId = "roomId";
// The room the student sits in: the lecturer's or the assistant's.
constexpr const char *RoomType = "roomType";
// The signed-in student in the classroom service.
constexpr const char *RyId = "ryId";
// The screen's scale factor.
constexpr const char *ScaleFactor = "scaleFactor";
// When the sign-in of the next lesson closes (milliseconds since the epoch).
constexpr const char *SignCloseTime = "signCloseTime";
// The address of the student's picture.
constexpr const char *StudentAvatar = "studentAvatar";
// The student's real name.
constexpr const char *StudentName = "studentName";
// The student's phone number.
constexpr const char *StudentPhone = "studentPhone";
// The student's picture as a local file.
constexpr const char *StudentPhotoPath = "studentPhotoPath";
// The name the student shows in the lesson.
constexpr const char *StudentShowName = "studentShowName";
// The course's subjects, ids joined by commas.
constexpr const char *SubjectId = "subjectId";
// The operating system's kind, "windows".
constexpr const char *SystemType = "systemType";
// Whether the lecturer's class is on.
constexpr const char *TeacherClassOn = "teacherClassOn";
// The lecturer.
constexpr const char *TeacherId = "teacherId";
// The lecturer's name.
constexpr const char *TeacherName = "teacherName";
// The lecturer's room, from its room sign.
constexpr const char *TeacherRoomId = "teacherRoomId";
// The session token of the school server.
constexpr const char *Token = "token";
// The assistant (tutor) of the class.
constexpr const char *TutorId = "tutorId";
// The assistant's name.
constexpr const char *TutorName = "tutorName";
// The signed-in user.
constexpr const char *UserId = "userId";
// The student's lecture record; -1 when there is none.
constexpr const char *UserLectureId = "userLectureId";
// The camera's video bit rate, from the configuration file.
constexpr const char *VideoBitrate = "VideoBitrate";
// The camera's frame rate, from the configuration file.
constexpr const char *VideoFrameRate = "VideoFrameRate";
// The camera's picture height, from the configuration file.
constexpr const char *VideoHeight = "VideoHeight";
// The camera's picture width, from the configuration file.
constexpr const char *VideoWidth = "VideoWidth";

} // namespace kwo::appkey
