#pragma once

// The paths of the school's service that the libraries below the client send
// to themselves, one constant each, exactly as sent after the school host.
// The client's own requests stand in its table (client/services/KWOSchoolApi.h);
// tests/layers/check_api_paths.py reads both and finds a school path written
// anywhere else in client/ or libs/.
namespace kwo::schoolapi {

// Pendra's check of a recorded lesson's time window (HttpAPI::TimeCheck),
// after the cloud host.
constexpr const char *LessonTimeCheck = "/tav/learning/studentWin/user/lesson/timeCheck";
// Phonex's request for the speech engine's warrant, after the learning host.
constexpr const char *SpeechWarrant = "/tav/learning/studentWin/user/live/interact/xiansheng/sign";

} // namespace kwo::schoolapi
