#pragma once

#include "rymanager/CHttpDns.h"
#include "rymanager/IRyBizHttpServiceInterface.h"
#include "rymanager/RyBizEnvelope.h"
#include "rymanager/RyBizCallback.h"
#include "rymanager/RyBizSettings.h"
#include "rymanager/RyPendingRequest.h"

#include "rycommon/HttpRequest.h"
#include "rycommon/HttpResponse.h"

#include <json/value.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace RYL {

class IHttpClient;
template <typename Params, typename Reply>
class RyBizEndpoint;

// The process-wide business API service. Every request is a GET of the API
// base plus path and query. When the HTTP-DNS resolver has addresses for
// the API host, the URL keeps the host name and the first address is
// pinned for that request through curl's resolve list (on a client that
// carries only that pin, so that concurrent requests never share one);
// a failed attempt moves on to the next address and finally to the host
// name. A request that changes something at the school (sent once) moves
// on only when its attempt provably never left: once the school may have
// received it, it is never sent again and its failure is the answer. Only
// the first four addresses are tried, and at most eight pinned
// clients (of two workers each) exist at once. The caller is answered
// exactly once, on an HTTP worker thread (or at once on its own thread when
// no HTTP client exists).
//
// Its members are defined in RyBizHttpServiceInterfaceImpl.cpp (clients,
// address pinning, sending and reading replies) and in RyBizEndpoints.cpp
// (the endpoints, each sending its row of RyBizEndpointTable).
class RyBizHttpServiceInterfaceImpl : public IRyBizHttpServiceInterface
{
public:
    // The process-wide service over the settings of "RyCommon.ini"; built on
    // the first call and kept until the process ends.
    static RyBizHttpServiceInterfaceImpl *getInstance();

    explicit RyBizHttpServiceInterfaceImpl(const RyBizSettings &settings);
    ~RyBizHttpServiceInterfaceImpl() override;

    void initHttpClient();
    // Frees the clients: transfers under way are aborted and requests still
    // queued are answered with a failure, without being performed.
    // Safe from a reply callback.
    void releaseHttpClient();

    void sendRequest(HttpRequest &request, const RyBizCallback &callback);
    // 0 when the request went out again, -1 when the key is not pending,
    // -100 without a client.
    int retryRequest(int key, int index);
    int addPendingRequest(const RyPendingRequest &request);
    void removePendingRequest(int key);
    size_t pendingCount();
    // A GET of a complete URL outside the business road; 0.
    int requestUrl(const char *url, const std::function<void(Json::Value, bool)> &callback);
    // Starts the route diagnostic for an address after a failed attempt.
    void startTraceRoute(const std::string &ip);
    // Replaces the diagnostic (tests count the addresses instead).
    void setTraceRouteRunner(std::function<void(const std::string &)> runner);

    CHttpDns &resolver() { return m_resolver; }
    const std::string &apiHost() const { return m_apiHost; }
    const std::string &sessionId() const { return m_sessionId; }
    // The API base followed by the path and query.
    std::string urlOf(const std::string &pathAndQuery) const;

    // Room and group endpoints.
    void login(const RyRoomLoginParams &params, const Callback<RyRoomLoginResponse> &callback) override;
    void logout(const RyRoomLogoutParams &params, const Callback<RyRoomLogoutResponse> &callback) override;
    void getRoomInfo(const RyRequestContext &params, const Callback<RyRoomGetInfoResponse> &callback) override;
    void getScene(const RyRequestContext &params,
                  const std::function<void(ResponseBase<RyRoomGetSceneResponse> &, std::string &)> &callback) override;
    void getUserInfo(const RyRoomGetUserParams &params, const Callback<RyRoomGetUserResponse> &callback) override;
    void changeState(const RyRoomChangeStateParams &params,
                     const Callback<RyRoomChangeStateResponse> &callback) override;
    void userMute(const RyMuteUserParams &params, const Callback<RyMuteUserResponse> &callback) override;
    void getGroupInfo(const RyGetGroupInfoParams &params, const Callback<RyGetGroupInfoResponse> &callback);
    void changeGroupLivePushState(const RyGroupLivePushStateParams &params, const Callback<bool> &callback);
    void changeRoomLivePushState(const RyRoomLivePushStateParams &params, const Callback<bool> &callback);
    void changeUserLivePushState(const RyUserLivePushStateParams &params, const Callback<bool> &callback);
    // Values from the session of the room manager.
    void setMixStream(const std::function<void(bool)> &callback);

