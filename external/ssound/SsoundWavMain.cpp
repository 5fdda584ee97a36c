// Prints the engine's messages for a WAV file (16-bit PCM), one per line.
//   ssound_wav FILE.wav [--text "reference text"] [--sent] [--no-vad]
//              [--max-begin-sil MS] [--right-margin MS] [--chunk BYTES]
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "ssound/ssound.h"

namespace {

// What readWav() found in the file. A rate of 0 means no format chunk has been read yet, and data
// holds the bytes really read, which may be fewer than the file declares.
struct Wav
{
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<char> data;
};

// Puts the value together byte by byte, so neither the host's byte order nor alignment matters.
// The casts keep bytes from 0x80 up from being sign-extended, and the top byte is widened first
// because shifting it as an int could run into the sign bit. Bytes 80 3E 00 00 give 0x3E80, which
// is 16000.
uint32_t le32(const char *p)
{
    return static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8 | static_cast<uint8_t>(p[2]) << 16
           | static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}
uint16_t le16(const char *p)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

// Walks the chunks until the audio data and succeeds only if a PCM format chunk came before it. At
// most 64 chunks are looked at. After a failure *wav may be partly filled, so the caller must not
// use it.
bool readWav(const char *path, Wav *wav)
{
    std::ifstream in(path, std::ios::binary);
    char header[12];
    if (!in.read(header, 12) || std::memcmp(header, "RIFF", 4) || std::memcmp(header + 8, "WAVE", 4))
        return false;
    for (int chunks = 0; chunks < 64; ++chunks) {
        char chunk[8];
        if (!in.read(chunk, 8))
            return false;
        const uint32_t size = le32(chunk + 4);
        if (!std::memcmp(chunk, "fmt ", 4)) {
            // The lower bound keeps the reads up to offset 15 inside the buffer; the upper one
            // keeps a bad length from causing a large allocation.
            if (size < 16 || size > 1024)
                return false;
            std::vector<char> fmt(size);
            if (!in.read(fmt.data(), size))
                return false;
            // Format tag 1 is plain PCM.
            if (le16(fmt.data()) != 1)
                return false;
            wav->channels = le16(fmt.data() + 2);
            wav->rate = static_cast<int>(le32(fmt.data() + 4));
            wav->bits = le16(fmt.data() + 14);
        } else if (!std::memcmp(chunk, "data", 4)) {
            if (size > 256u * 1024 * 1024)
                return false;
            wav->data.resize(size);
            in.read(wav->data.data(), size);
            // A file cut short is still accepted, with data shrunk to what was there.
            wav->data.resize(static_cast<size_t>(in.gcount()));
            return wav->rate > 0;
        } else {
            // Chunks are padded to an even length, so one of 5 bytes takes 6 in the file.
            in.seekg(size + (size & 1), std::ios::cur);
        }
        // The format branch read exactly size bytes, so its padding byte is still to be skipped.
        if (size & 1 && !std::memcmp(chunk, "fmt ", 4))
            in.seekg(1, std::ios::cur);
    }
    return false;
}

// Guards done, which the message callback sets and main() waits for.
std::mutex doneMutex;
std::condition_variable doneWake;
bool done = false;

// The callback given to ssound_start(). It prints each message, and a message with a "result" key
// counts as the final one and wakes main().
int printMessage(const void *, const char *, int, const void *message, int size)
{
    std::fwrite(message, 1, static_cast<size_t>(size), stdout);
    std::fputc('\n', stdout);
    // Flushed per message, so that a reader at the other end of a pipe sees each one as it comes.
    std::fflush(stdout);
    if (std::strstr(static_cast<const char *>(message), "\"result\"")) {
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
        doneWake.notify_all();
    }
    return 0;
}

// A JSON string literal of the text.
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative, which would make them pass for
    // control characters below.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

// Exits with 2 for bad arguments, 1 when the file or the engine fails and 0 on success.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s FILE.wav [--text TEXT] [--sent] [--no-vad] [--max-begin-sil MS] "
                     "[--right-margin MS] [--chunk BYTES]\n",
                     argv[0]);
        return 2;
    }
    std::string text = "hello";
    bool sent = false, vad = true;
    long maxBeginSil = 5000, rightMargin = 3000, chunk = 3200;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last falls through to the unknown-argument
        // error.
        const bool hasValue = i + 1 < argc;
        if (arg == "--text" && hasValue)
            text = argv[++i];
        else if (arg == "--sent")
            sent = true;
        else if (arg == "--no-vad")
            vad = false;
        else if (arg == "--max-begin-sil" && hasValue)
            maxBeginSil = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--right-margin" && hasValue)
            rightMargin = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--chunk" && hasValue)
            chunk = std::strtol(argv[++i], nullptr, 10);
        else {
            std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
            return 2;
        }
    }
    Wav wav;
    if (!readWav(argv[1], &wav) || wav.bits != 16) {
        std::fprintf(stderr, "not a 16-bit PCM WAV file: %s\n", argv[1]);
        return 1;
    }
    // The engine counts silence in 20-ms frames, so the milliseconds are divided by 20: 5000
    // becomes 250 and 3000 becomes 150. A remainder is dropped.
    const std::string config =
        "{\"logLevel\":4,\"logEnable\":0,\"prof\":{\"output\":\"\"},\"vad\":{\"res\":\"vad.0.1.bin\","
        "\"maxBeginSil\":"
        + std::to_string(maxBeginSil / 20) + ",\"rightMargin\":" + std::to_string(rightMargin / 20) + "}}";
    ssound *engine = ssound_new(config.c_str());
    if (!engine)
        return 1;
    // sampleBytes can be fixed at 2 because files that are not 16-bit were turned away above. The
    // text goes through quoted(), so quotes in it cannot break the JSON.
    const std::string request =
        "{\"coreProvideType\":\"cloud\",\"app\":{},\"audio\":{\"audioType\":\"wav\",\"sampleRate\":"
        + std::to_string(wav.rate) + ",\"channel\":" + std::to_string(wav.channels)
        + ",\"sampleBytes\":2},\"vad\":{\"vadEnable\":" + (vad ? "1" : "0")
        + "},\"request\":{\"feedback\":0,\"coreType\":\"" + (sent ? "en.sent.score" : "en.word.score")
        + "\",\"refText\":" + quoted(text) + ",\"rank\":100}}";
    char id[64] = {0};
    int rc = ssound_start(engine, request.c_str(), id, printMessage, nullptr);
    if (rc != 0) {
        std::fprintf(stderr, "start failed: %d\n", rc);
        ssound_delete(engine);
        return 1;
    }
    // With a step of zero the loop below would never advance.
    if (chunk <= 0)
        chunk = 3200;
    // The last piece may be shorter: 7000 bytes go out as 3200, 3200 and 600. The first failure
    // ends the loop.
    for (size_t off = 0; off < wav.data.size() && rc == 0; off += static_cast<size_t>(chunk))
        rc = ssound_feed(engine, wav.data.data() + off,
                         static_cast<int>(std::min<size_t>(static_cast<size_t>(chunk), wav.data.size() - off)));
    if (rc != 0)
        std::fprintf(stderr, "feed failed: %d\n", rc);
    ssound_stop(engine);
    {
        std::unique_lock<std::mutex> lock(doneMutex);
        // Testing done covers a result that arrived before the wait began, as well as spurious
        // wakeups.
        doneWake.wait(lock, [] { return done; });
    }
    ssound_delete(engine);
    return rc == 0 ? 0 : 1;
}
