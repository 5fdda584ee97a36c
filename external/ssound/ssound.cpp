// The engine's C entry points over ssoundengine::Engine.
#include "ssound/ssound.h"

#include "ssound/Engine.h"

// What the C caller's opaque pointer refers to. The engine is held by value, so deleting the
// handle destroys it too.
struct ssound
{
    ssoundengine::Engine engine;
    explicit ssound(const ssoundengine::EngineConfig &config)
        : engine(config)
    {
    }
};

extern "C" {

// Returns null when the configuration does not parse. Otherwise the caller owns the handle and
// gives it back through ssound_delete().
struct ssound *ssound_new(const char *cfg)
{
    ssoundengine::EngineConfig config;
    if (!config.parse(cfg))
        return nullptr;
    return new ssound(config);
}

int ssound_delete(struct ssound *engine)
{
    if (!engine)
        return SSOUND_ERR_ARGUMENT;
    // The handle stays alive after this refusal, so the caller still has to delete it from another
    // thread.
    if (engine->engine.onWorkerThread())
        return SSOUND_ERR_WRONG_THREAD;
    delete engine;
    return 0;
}

int ssound_start(struct ssound *engine, const char *request, char id[64], ssound_callback callback, const void *usrdata)
{
    // A null handle gives an error code here, as in the calls below, instead of being
    // dereferenced.
    if (!engine)
        return SSOUND_ERR_ARGUMENT;
    return engine->engine.start(request, id, callback, usrdata);
}

int ssound_feed(struct ssound *engine, const void *data, int size)
{
    if (!engine)
        return SSOUND_ERR_ARGUMENT;
    return engine->engine.feed(data, size);
}

int ssound_stop(struct ssound *engine)
{
    if (!engine)
        return SSOUND_ERR_ARGUMENT;
    return engine->engine.stop();
}

int ssound_cancel(struct ssound *engine)
{
    if (!engine)
        return SSOUND_ERR_ARGUMENT;
    return engine->engine.cancel();
}

} // extern "C"