    // Live, signalling, playback, courseware and other endpoints.
    void getLiveResources(const RyLiveGetResourceParams &params,
                          const Callback<RyLiveGetResourceResponse> &callback) override;
    void getSignalResources(const RySignalGetResourceParams &params,
                            const Callback<RySignalGetResourceResponse> &callback) override;
    void getPlaybackRecords(const RyPlaybackGetResourceParams &params,
                            const Callback<RyPlaybackGetResourceResponse> &callback) override;
    void getCoursewareList(const RyRequestContext &params,
                           const Callback<RyCoursewareGetRecourseRespone> &callback) override;
    // type 1 apply, 2 cancel, 3 stop, 4 invite, 5 agree.
    void liveConnect(unsigned type, const RyLiveConnectParams &params, const Callback<bool> &callback);
    void getVideoPath(const RyGetVideoPathParams &params, const Callback<RyGetVideoPathResponse> &callback);
    void getOfflineMessage(const RyOfflineMessageParams &params,
                           const std::function<void(const std::vector<std::string> &)> &callback);

private:
    // The envelope of one completed transfer.
    using Envelope = RyBizEnvelope;

    // Sends an endpoint's request for the parameters; the completion gets
    // the reply's envelope as it came.
    template <typename Params, typename Reply>
    void sendQuery(const RyBizEndpoint<Params, Reply> &endpoint, const Params &params, const RyBizCallback &completion);
    // Sends an endpoint's request and answers with ResponseBase<Reply>, the
    // payload filled by the endpoint's reader.
    template <typename Params, typename Reply>
    void send(const RyBizEndpoint<Params, Reply> &endpoint, const Params &params, const Callback<Reply> &callback);

    static Envelope parseEnvelope(const HttpResponse &response);
    static Envelope failureEnvelope(const HttpResponse &response);
    static void deliver(const RyBizCallback &callback, Envelope &envelope);
    void logFirstAttempt(const HttpRequest &request, const HttpResponse &response, const Envelope &envelope);
    void logFailure(const HttpRequest &request, const Envelope &envelope);

    // Whether a failed attempt may go on to the next address or the host
    // name: a read always, a request sent once only when it never left.
    static bool mayTryAgain(const HttpRequest &request, const HttpResponse &response);
    void onFirstAttempt(const HttpResponse &response, const HttpRequest &request, bool useAddress, int key,
                        const std::vector<std::string> &addresses, const RyBizCallback &callback);
    void onAddressRetry(const HttpResponse &response, const HttpRequest &request, int key, int index,
                        const std::vector<std::string> &addresses, const RyBizCallback &callback);
    void onHostNameAttempt(const HttpResponse &response, const HttpRequest &request, int key,
                           const RyBizCallback &callback);

    // The client pinned to one address; created on first use. Needs m_mutex.
    IHttpClient *pinnedClient(const std::string &address);

    std::mutex m_mutex;
    IHttpClient *m_client = nullptr;
    std::map<std::string, IHttpClient *> m_pinned; // by resolve entry
    CHttpDns m_resolver;
    std::string m_apiBase;
    std::string m_apiHost;
    int m_apiPort = 0;
    std::string m_sessionId;
    std::map<int, RyPendingRequest> m_pending;
    std::mutex m_pendingMutex;
    int m_nextKey = 1;
    std::mutex m_traceMutex;
    std::function<void(const std::string &)> m_traceRunner;
};

} // namespace RYL
