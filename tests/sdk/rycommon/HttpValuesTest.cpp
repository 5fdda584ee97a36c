/*
 * Checks the HTTP request and response objects as plain values, without sending anything. Values
 * go in through setters and are read back through getters, on the same object or on a copy. The
 * URL depends on call order, as a host set earlier becomes the base of a relative path set later.
 * Bodies are handled as bytes with a length, so several checks use data with a zero byte inside.
 * Copies share the user data but keep working callbacks and settings of their own.
 */
#include "rycommon/HttpRequest.h"
#include "rycommon/HttpResponse.h"

#include <gtest/gtest.h>

using RYL::HttpRequest;
using RYL::HttpResponse;

namespace {

TEST(RyCommonHttpRequest, Defaults)
{
    HttpRequest request;
    EXPECT_EQ(request.getRequestType(), 4);
    // An unset URL is an empty C string and never null here, while an unset body is a null pointer
    // with size 0.
    EXPECT_STREQ(request.getUrl(), "");
    EXPECT_EQ(request.getHost(), HttpRequest::builtInHost());
    EXPECT_EQ(request.getHost().rfind("https://", 0), 0u);
    EXPECT_EQ(request.getHost().substr(request.getHost().size() - 5), "/uapi");
    EXPECT_EQ(request.getTimeoutForConnect(), 20);
    EXPECT_EQ(request.getTimeoutForRead(), 40);
    EXPECT_EQ(request.getRequestData(), nullptr);
    EXPECT_EQ(request.getRequestDataSize(), 0u);
    EXPECT_FALSE(request.getResponseCallback());
    EXPECT_EQ(request.getUserData(), nullptr);
    EXPECT_TRUE(request.getHeaders().empty());
}

TEST(RyCommonHttpRequest, UrlWithoutIniUsesTheBuiltInBase)
{
    // The test program's folder holds no RyCommon.ini.
    HttpRequest request;
    // With false the text is a path appended to the base; with true it is the whole URL and no
    // base is added.
    request.setUrl("/room/login", false);
    EXPECT_EQ(std::string(request.getUrl()), std::string(HttpRequest::builtInHost()) + "/room/login");
    request.setUrl(std::string("http://x/whole"), true);
    EXPECT_STREQ(request.getUrl(), "http://x/whole");
    request.setUrl("", true);
    EXPECT_STREQ(request.getUrl(), "");
    request.setUrlIP("");
    EXPECT_STREQ(request.getUrl(), "");
    // setUrlIP takes the URL as it stands, like setUrl with true.
    request.setUrlIP("http://10.0.0.1/uapi/room/login");
    EXPECT_STREQ(request.getUrl(), "http://10.0.0.1/uapi/room/login");
    // The host set here replaces the built-in base for the relative path that follows.
    request.setHost("http://other");
    request.setUrl(std::string("/p"), false);
    EXPECT_STREQ(request.getUrl(), "http://other/p");
}

TEST(RyCommonHttpRequest, BodyHeadersAndCopies)
{
    HttpRequest request;
    // The zero byte in the middle shows that the given size counts: read as a C string, the body
    // would end after one character.
    const char bytes[] = {'a', '\0', 'b'};
    request.setRequestData(bytes, sizeof(bytes));
    ASSERT_EQ(request.getRequestDataSize(), 3u);
    EXPECT_EQ(std::string(request.getRequestData(), 3), std::string(bytes, 3));
    // Setting an empty body brings the pointer back to null, the same state as a new request.
    request.setRequestData(std::string());
    EXPECT_EQ(request.getRequestData(), nullptr);

    std::vector<std::string> headers = {"A: 1", "B: 2"};
    request.setHeaders(std::move(headers));
    EXPECT_EQ(headers.size(), 2u); // the rvalue overload leaves its argument as it was
    EXPECT_EQ(request.getHeaders(), (std::vector<std::string>{"A: 1", "B: 2"}));

    auto data = std::make_shared<int>(7);
    request.setUserData(data);
    int calls = 0;
    request.setCallback([&calls](HttpResponse) { ++calls; });
    request.setTag("t");
    request.setTimeoutForRead(5);

    HttpRequest copy(request);
    EXPECT_EQ(copy.getUserData(), data.get()); // shared, not copied
    // The three owners are data itself, the request and its copy.
    EXPECT_EQ(data.use_count(), 3);
    // Calls the copied function directly. It still refers to the local counter, so calls goes from
    // 0 to 1.
    copy.getResponseCallback()(HttpResponse());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(copy.getTag(), "t");
    EXPECT_EQ(copy.getTimeoutForRead(), 5);
    HttpRequest &self = copy;
    // Assigning an object to itself must not clear its fields before they are read.
    copy = self;
    EXPECT_EQ(copy.getTag(), "t");
}

TEST(RyCommonHttpResponse, DefaultsAndBytes)
{
    HttpResponse response;
    EXPECT_EQ(response.getResponseCode(), -1);
    EXPECT_FALSE(response.isSucceed());
    EXPECT_TRUE(response.getResponseData()->empty());
    EXPECT_TRUE(response.getResponseHeader()->empty());
    EXPECT_TRUE(response.getResponseDataString().empty());
    EXPECT_TRUE(response.gerErrorBuffer().empty());
    EXPECT_EQ(response.responseDataAsString(), "");

    response.setResponseData(std::vector<char>{'x', '\0', 'y'});
    // The length is given because a string built from the bare literal would stop at the zero byte
    // and hold only "x".
    EXPECT_EQ(response.responseDataAsString(), std::string("x\0y", 3));
    // The pointer leads to the response's own buffer, so the added byte shows up in later reads
    // and in the copy made next.
    response.getResponseData()->push_back('z');
    HttpResponse copy = response;
    EXPECT_EQ(copy.responseDataAsString(), std::string("x\0yz", 4));
}

} // namespace
