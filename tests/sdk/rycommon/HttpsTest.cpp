// TLS verification against a local HTTPS server with a test CA made at test
// time.
#include "HttpTestSupport.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>

using namespace rycommontest;
using RYL::HTTP_GET;
using RYL::HttpResponse;

namespace {

// Runs the command in a shell with its output discarded. True means it exited with 0; a missing
// program or a failed command gives false.
bool run(const std::string &command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A CA and a server certificate for 127.0.0.1 / localhost signed by it.
bool makeCa(const testsupport::TempDir &dir, const std::string &name)
{
    // The name is used for the files and the subject: "test" gives test.pem, test-key.pem and the
    // subject test-ca. The -nodes option leaves the key unencrypted, so openssl asks for no
    // passphrase.
    const std::string ca = dir.file(name);
    return run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name + "-ca -keyout " + ca
               + "-key.pem -out " + ca + ".pem");
}

// Makes a key and a signing request, then has the CA sign it. That CA's files must already be in
// the same folder, and the second command is skipped when the first fails.
bool makeServerCert(const testsupport::TempDir &dir, const std::string &caName)
{
    // The names go in through an extension file because openssl x509 -req does not take extensions
    // over from the request by default.
    const std::string ext = dir.write("ext.cnf", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    return run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + dir.file("server-key.pem")
               + " -out " + dir.file("server.csr"))
           && run("openssl x509 -req -in " + dir.file("server.csr") + " -CA " + dir.file(caName + ".pem") + " -CAkey "
                  + dir.file(caName + "-key.pem") + " -CAcreateserial -days 2 -extfile " + ext + " -out "
                  + dir.file("server.pem"));
}

// Runs a real TLS server on a thread of its own for each test. The folder is declared before the
// server and so is removed after it, and the thread must be joined in TearDown before the members
// are destroyed.
class RyCommonHttpsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both CAs are well formed, but only "test" signs the server certificate. The && keeps the
        // order, so the signing CA exists before it is used.
        ASSERT_TRUE(makeCa(dir, "test") && makeCa(dir, "other") && makeServerCert(dir, "test"));
        server = std::make_unique<httplib::SSLServer>(dir.file("server.pem").c_str(),
                                                      dir.file("server-key.pem").c_str());
        ASSERT_TRUE(server->is_valid());
        server->Get("/secure", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("secret-ok", "text/plain");
        });
        // The system picks a free port. Binding before the thread starts means the port is known,
        // and a failure noticed, before url() is used.
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        // listen_after_bind blocks until the server is stopped, hence the separate thread; the
        // tests begin once the server reports that it is running.
        thread = std::thread([this] { server->listen_after_bind(); });
        ASSERT_TRUE(waitFor([this] { return server->is_running(); }));
    }

    // gtest calls this even after SetUp failed, when the server may be null or the thread never
    // started. Destroying a std::thread that is still joinable would end the whole process.
    void TearDown() override
    {
        if (server)
            server->stop();
        if (thread.joinable())
            thread.join();
    }

    std::string url(const std::string &host = "127.0.0.1") const
    {
        return "https://" + host + ":" + std::to_string(port) + "/secure";
    }

    testsupport::TempDir dir;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
};

TEST_F(RyCommonHttpsTest, SucceedsWithTheRightCa)
{
    ClientHolder client(1);
    client->setCaFile(dir.file("test.pem"));
    HttpResponse response;
    client->syncRequest(request(HTTP_GET, url()), &response);
    EXPECT_TRUE(response.isSucceed()) << response.gerErrorBuffer();
    EXPECT_EQ(response.responseDataAsString(), "secret-ok");

    // The same certificate must hold for both names it lists: the IP address in the first request
    // and localhost in this one.
    HttpResponse byName;
    client->syncRequest(request(HTTP_GET, url("localhost")), &byName);
    EXPECT_TRUE(byName.isSucceed()) << byName.gerErrorBuffer();
}

