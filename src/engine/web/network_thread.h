// The thread that does the web client's input and output. Private to the web client.
#pragma once

#include <curl/curl.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/web/http_exchange.h"

namespace torvane {

class NetworkThread {
public:
    NetworkThread();
    // Joins the thread. What has not ended by then fails.
    ~NetworkThread();

    void Submit(std::shared_ptr<WebTransfer> transfer);
    // Has the thread look for transfers that were ended from outside.
    void Wake();

private:
    void Run();
    // False when the thread is to stop.
    bool TakeSubmitted();
    // Starts what waits in line, as far as lanes are free.
    void StartWaiting();
    void Start(const std::shared_ptr<WebTransfer>& transfer, Hop hop);
    void ConcludeFinished();
    void DropEnded();
    static void ReleaseLane(const HttpExchange& exchange);
    std::shared_ptr<ConnectionPool> PoolFor(const ConnectionRules& rules);

    CURLM* multi;
    std::map<ConnectionRules, std::shared_ptr<ConnectionPool>> pools;
    std::map<CURL*, std::unique_ptr<HttpExchange>> exchanges;  // the thread's own
    std::deque<std::shared_ptr<WebTransfer>> waiting;          // in the order they were sent

    std::mutex mutex;
    std::vector<std::shared_ptr<WebTransfer>> submitted;
    bool stopping = false;

    std::thread thread;
};

}  // namespace torvane
