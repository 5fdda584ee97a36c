/*
 * Gives the signal message events empty default bodies, so messages and send failures are ignored
 * unless overridden.
 */
#include "rymanager/IRySignalMessageHandler.h"

namespace RYL {

IRySignalMessageHandler::~IRySignalMessageHandler() = default;

void IRySignalMessageHandler::onMessage(RySignalMessage *) {}

void IRySignalMessageHandler::onSendMessageFail(RySignalMessage *) {}

void IRySignalMessageHandler::onOfflineMessages(const std::vector<RySignalMessage> &) {}

} // namespace RYL
