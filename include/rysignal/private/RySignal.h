//
//  W A R N I N G
//  -------------
//
// This file is not part of the RySignal API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

// Everything the signalling library exports, in one include.
#include "rysignal/IRySignalTransceiver.h"
#include "rysignal/IRySignalTransceiverEventHandler.h"
#include "rysignal/IRySignalTransceiverMessageHandler.h"
#include "rysignal/RySignalExport.h"
#include "rysignal/RySignalTypes.h"
#include "rysignal/RyTransceiverConfig.h"

// The process-wide transceiver of the given kind, created on the first call
// (every call returns the same object); null for an unknown kind. The caller
// never deletes it.
RYSIGNAL_API RYL::IRySignalTransceiver *getTransceiver(RYL::RY_SIGNAL_TRANSCEIVER_TYPE type);
