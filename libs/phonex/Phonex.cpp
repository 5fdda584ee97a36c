/*
 * Forwards the public calls and the audio and network slots to a PhonexPrivate object, which holds
 * the state and does the work. That object lives exactly as long as this one and sends its results
 * through this object's signals.
 */
#include "phonex/Phonex.h"

#include <QDebug>
#include <QNetworkReply>

#include "phonex/PhonexPrivate.h"

Phonex::Phonex(QObject *parent)
    : QObject(parent)
    , d(new phonex::PhonexPrivate(this))
{
    qDebug().noquote() << "Phonex::Phonex";
}

Phonex::~Phonex()
{
    qDebug().noquote() << "Phonex::~Phonex";
    // Deleted here, before the QObject destructor deletes the children, so that the private part
    // can still disconnect its network and audio objects from this one.
    delete d;
    d = nullptr;
}

bool Phonex::init(const Phonex::Config &config)
{
    return d->init(config);
}

void Phonex::updateAuthInfo(const Phonex::AuthInfo &info)
{
    d->updateAuthInfo(info);
}

bool Phonex::realTimeMark(const Phonex::Params &params, bool useExternData)
{
    return d->realTimeMark(params, useExternData);
}

void Phonex::realTimeStop(bool cancel)
{
    d->realTimeStop(cancel);
}

int Phonex::feedSoundData(const char *data, int len)
{
    return d->feedSoundData(data, len);
}

void Phonex::setAudioFormat(const QAudioFormat &format)
{
    d->setAudioFormat(format);
}

bool Phonex::saveWAVFile(const QString &path)
{
    return d->saveWAVFile(path);
}

void Phonex::unInit()
{
    d->unInit();
}

void Phonex::onAudioInputStateChanged(QAudio::State state)
{
    d->onAudioInputStateChanged(state);
}

void Phonex::onAudioInputDataReady()
{
    d->onAudioInputDataReady();
}

void Phonex::onHttpReply(QNetworkReply *reply)
{
    d->onHttpReply(reply);
}
