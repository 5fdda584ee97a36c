/*
 * Keeps a set of threads asleep between batches and has them send GET requests when one starts.
 * runBatch sets the counters and steps the generation under the mutex; each loop() notices the new
 * number, claims requests one at a time and adds its failures at the end. The last thread to
 * finish wakes runBatch.
 */
#include "CurlWorkers.h"

#include <curl/curl.h>

namespace {
// libcurl treats a count other than the one handed over as a write error, so the whole size is
// reported as taken.
size_t discardBody(char *, size_t size, size_t count, void *)
{
    return size * count;
}
} // namespace

CurlWorkers::CurlWorkers(int threads, std::string url, bool acceptEncoding, std::string userAgent)
    : m_url(std::move(url))
    , m_acceptEncoding(acceptEncoding)
    , m_userAgent(std::move(userAgent))
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { loop(); });
}

CurlWorkers::~CurlWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_start.notify_all();
    for (auto &thread : m_threads)
        thread.join();
}

int CurlWorkers::runBatch(int requests)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_next = 0;
    m_size = requests;
    m_failures = 0;
    m_busy = static_cast<int>(m_threads.size());
    ++m_generation;
    m_start.notify_all();
    m_done.wait(lock, [this] { return m_busy == 0; });
    return m_failures;
}

void CurlWorkers::loop()
{
    CURL *handle = curl_easy_init();
    curl_slist *headers = nullptr;
    if (!m_userAgent.empty())
        headers = curl_slist_append(nullptr, ("User-Agent: " + m_userAgent).c_str());
    if (handle) {
        curl_easy_setopt(handle, CURLOPT_URL, m_url.c_str());
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discardBody);
        if (m_acceptEncoding)
            curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
        if (headers)
            curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    }
    long seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // A thread that gets here only after the first batch was announced still joins it, since
        // generation 1 differs from its seen value of 0.
        m_start.wait(lock, [&] { return m_ending || m_generation != seen; });
        if (m_ending)
            break;
        seen = m_generation;
        int failures = 0;
        while (m_next < m_size) {
            ++m_next;
            // The request is already claimed, so the lock is let go during the transfer and the
            // threads can fetch in parallel.
            lock.unlock();
            if (!handle || curl_easy_perform(handle) != CURLE_OK)
                ++failures;
            lock.lock();
        }
        m_failures += failures;
        if (--m_busy == 0)
            m_done.notify_one();
    }
    lock.unlock();
    if (handle)
        curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
}
