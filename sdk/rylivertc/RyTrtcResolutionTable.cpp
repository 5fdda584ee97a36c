/*
 * Matches a frame size to its TRTC resolution id and fills the encoder parameters for it.
 * encParam() uses the id as given, so the caller has to handle the 0 that find() returns for an
 * unlisted size.
 */
#include "rylivertc/RyTrtcResolutionTable.h"

namespace RYL {

namespace {

struct Row
{
    int id;
    int width;
    int height;
};

constexpr Row kRows[] = {
    {1, 120, 120},   {3, 160, 160},   {5, 270, 270},   {7, 480, 480},    {50, 160, 120},
    {52, 240, 180},  {54, 280, 210},  {56, 320, 240},  {58, 400, 300},   {60, 480, 360},
    {62, 640, 480},  {64, 960, 720},  {100, 160, 90},  {102, 256, 144},  {104, 320, 180},
    {106, 480, 270}, {108, 640, 360}, {110, 960, 540}, {112, 1280, 720}, {114, 1920, 1080},
};

} // namespace

int RyTrtcResolutionTable::find(const RyLiveVideoEncoderConfig &config)
{
    // Width and height must both match, in that order: 640 by 360 gives 108, while 360 by 640
    // gives 0.
    for (const Row &row : kRows)
        if (row.width == config.width && row.height == config.height)
            return row.id;
    return 0;
}

trtc::TRTCVideoEncParam RyTrtcResolutionTable::encParam(const RyLiveVideoEncoderConfig &config, int id)
{
    trtc::TRTCVideoEncParam param;
    param.videoResolution = id;
    param.resMode = trtc::TRTCVideoResolutionModeLandscape;
    param.videoFps = static_cast<uint32_t>(config.frameRate);
    param.videoBitrate = static_cast<uint32_t>(config.bitrate);
    param.minVideoBitrate = 0;
    param.enableAdjustRes = false;
    return param;
}

} // namespace RYL
