#pragma once

/* The speech engine: scores PCM audio by voice activity, duration and
 * loudness, entirely on this machine. See external/ssound/README.md for the
 * texts, the messages, the formulas and the error codes. */

#if defined(SSOUND_LIBRARY)
#define SSOUND_EXPORT __attribute__((visibility("default")))
#else
#define SSOUND_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

struct ssound;

/* Message types given to the callback. */
#define SSOUND_MESSAGE_TYPE_JSON 1

/* Error codes returned by the calls below (0 means done). */
#define SSOUND_ERR_ARGUMENT 41001     /* null handle or argument */
#define SSOUND_ERR_REQUEST 41002      /* request text not a JSON object, or too long */
#define SSOUND_ERR_AUDIO_FORMAT 41003 /* audio format not supported */
#define SSOUND_ERR_CORE_TYPE 41004    /* unknown core type */
#define SSOUND_ERR_REF_TEXT 41005     /* reference text too long or not text */
#define SSOUND_ERR_RUNNING 41006      /* an evaluation is already running */
#define SSOUND_ERR_NOT_RUNNING 41007  /* no evaluation is running */
#define SSOUND_ERR_AUDIO_LIMIT 41008  /* more audio than one evaluation takes */
#define SSOUND_ERR_BUSY 41009         /* too much audio waiting to be scored */
#define SSOUND_ERR_WRONG_THREAD 41010 /* delete from the engine's own callback */

/* Called on the engine's own thread, in audio order, never inside
 * ssound_feed, ssound_stop or ssound_cancel. `id` is the evaluation id that
 * ssound_start wrote; `message` holds `size` bytes of UTF-8 JSON followed by
 * a NUL. The return value is not looked at. */
typedef int (*ssound_callback)(const void *usrdata, const char *id, int type, const void *message, int size);

/* Creates an engine from its configuration text (JSON); null on a bad text. */
SSOUND_EXPORT struct ssound *ssound_new(const char *cfg);
/* Cancels what runs and frees the engine. */
SSOUND_EXPORT int ssound_delete(struct ssound *engine);
/* Begins one evaluation from the request text (JSON) and writes its id, a
 * NUL-terminated text of at most 63 characters, into `id`. */
SSOUND_EXPORT int ssound_start(struct ssound *engine, const char *request, char id[64], ssound_callback callback,
                               const void *usrdata);
/* Audio of the running evaluation, in the request's format; any chunk size. */
SSOUND_EXPORT int ssound_feed(struct ssound *engine, const void *data, int size);
/* Ends the audio: the final document follows through the callback. */
SSOUND_EXPORT int ssound_stop(struct ssound *engine);
/* Abandons the running evaluation and any stopped one whose final document
 * is still to come: once this returns, no message of them is delivered.
 * Returns 0 also when nothing runs. */
SSOUND_EXPORT int ssound_cancel(struct ssound *engine);

#ifdef __cplusplus
}
#endif
