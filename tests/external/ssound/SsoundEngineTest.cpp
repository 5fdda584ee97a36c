// The speech engine: its messages for known audio, their order and thread,
// chunking, the timeouts of voice activity, cancelling and its errors.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PcmSignal.h"
#include "TempDir.h"
#include "ssound/ssound.h"

using testsupport::PcmSignal;

namespace {

// Both limits are given in milliseconds and written as counts of 20 ms: 5000 becomes 250 and 3000
// becomes 150. The integer division drops a remainder, so pass multiples of 20.
std::string config(int maxBeginSilMs = 5000, int rightMarginMs = 3000)
{
    return "{\"logLevel\":4,\"logEnable\":0,\"prof\":{\"output\":\"\"},\"appKey\":\"k\",\"secretKey\":\"s\","
           "\"cloud\":{\"server\":\"wss://x\"},\"vad\":{\"res\":\"vad.0.1.bin\",\"maxBeginSil\":"
           + std::to_string(maxBeginSilMs / 20) + ",\"rightMargin\":" + std::to_string(rightMarginMs / 20) + "}}";
}

std::string quoted(const std::string &text)
{
    // The writer adds the surrounding quotes and escapes quotes, backslashes and newlines, which
    // is why request() inserts the result without quotes of its own.
    Json::StreamWriterBuilder b;
    b["emitUTF8"] = true;
    return Json::writeString(b, Json::Value(text));
}

// The numbers and coreType go in unchecked, so that the refusal cases can build bad requests with
// it. Only refText is escaped; coreType is pasted between quotes as it is and must not need
// escaping.
std::string request(const std::string &refText, bool vad = true, int rate = 16000, int channels = 1,
                    const std::string &coreType = "en.sent.score")
{
    return "{\"coreProvideType\":\"cloud\",\"app\":{},\"audio\":{\"audioType\":\"wav\",\"sampleRate\":"
           + std::to_string(rate) + ",\"channel\":" + std::to_string(channels)
           + ",\"sampleBytes\":2},\"vad\":{\"vadEnable\":" + (vad ? "1" : "0")
           + "},\"request\":{\"feedback\":0,\"coreType\":\"" + coreType + "\",\"refText\":" + quoted(refText)
           + ",\"rank\":100}}";
}

Json::Value parse(const std::string &text)
{
    Json::Value v;
    // The success flag is dropped, so a message that fails to parse shows up only in the fields a
    // test compares afterwards.
    Json::Reader().parse(text, v);
    return v;
}

// One engine and what its callback received.
class Engine
{
public:
    explicit Engine(const std::string &cfg = config())
        : m_engine(ssound_new(cfg.c_str()))
    {
    }
    // The engine is deleted in the destructor's body, while the mutex, the condition variable and
    // the vectors still exist, so a callback that runs during the deletion still finds them.
    ~Engine()
    {
        if (m_engine)
            ssound_delete(m_engine);
    }
    ssound *get() const { return m_engine; }

    int start(const std::string &req)
    {
        // The final document awaited is this evaluation's: a cancelled one
        // delivers nothing after its cancel returned.
        {
            // The flag is cleared before ssound_start, because the engine's thread may deliver as
            // soon as that call is made. The block ends the lock first, so m_mutex is not held
            // during calls into the engine. Messages and ids are not cleared: they add up over all
            // evaluations of one Engine.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_final = false;
        }
        // Zeroed, so that m_id becomes an empty string if a refused start writes no id.
        char id[64] = {0};
        const int rc = ssound_start(m_engine, req.c_str(), id, &Engine::callback, this);
        m_id = id;
        return rc;
    }
    // The last piece is shorter: 10000 bytes in chunks of 4096 go out as 4096, 4096 and 1808.
    // Empty input makes no call and returns 0, and the first error ends the loop. The chunk must
    // not be 0, or the offset would never advance.
    int feed(const std::string &bytes, size_t chunk)
    {
        for (size_t off = 0; off < bytes.size(); off += chunk) {
            const int rc = ssound_feed(m_engine, bytes.data() + off,
                                       static_cast<int>(std::min(chunk, bytes.size() - off)));
            if (rc != 0)
                return rc;
        }
        return 0;
    }
    // Stops and waits for the final document; all messages in order.
    std::vector<std::string> finish()
    {
        EXPECT_EQ(ssound_stop(m_engine), 0);
        std::unique_lock<std::mutex> lock(m_mutex);
        // The wait releases the mutex, so callback() can append meanwhile. The predicate is tested
        // first, so a document that arrived before this line is not missed, and the 20 seconds
        // turn a lost document into a failure instead of a hang.
        m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_final; });
        EXPECT_TRUE(m_final);
        return m_messages;
    }
    std::vector<std::string> messages()
    {
        // The caller gets a copy made under the lock, since the engine's thread may append to the
        // vector at any moment.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    const std::string &id() const { return m_id; }
    // The evaluation id each message came with, in order.
    std::vector<std::string> ids()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids;
    }
    bool calledOnCallerThread = false;

