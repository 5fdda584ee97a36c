// The library's exported factories, reached as a program reaches them at run
// time: through dlopen and dlsym. ctest runs each test in its own process.

#include "TempDir.h"

#include "rycommon/IRyCommonLog.h"
#include "rylivertc/RyLiveRtc.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using EngineFactory = RYL::IRyLiveEngine *(*)(RYL::RY_LIVE_ENGINE_TYPE);

// Opens the library for the length of a scope. Function pointers and objects taken from it can be
// used only while it is open, so declare it before them. Pass it by reference, as a copy would
// close the same handle again.
struct Library
{
    // RTLD_NOW resolves every function when the library is opened, so a missing one fails here and
    // not at its first call. RTLD_LOCAL keeps the library's names out of the global lookup, which
    // leaves dlsym on this handle as the way in. A failure leaves the handle null.
    Library() { handle = dlopen(RYLIVERTC_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    // Needs an open handle: on Linux a null one equals RTLD_DEFAULT and would search the program
    // itself. The tests therefore assert the handle first. A name that is not exported gives null,
    // and engine() and subEngine() call the result unchecked.
    EngineFactory factory(const char *name) const { return reinterpret_cast<EngineFactory>(dlsym(handle, name)); }
    void *handle = nullptr;
};

// Takes an int so that tests can pass kinds the factory has to refuse, such as 0, 5 or -1.
RYL::IRyLiveEngine *engine(const Library &library, int type)
{
    return library.factory("getEngine")(static_cast<RYL::RY_LIVE_ENGINE_TYPE>(type));
}

RYL::IRyLiveEngine *subEngine(const Library &library, int type)
{
    return library.factory("getSubEngine")(static_cast<RYL::RY_LIVE_ENGINE_TYPE>(type));
}

RYL::RyLiveInitContext initContext(const char *appId)
{
    RYL::RyLiveInitContext context;
    context.appId = appId;
    return context;
}

// Joins the text of the INFO logs below the folder. Directory order is not defined, so callers may
// search for a line but not rely on the order between files.
std::string logText(const std::string &folder)
{
    std::string text;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename().string().find(".log.INFO.") != std::string::npos) {
            std::ifstream in(entry.path());
            std::ostringstream out;
            out << in.rdbuf();
            text += out.str();
        }
    }
    return text;
}

} // namespace

// Uses the bare handle in place of Library, whose destructor drops the result of dlclose; here
// that result is checked, and 0 means success.
TEST(EngineFactories, LibraryOpensAndClosesWithItsEntryPoints)
{
    void *handle = dlopen(RYLIVERTC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, "getEngine"), nullptr);
    EXPECT_NE(dlsym(handle, "getSubEngine"), nullptr);
    EXPECT_NE(dlsym(handle, "getDeviceManager"), nullptr);
    EXPECT_NE(dlsym(handle, "getBeautyManager"), nullptr);
    EXPECT_EQ(dlclose(handle), 0);
}

TEST(EngineFactories, UnknownKindsGiveNull)
{
    Library library;
    ASSERT_NE(library.handle, nullptr);
    EXPECT_EQ(engine(library, 0), nullptr);
    EXPECT_EQ(engine(library, 5), nullptr);
    EXPECT_EQ(engine(library, -1), nullptr);
    EXPECT_EQ(subEngine(library, 0), nullptr);
    // Kind 4 exists as a main engine but not as a sub-engine, so only this factory refuses it.
    EXPECT_EQ(subEngine(library, 4), nullptr);
    EXPECT_EQ(subEngine(library, 5), nullptr);
}

TEST(EngineFactories, EightThreadsGetOneMainEnginePerKind)
{
    Library library;
    ASSERT_NE(library.handle, nullptr);
    for (int type : {1, 2, 3, 4}) {
        // Sized before the threads start, and each thread writes only its own slot, so no lock is
        // needed.
        std::vector<RYL::IRyLiveEngine *> seen(8, nullptr);
        std::vector<std::thread> threads;
        // The index is captured by value, as the loop goes on changing it while the threads run.
        // The rest is captured by reference and stays alive because the threads are joined within
        // the same pass.
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] { seen[i] = engine(library, type); });
        for (std::thread &thread : threads)
            thread.join();
        // Eight equal pointers shrink to one entry; a second object created in the race would make
        // it two.
        std::set<RYL::IRyLiveEngine *> distinct(seen.begin(), seen.end());
        EXPECT_EQ(distinct.size(), 1u) << "kind " << type;
        EXPECT_NE(*distinct.begin(), nullptr) << "kind " << type;
        EXPECT_EQ(engine(library, type), *distinct.begin()) << "kind " << type;
    }
    EXPECT_NE(engine(library, 1), engine(library, 2));
}

