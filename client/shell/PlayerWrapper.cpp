#include "shell/PlayerWrapper.h"

#include <playback/PlayBack.h>

namespace {
// Constructed during static initialisation, before main(); never deleted.
PlayerWrapper *const g_playerWrapper = new PlayerWrapper;
} // namespace

PlayerWrapper *PlayerWrapper::instance()
{
    return g_playerWrapper;
}

PlayerWrapper::PlayerWrapper(QObject *parent)
    : QObject(parent)
{
}

// The player is deliberately left alive: its widgets may be parented into
// windows that outlive any one wrapper.
PlayerWrapper::~PlayerWrapper() = default;

PlayBack *PlayerWrapper::getPlayBack()
{
    if (!m_bCreated) {
        m_pPlayBack = new PlayBack(nullptr);
        m_bCreated = true;
    }
    return m_pPlayBack;
}

bool PlayerWrapper::isCreated() const
{
    return m_bCreated;
}