private:
    // Static, to fit a plain function pointer; usrdata carries the Engine given to ssound_start.
    // The lock is held for the whole body, so the message, its id and the final flag change
    // together for a waiting finish().
    static int callback(const void *usrdata, const char *id, int type, const void *message, int size)
    {
        auto *self = static_cast<Engine *>(const_cast<void *>(usrdata));
        std::lock_guard<std::mutex> lock(self->m_mutex);
        EXPECT_EQ(type, SSOUND_MESSAGE_TYPE_JSON);
        if (std::this_thread::get_id() == self->m_callerThread)
            self->calledOnCallerThread = true;
        // The length comes from size, so the message need not end in a zero byte.
        const std::string text(static_cast<const char *>(message), static_cast<size_t>(size));
        self->m_messages.push_back(text);
        self->m_ids.push_back(id);
        // The final document is recognised by its quoted "result" key; a voice activity report
        // lacks it and leaves the wait going.
        if (text.find("\"result\"") != std::string::npos)
            self->m_final = true;
        self->m_wake.notify_all();
        return 0;
    }

    ssound *m_engine;
    std::string m_id;
    // Taken when the Engine is constructed, so the comparison in callback() means something only
    // if the same thread also starts and feeds it.
    std::thread::id m_callerThread = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::string> m_messages;
    bool m_final = false;
    // Runs parallel to m_messages: callback() appends to both under one lock, so equal indexes
    // belong together.
    std::vector<std::string> m_ids;
};

// Each call has an engine of its own, so the result holds this evaluation's messages only and its
// back() is the final document. EXPECT is used because ASSERT cannot return from a function with a
// value.
std::vector<std::string> run(const std::string &req, const std::string &pcm, size_t chunk = 3200,
                             const std::string &cfg = config())
{
    Engine engine(cfg);
    EXPECT_EQ(engine.start(req), 0);
    EXPECT_EQ(engine.feed(pcm, chunk), 0);
    return engine.finish();
}

// Messages without vad_status, such as the final document, are skipped, so the size of the result
// is the number of reports.
std::vector<int> statuses(const std::vector<std::string> &messages)
{
    std::vector<int> out;
    for (const std::string &m : messages) {
        const Json::Value v = parse(m);
        if (v.isMember("vad_status"))
            out.push_back(v["vad_status"].asInt());
    }
    return out;
}

const PcmSignal &speech()
{
    // Sound lies at 400-1300 ms and 1500-2200 ms. The closing silence runs to 5600 ms, beyond the
    // default timeout at 2200 + 3000 = 5200 ms, so that timeout falls within the audio. Built once
    // and shared; tests that extend it copy it first.
    static const PcmSignal s = PcmSignal().silence(400).tone(900, 3000).silence(200).tone(700, 4000).silence(3400);
    return s;
}

} // namespace

TEST(SsoundEngine, ChunkSizesGiveIdenticalMessagesInOrderFromTheEngineThread)
{
    // Uses Engine directly instead of run(), because the ids and the calling thread are checked
    // too.
    Engine first;
    ASSERT_EQ(first.start(request("How are you")), 0);
    ASSERT_EQ(first.feed(speech().bytes(), 320), 0);
    const std::vector<std::string> reference = first.finish();
    EXPECT_FALSE(first.calledOnCallerThread);
    for (const std::string &id : first.ids())
        EXPECT_EQ(id, first.id());

    // 999 is odd, so chunks end in the middle of a 16-bit sample, and 1 << 20 bytes hold the whole
    // signal in one call. Neither may change a message.
    for (size_t chunk : {999u, 4096u, 1u << 20})
        EXPECT_EQ(run(request("How are you"), speech().bytes(), chunk), reference) << "chunk " << chunk;

    // One report per 100 ms of audio up to the end of speech, then the final document.
    const Json::Value result = parse(reference.back())["result"];
    EXPECT_EQ(result["method"].asString(), "energy-vad");
    EXPECT_GT(result["overall"].asInt(), 60);
    EXPECT_EQ(result["words"].size(), 3u);
    EXPECT_EQ(result["words"][2u]["word"].asString(), "you");
    EXPECT_EQ(result["speech_begin_ms"].asInt(), 400);
    // 400 + 900 + 200 + 700 = 2200: the 200 ms gap between the tones does not end the speech.
    EXPECT_EQ(result["speech_end_ms"].asInt(), 2200);
}