TEST(EngineFactories, SubEnginesAreNewObjectsOwnedByTheCaller)
{
    Library library;
    ASSERT_NE(library.handle, nullptr);
    for (int type : {1, 2, 3}) {
        RYL::IRyLiveEngine *first = subEngine(library, type);
        RYL::IRyLiveEngine *second = subEngine(library, type);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        // One object is released before its delete and the other is not, so both ways of ending a
        // sub-engine are run. Both deletes come before the library closes, as the destructors'
        // code lives in it.
        EXPECT_EQ(first->release(), 0);
        delete first;
        delete second;
    }
}

// The engines answer init as their vendor's library allows: Agora and
// Xylink are not bound here (the Agora sub-engine needs no engine object),
// while the HRTC library stands beside this program.
TEST(EngineFactories, UnboundBackEndsAnswerInit)
{
    testsupport::TempDir logDir;
    RYL::IRyCommonLog *log = getRyCommonLogInstance();
    // The log is shared by the whole process: it is ended first, then given its folder, and only
    // then started again.
    log->release();
    log->setSubFolder("");
    log->setLogPath(logDir.path().c_str());
    ASSERT_TRUE(log->init());

    Library library;
    ASSERT_NE(library.handle, nullptr);
    struct Case
    {
        bool sub;
        int type;
        const char *appId;
        int expected;
    };
    // Reads as factory, kind, appId, expected answer. Main kind 2 gives -10102 for the empty appId
    // and gets past that check with "app", to fail with -10100. Main kind 4 answers -10100 either
    // way.
    const Case cases[] = {
        {false, 2, "", -10102}, {false, 2, "app", -10100}, {false, 3, "", -10102}, {false, 3, "app", -1},
        {false, 4, "", -10100}, {false, 4, "app", -10100}, {true, 2, "", -10102},  {true, 2, "app", 0},
        {true, 3, "", -10102},  {true, 3, "app", 0},
    };
    for (const Case &c : cases) {
        // Main engines are one per kind, so the second case of a kind calls init again on the
        // object that has just failed. A sub-engine is new for each case.
        RYL::IRyLiveEngine *e = c.sub ? subEngine(library, c.type) : engine(library, c.type);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->init(initContext(c.appId)), c.expected)
            << (c.sub ? "sub " : "main ") << c.type << " appId '" << c.appId << "'";
        // Only sub-engines belong to the caller. Deleting a main engine would leave the library
        // with a dangling pointer for the next case.
        if (c.sub) {
            e->release();
            delete e;
        }
    }
    engine(library, 3)->release();
    // The log is ended before its files are read, so that the lines searched for below have been
    // written out.
    log->release();
    const std::string text = logText(logDir.path());
    EXPECT_NE(text.find("[type=XYRTC][EV=init]"), std::string::npos);
    // No video-conference SDK library beside this test program.
    EXPECT_NE(text.find("[errCode=-10100][code="), std::string::npos);
    EXPECT_NE(text.find("[errMsg=nemoSdk.dll load fail]"), std::string::npos);
    EXPECT_NE(text.find("[type=ARTC][EV=error][channelId=][errCode=-100000000][errMsg=Init agora failed]"),
              std::string::npos);
    EXPECT_NE(text.find("[type=HWRTC][EV=error][channelId=][errCode=-10102][errMsg=appId is empty]"),
              std::string::npos);
}

TEST(EngineFactories, OneDeviceManagerForTheProcess)
{
    Library library;
    ASSERT_NE(library.handle, nullptr);
    using ManagerFactory = RYL::IRyLiveDeviceManager *(*)();
    auto factory = reinterpret_cast<ManagerFactory>(dlsym(library.handle, "getDeviceManager"));
    ASSERT_NE(factory, nullptr);
    RYL::IRyLiveDeviceManager *manager = factory();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(factory(), manager);
    EXPECT_GT(manager->enumerateRecordingDevices()->getCount(), 0);
}

// Without the virtual-camera package (the test program's folder names none)
// the manager exists, starts nothing and finds no virtual camera.
TEST(EngineFactories, OneBeautyManagerForTheProcess)
{
    Library library;
    ASSERT_NE(library.handle, nullptr);
    using ManagerFactory = RYL::IRyBeautyManager *(*)();
    auto factory = reinterpret_cast<ManagerFactory>(dlsym(library.handle, "getBeautyManager"));
    ASSERT_NE(factory, nullptr);
    RYL::IRyBeautyManager *manager = factory();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(factory(), manager);
    manager->setBeautyEffectOptions(RYL::RyBeautyEffectOptions());
    // Switching the effect off counts as success even though nothing was started.
    EXPECT_TRUE(manager->enableBeautyEffect(false));
}
