#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A fixed set of threads doing plain libcurl GETs of one URL, each thread
// with one easy handle that it reuses (with its connection) for every
// request; `acceptEncoding` asks for compressed answers, and a `userAgent`
// that is not empty is sent as a "User-Agent" header line. A batch is shared
// out among the threads and `runBatch` returns once every request of it has
// been answered. The threads end and are joined when the object goes away.
class CurlWorkers
{
public:
    CurlWorkers(int threads, std::string url, bool acceptEncoding, std::string userAgent);
    ~CurlWorkers();
    CurlWorkers(const CurlWorkers &) = delete;
    CurlWorkers &operator=(const CurlWorkers &) = delete;

    // Performs `requests` GETs spread over the threads; the number that failed.
    int runBatch(int requests);

private:
    void loop();

    const std::string m_url;
    const bool m_acceptEncoding;
    const std::string m_userAgent;
    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_done;
    long m_generation = 0; // guarded by m_mutex; one step per batch
    int m_next = 0;        // guarded by m_mutex; next request of the batch
    int m_size = 0;        // guarded by m_mutex
    int m_busy = 0;        // guarded by m_mutex; threads still in the batch
    int m_failures = 0;    // guarded by m_mutex
    bool m_ending = false; // guarded by m_mutex
    std::vector<std::thread> m_threads;
};