TEST(SsoundEngine, VoiceActivityReportsAndTimeouts)
{
    // Status 3 after maxBeginSil of audio without speech, status 2 after
    // rightMargin of silence after speech; nothing is reported after either.
    const std::vector<int> silent = statuses(run(request("hello"), PcmSignal().silence(6000).bytes()));
    ASSERT_EQ(silent.size(), 50u); // 49 reports of 100 ms, then the timeout at 5000 ms
    EXPECT_EQ(silent.back(), 3);
    EXPECT_EQ(std::count(silent.begin(), silent.end(), 1), 0);

    const std::vector<int> spoken = statuses(run(request("hello"), speech().bytes()));
    // Speech ends at 2200 ms; 3000 ms of silence later is 5200 ms.
    ASSERT_EQ(spoken.size(), 52u);
    EXPECT_EQ(spoken.back(), 2);
    EXPECT_EQ(spoken[0], 0);
    // Index 5 is the sixth report, for 500-600 ms, which lies inside the first tone; index 0 lies
    // in the leading silence.
    EXPECT_EQ(spoken[5], 1);

    // Without voice activity detection: the final document only.
    const std::vector<std::string> quiet = run(request("hello", false), speech().bytes());
    EXPECT_EQ(quiet.size(), 1u);
}

TEST(SsoundEngine, ScoresFollowTheAudio)
{
    auto overall = [](const PcmSignal &pcm, const std::string &text = "How are you") {
        return parse(run(request(text), pcm.bytes()).back())["result"]["overall"].asInt();
    };
    // Silence scores 0, before and after the timeout alike.
    EXPECT_EQ(overall(PcmSignal().silence(3000)), 0);
    // 7000 ms passes the 5000 ms limit for leading silence, while the 3000 ms above end by
    // ssound_stop before it.
    EXPECT_EQ(overall(PcmSignal().silence(7000)), 0);
    // The baseline for the comparisons below. speech() already runs past its timeout at 5200 ms,
    // so the tone appended next lies wholly after the end of speech.
    const int normal = overall(speech());
    // Audio after the end of speech is not scored.
    EXPECT_EQ(overall(PcmSignal(speech()).tone(2000, 8000)), normal);
    // Quiet, short or halting readings score lower.
    EXPECT_LT(overall(PcmSignal().silence(400).tone(1600, 250).silence(500)), normal);
    EXPECT_LT(overall(PcmSignal().silence(400).tone(200, 3000).silence(500)), normal);
    // Four tones of 300 ms with pauses of 600 ms. No pause reaches the 3000 ms margin, so all four
    // count as one reading, which spans 3000 ms with only 1200 ms of sound.
    EXPECT_LT(overall(PcmSignal()
                          .tone(300, 3000)
                          .silence(600)
                          .tone(300, 3000)
                          .silence(600)
                          .tone(300, 3000)
                          .silence(600)
                          .tone(300, 3000)
                          .silence(400)),
              normal);
    // Two channels and 48000 Hz are taken.
    EXPECT_GT(overall(PcmSignal(48000, 2).silence(400).tone(1600, 3000).silence(500)), 60);
}

TEST(SsoundEngine, ReferenceTextComesBackUnchanged)
{
    // The quotes, the backslash and the newline need escaping on the way in, and the Chinese text
    // covers several bytes per character.
    const std::string text = "He said \"hi\" \\ then\nleft. 你好，世界";
    const Json::Value document = parse(run(request(text), speech().bytes()).back());
    EXPECT_EQ(document["refText"].asString(), text);
    std::vector<std::string> words;
    for (const Json::Value &w : document["result"]["words"])
        words.push_back(w["word"].asString());
    // Spaces, the newline and punctuation separate words and are dropped, while each Chinese
    // character is a word by itself.
    EXPECT_EQ(words, (std::vector<std::string>{"He", "said", "hi", "then", "left", "你", "好", "世", "界"}));
}

