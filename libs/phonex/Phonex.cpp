#include "Phonex.h"

#include <QNetworkReply>

Phonex::Phonex(QObject* parent) : QObject(parent) {}

Phonex::~Phonex() = default;

bool Phonex::init(const Phonex::Config&) { return false; }

void Phonex::updateAuthInfo(const Phonex::AuthInfo&) {}

bool Phonex::realTimeMark(const Phonex::Params&, bool) { return false; }

void Phonex::realTimeStop(bool) {}

int Phonex::feedSoundData(const char*, int) { return -1; }

void Phonex::setAudioFormat(const QAudioFormat&) {}

bool Phonex::saveWAVFile(const QString&) { return false; }

void Phonex::unInit() {}

void Phonex::onAudioInputStateChanged(QAudio::State) {}

void Phonex::onAudioInputDataReady() {}

void Phonex::onHttpReply(QNetworkReply*) {}