TEST_F(RyCommonHttpsTest, FailsClearlyWithAnotherCaOrNone)
{
    ClientHolder client(1);
    client->setCaFile(dir.file("other.pem"));
    HttpResponse wrongCa;
    client->syncRequest(request(HTTP_GET, url()), &wrongCa);
    EXPECT_FALSE(wrongCa.isSucceed());
    // The TLS handshake failed before any HTTP status arrived, so the code keeps the -1 of an
    // unused response.
    EXPECT_EQ(wrongCa.getResponseCode(), -1);
    // The word "certificate" tells a failed verification from other failures, such as a refused
    // connection.
    EXPECT_NE(wrongCa.gerErrorBuffer().find("certificate"), std::string::npos) << wrongCa.gerErrorBuffer();
    EXPECT_TRUE(wrongCa.getResponseData()->empty());

    // No CA file: the system store, which does not know the test CA.
    client->setCaFile(std::string());
    HttpResponse systemStore;
    client->syncRequest(request(HTTP_GET, url()), &systemStore);
    EXPECT_FALSE(systemStore.isSucceed());
    EXPECT_NE(systemStore.gerErrorBuffer().find("certificate"), std::string::npos) << systemStore.gerErrorBuffer();
}

TEST_F(RyCommonHttpsTest, AWorkerConnectionIsNotReusedUnderAnotherCa)
{
    // A worker keeps its verified connection open between requests; once the
    // CA file names a CA that did not sign the server, or none (the system
    // store), the next request is verified afresh and fails.
    ClientHolder client(1);
    // Sends one asynchronous request and waits for its response, so every change of the CA file
    // falls between two requests of the single worker.
    auto get = [&] {
        std::promise<HttpResponse> done;
        client->asyncRequest(request(HTTP_GET, url()), [&done](HttpResponse r) { done.set_value(std::move(r)); });
        // The future may be taken after the request is queued: the promise keeps a value that was
        // set earlier.
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(15)), std::future_status::ready);
        return future.get();
    };
    client->setCaFile(dir.file("test.pem"));
    const HttpResponse first = get();
    EXPECT_TRUE(first.isSucceed()) << first.gerErrorBuffer();
    client->setCaFile(dir.file("other.pem"));
    const HttpResponse second = get();
    EXPECT_FALSE(second.isSucceed());
    EXPECT_NE(second.gerErrorBuffer().find("certificate"), std::string::npos) << second.gerErrorBuffer();
    // Going back to the right CA must succeed again, which shows that the failure before it does
    // not stick to the worker.
    client->setCaFile(dir.file("test.pem"));
    const HttpResponse third = get();
    EXPECT_TRUE(third.isSucceed()) << third.gerErrorBuffer();
    client->setCaFile(std::string());
    const HttpResponse fourth = get();
    EXPECT_FALSE(fourth.isSucceed());
    EXPECT_NE(fourth.gerErrorBuffer().find("certificate"), std::string::npos) << fourth.gerErrorBuffer();
}

TEST_F(RyCommonHttpsTest, HostNameIsVerified)
{
    // The certificate names 127.0.0.1 and localhost only.
    ClientHolder client(1);
    client->setCaFile(dir.file("test.pem"));
    // The entry reads host:port:address, so the made-up name leads to the local server without a
    // DNS lookup. The CA is the right one too, which leaves the host name as the only thing that
    // can fail.
    client->setResolveList({"school.ryc.invalid:" + std::to_string(port) + ":127.0.0.1"});
    // The list is switched on by a setting of its own, apart from being filled.
    client->setUseResolveList(1);
    HttpResponse response;
    client->syncRequest(request(HTTP_GET, url("school.ryc.invalid")), &response);
    EXPECT_FALSE(response.isSucceed());
    EXPECT_EQ(response.getResponseCode(), -1);
    EXPECT_FALSE(response.gerErrorBuffer().empty());
}

TEST_F(RyCommonHttpsTest, CaFileSettingBesideTheProgram)
{
    // The probe reads [Http] CaFile of its own RyCommon.ini.
    const std::string probe = dir.file("probe");
    std::filesystem::copy_file(RYCOMMON_PROBE, probe);
    auto get = [&] {
        testsupport::ChildProcess child;
        EXPECT_TRUE(child.start(probe, {"get", url()}));
        std::string line;
        // Allows up to 20 waits of one second and stops at the first line with text.
        for (int i = 0; i < 20 && line.empty(); ++i)
            line = child.readLine(1000);
        return line;
    };
    // No ini file exists yet, so the probe fails against the test server's unknown CA. The rest of
    // the line varies, so only its leading 0 is compared.
    EXPECT_EQ(get().substr(0, 2), "0 ");
    dir.write("RyCommon.ini", "[Http]\nCaFile=" + dir.file("test.pem") + "\n");
    // The lambda starts a new process, which finds the file just written: success, then HTTP
    // status 200.
    EXPECT_EQ(get(), "1 200");
}

} // namespace