TEST(SsoundEngine, CancelEndsDeliveryAtOnce)
{
    Engine engine;
    ASSERT_EQ(engine.start(request("hello")), 0);
    // About 20 seconds of audio leave the engine work that may still be pending when the cancel
    // comes.
    ASSERT_EQ(engine.feed(PcmSignal().silence(200).tone(20000, 3000).bytes(), 4096), 0);
    ASSERT_EQ(ssound_stop(engine.get()), 0);
    ASSERT_EQ(ssound_cancel(engine.get()), 0);
    // How many messages arrived before the cancel depends on timing, so the number is read here
    // and compared later instead of being fixed.
    const size_t seen = engine.messages().size();
    // A new evaluation on the same engine runs after the cancelled one: when
    // its document is in, nothing more of the first came.
    const std::string firstId = engine.id();
    ASSERT_EQ(engine.start(request("hello")), 0);
    ASSERT_EQ(engine.feed(speech().bytes(), 3200), 0);
    engine.finish();
    size_t ofFirst = 0;
    // The Engine keeps the messages of both evaluations, so those of the first are picked out by
    // id.
    for (const std::string &id : engine.ids())
        ofFirst += id == firstId;
    EXPECT_EQ(ofFirst, seen);
    EXPECT_NE(engine.id(), firstId);
}

TEST(SsoundEngine, RefusalsCarryTheirCodes)
{
    EXPECT_EQ(ssound_new("not json"), nullptr);
    EXPECT_EQ(ssound_new(nullptr), nullptr);

    Engine engine;
    ASSERT_NE(engine.get(), nullptr);
    const struct
    {
        // The member hides the function request() only inside the struct; the initialisers below
        // still call the function.
        std::string request;
        int code;
    } cases[] = {
        {"{", SSOUND_ERR_REQUEST},
        {"[1]", SSOUND_ERR_REQUEST},
        {request("x", true, 16000, 1, "en.para.score"), SSOUND_ERR_CORE_TYPE},
        {request("x", true, 16000, 1, ""), SSOUND_ERR_CORE_TYPE},
        {request("x", true, 7000), SSOUND_ERR_AUDIO_FORMAT},
        {request("x", true, 16000, 3), SSOUND_ERR_AUDIO_FORMAT},
        {request(std::string(9000, 'a')), SSOUND_ERR_REF_TEXT},
    };
    // One engine serves all cases, which works because a refused start leaves it not running. If a
    // case were accepted, the next start would return SSOUND_ERR_RUNNING.
    for (const auto &c : cases)
        EXPECT_EQ(engine.start(c.request), c.code) << c.request.substr(0, 80);

    EXPECT_EQ(ssound_feed(engine.get(), "\0\0", 2), SSOUND_ERR_NOT_RUNNING);
    EXPECT_EQ(ssound_stop(engine.get()), SSOUND_ERR_NOT_RUNNING);
    ASSERT_EQ(engine.start(request("x")), 0);
    EXPECT_EQ(engine.start(request("x")), SSOUND_ERR_RUNNING);
    EXPECT_EQ(ssound_feed(engine.get(), nullptr, 2), SSOUND_ERR_ARGUMENT);
    EXPECT_EQ(ssound_feed(nullptr, "\0\0", 2), SSOUND_ERR_ARGUMENT);
    EXPECT_EQ(ssound_cancel(engine.get()), 0);
    // A second cancel, with nothing running any more, still returns 0.
    EXPECT_EQ(ssound_cancel(engine.get()), 0);
}

TEST(SsoundWavTool, PrintsOneMessagePerLineEndingWithTheDocument)
{
    testsupport::TempDir dir;
    const std::string wav = dir.write("reading.wav", PcmSignal().silence(1000).wav());
    FILE *pipe = popen((std::string(SSOUND_WAV_TOOL) + " '" + wav + "' --text 'hello'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> lines;
    // fgets splits a line that does not fit, which would raise the count below, so each message
    // must stay under 4096 bytes with its newline.
    char line[4096];
    while (fgets(line, sizeof line, pipe))
        lines.emplace_back(line);
    EXPECT_EQ(pclose(pipe), 0);
    // 1000 ms of audio give ten reports of 100 ms, and the document is the eleventh line.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(parse(lines.front())["vad_status"].asInt(), 0);
    EXPECT_EQ(parse(lines.back())["result"]["overall"].asInt(), 0);
    // The tool's last line must equal the library's own document for this core type byte for byte.
    // fgets keeps the newline, so one is added here.
    EXPECT_EQ(lines.back(),
              run(request("hello", true, 16000, 1, "en.word.score"), PcmSignal().silence(1000).bytes()).back() + "\n");
}
