/*
 * Runs web transfers on one background thread around a libcurl multi handle. A submitted transfer
 * passes from a mutex-guarded list into the waiting line, takes a lane if it shares any, and
 * becomes an exchange that libcurl drives; a finished exchange may yield a further hop, which
 * starts the same way. Pools, exchanges and the waiting line are touched without a lock, so they
 * belong to the thread until the destructor has joined it.
 */
#include "engine/web/network_thread.h"

#include "base/errors.h"
#include "base/files.h"

namespace torvane {
namespace {

constexpr std::string_view FileScheme = "file://";
constexpr long PooledConnections = 32;
// Pools that no exchange uses are closed beyond this many, as a handler made for each request makes a pool for each.
constexpr size_t IdlePools = 16;
constexpr int LongestSleepMilliseconds = 10'000;

CURLM* CreateMulti() {
    static const CURLcode ready = curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* multi = ready == CURLE_OK ? curl_multi_init() : nullptr;
    if (!multi) throw IOException("Cannot start the web client");
    // The default pool shrinks with the number of running requests, and so closes connections between two batches.
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, PooledConnections);
    return multi;
}

void ReadLocalFile(WebTransfer& transfer, std::string_view path) {
    // Opening a pipe or a device could block the thread for ever.
    if (!Files::Exists(path)) throw IOException("File not found");
    Files::File file(path, Files::File::Mode::Read);
    if (!transfer.BeginResponse({200, {{"Content-Length", std::to_string(file.Length())}}})) return;
    Bytes chunk(64 << 10);
    while (const size_t count = file.Read(chunk)) {
        if (!transfer.Receive(ByteView(chunk).first(count))) return;
    }
    transfer.Complete();
}

}  // namespace

// The thread is the last member declared, so the lock, the lists and the multi handle exist before
// `Run` uses them.
NetworkThread::NetworkThread() : multi(CreateMulti()), thread([this] { Run(); }) {}

NetworkThread::~NetworkThread() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    // Without this the join could last as long as the poll sleeps, up to ten seconds.
    Wake();
    thread.join();
    for (const auto& transfer : submitted) transfer->Fail("Request aborted");
    for (const auto& transfer : waiting) transfer->Fail("Request aborted");
    for (const auto& [handle, exchange] : exchanges) exchange->Transfer()->Fail("Request aborted");
    DropEnded();
    pools.clear();
    curl_multi_cleanup(multi);
}

void NetworkThread::Submit(std::shared_ptr<WebTransfer> transfer) {
    {
        const std::lock_guard lock(mutex);
        submitted.push_back(std::move(transfer));
    }
    Wake();
}

// libcurl allows this call from another thread. A wake-up that falls between two polls is kept and
// ends the next one at once.
void NetworkThread::Wake() { curl_multi_wakeup(multi); }

void NetworkThread::Run() {
    while (TakeSubmitted()) {
        DropEnded();
        StartWaiting();
        int running = 0;
        curl_multi_perform(multi, &running);
        ConcludeFinished();
        // A lane that came free takes its next request now; libcurl then asks for no wait.
        StartWaiting();
        curl_multi_poll(multi, nullptr, 0, LongestSleepMilliseconds, nullptr);
    }
}

bool NetworkThread::TakeSubmitted() {
    std::vector<std::shared_ptr<WebTransfer>> taken;
    {
        const std::lock_guard lock(mutex);
        if (stopping) return false;
        taken.swap(submitted);
    }
    waiting.insert(waiting.end(), taken.begin(), taken.end());
    return true;
}

void NetworkThread::StartWaiting() {
    std::erase_if(waiting, [&](const std::shared_ptr<WebTransfer>& transfer) {
        const auto& lanes = transfer->order.lanes;
        // With 2 lanes and 1 busy, the first in line starts and makes it 2, and the next stays.
        // One that shares other lanes, or none, may pass it. A transfer already done is let
        // through, as `Start` just drops it.
        if (lanes && !transfer->IsDone() && lanes->Busy() >= lanes->Count()) return false;
        transfer->waitingForLane = false;
        Start(transfer, Hop::First(transfer->order));
        return true;
    });
}

void NetworkThread::Start(const std::shared_ptr<WebTransfer>& transfer, Hop hop) {
    if (transfer->IsDone()) return;
    try {
        // The hop must be the first, so a redirect cannot lead to a local file.
        if (transfer->order.allowLocalFile && hop.redirects == 0 && hop.url.starts_with(FileScheme)) {
            return ReadLocalFile(*transfer, std::string_view(hop.url).substr(FileScheme.size()));
        }
        auto exchange = std::make_unique<HttpExchange>(transfer, std::move(hop));
        exchange->Join(PoolFor(exchange->Rules()));
        CURL* handle = exchange->Handle();
        if (const CURLMcode error = curl_multi_add_handle(multi, handle)) throw IOException(curl_multi_strerror(error));
        // If adding the handle failed, the exchange has died by now without a place in the map or
        // a lane.
        exchanges.emplace(handle, std::move(exchange));
        // An exchange holds its request's lane for as long as it exists.
        if (const auto& lanes = transfer->order.lanes) ++lanes->busy;
    } catch (const std::exception& error) {
        transfer->Fail(error.what());
    }
}

std::shared_ptr<ConnectionPool> NetworkThread::PoolFor(const ConnectionRules& rules) {
    if (const auto found = pools.find(rules); found != pools.end()) return found->second;
    // A use count of 1 means that the map alone holds the pool. With 16 pools, 5 of them in use,
    // 11 go and the new one makes 6. Pools in use stay, so the map may grow past 16.
    if (pools.size() >= IdlePools)
        std::erase_if(pools, [](const auto& entry) { return entry.second.use_count() == 1; });
    return pools[rules] = std::make_shared<ConnectionPool>(rules.handler);
}

void NetworkThread::ConcludeFinished() {
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Copied first, because removing the handle invalidates the message.
        const CURLcode result = message->data.result;
        const auto exchange = std::move(exchanges.extract(message->easy_handle).mapped());
        curl_multi_remove_handle(multi, exchange->Handle());
        // The lane is given back before the next hop takes it again: with one lane the count goes
        // 1, 0, 1. The line is not looked at in between, so no waiting request slips in.
        ReleaseLane(*exchange);
        if (auto next = exchange->Conclude(result)) Start(exchange->Transfer(), std::move(*next));
    }
}

void NetworkThread::ReleaseLane(const HttpExchange& exchange) {
    if (const auto& lanes = exchange.Transfer()->order.lanes) --lanes->busy;
}

void NetworkThread::DropEnded() {
    std::erase_if(exchanges, [&](const auto& entry) {
        if (!entry.second->Transfer()->IsDone()) return false;
        curl_multi_remove_handle(multi, entry.first);
        ReleaseLane(*entry.second);
        return true;
    });
}

}  // namespace torvane
