/*
 * Runs the scripts' HTTP calls as routines and brings each answer back through Loom's main-thread
 * queue. Start numbers a call and records its error handler, Run sends the request and polls it
 * once a frame, and Dispatch queues the matching handler. The state shared by all calls is in
 * Requests: the set of active requests decides who ends a request, and the generation decides
 * whether a queued answer may still run. Cancelling therefore has to change both, and
 * FailAllRequests must cancel before it queues its own answers.
 */
#include "net/http_request_instance.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "base/log.h"
#include "base/scope_exit.h"
#include "binding/marshal.h"
#include "config/production_network_config.h"
#include "core/loom.h"
#include "engine/scene/engine.h"
#include "engine/web/web_request.h"

namespace torvane {
namespace {

struct Requests {
    std::set<WebRequest*> activeRequests;  // each is owned by its routine
    // The error handler of each call whose answer has not run yet, so that the end of the dispatcher can answer it.
    std::map<uint64_t, LuaFunctionHandle> unanswered;
    uint64_t lastCall = 0;
    // Raised by each cancellation. An answer remembers the value at which it was queued and is
    // dropped when the two differ.
    int requestGeneration = 0;
    HttpRequestInstance::Counters counters;
};

struct Call {
    uint64_t id = 0;
    std::string url;
    std::optional<std::string> body;  // nothing for a GET
    LuaFunctionHandle onSuccess;
    LuaFunctionHandle onError;
};

WebRequest CreatePost(const std::string& url, const std::string& body) {
    const auto endpoint = Url::Parse(url);
    // HTTPS alone is not enough: an address with user info or a fragment is refused too, even for
    // the legacy entry.
    if (!endpoint || (endpoint->scheme != "https" && !ProductionNetworkConfig::IsLegacyGameRequest(*endpoint)) ||
        endpoint->hasUserInfo || endpoint->fragment) {
        throw InvalidOperationException("请求必须使用 HTTPS 或签名配置明确允许的兼容游戏入口");
    }
    auto request = WebRequest::Post(url, ToBytes(body));
    request.SetRedirectLimit(0);
    request.SetRequestHeader("Content-Type", "application/json; charset=utf-8");
    return request;
}

void CountEnd(bool succeeded) {
    auto& counters = Slot<Requests>().counters;
    --counters.ActiveRequestCount;
    ++(succeeded ? counters.CompletedRequestCount : counters.FailedRequestCount);
}

// False when the request was released before.
bool ReleaseRequest(WebRequest& request, bool succeeded) {
    // The erase is the gate that ends a request once. Normal completion, cancellation and the
    // routine's scope exit all come through here, and only the first finds the pointer.
    if (!Slot<Requests>().activeRequests.erase(&request)) return false;
    // Counted before the abort, so that the counters stay right even if Abort throws.
    CountEnd(succeeded);
    request.Abort();
    return true;
}

// The generation is compared when the call comes up, which is what makes a cancellation final.
void Dispatch(const Call& call, bool succeeded, std::string text) {
    Requests& requests = Slot<Requests>();
    // Used twice: around queueing the answer, and around the handler when it runs later. Either
    // failure is counted and logged and goes no further, so a broken handler cannot disturb its
    // caller.
    const auto guarded = [&requests, succeeded](const char* failure, const auto& action) {
        try {
            action();
        } catch (const std::exception& error) {
            ++requests.counters.CallbackFailureCount;
            Log::Error(std::string(succeeded ? "HTTP success " : "HTTP error ") + failure + Describe(error));
        }
    };
    // Everything of the call is captured by value, because this runs after Dispatch has returned.
    // If it is queued at generation 3 and a cancellation makes that 4, it returns without calling
    // the handler.
    auto deliver = [&requests, guarded, succeeded, generation = requests.requestGeneration, id = call.id,
                    handler = succeeded ? call.onSuccess : call.onError, text = std::move(text)] {
        if (generation != requests.requestGeneration) return;
        // Erased before the handler runs, so that FailAllRequests cannot give the same call a
        // second answer, even if the handler itself leads there.
        requests.unanswered.erase(id);
        if (!succeeded) Log::Warning("HTTP request failed: " + text);
        guarded("callback failed\n", [&] { handler(text); });
    };
    guarded("callback dispatch failed\n", [&] { Loom::QueueOnMainThread(std::move(deliver)); });
}

// The call is taken by value so that it lives in the coroutine's frame across the waits.
Routine Run(Call call) {
    Requests& requests = Slot<Requests>();
    auto& counters = requests.counters;
    ++counters.StartedRequestCount;
    // The increment happens inside the comparison: with 4 active and a peak of 4, both become 5.
    counters.PeakActiveRequestCount = std::max(counters.PeakActiveRequestCount, ++counters.ActiveRequestCount);

    // Declared outside the try because it must outlive it: its address goes into activeRequests,
    // so the object has to stay in place until it is released.
    std::optional<WebRequest> request;
    try {
        request = call.body ? CreatePost(call.url, *call.body) : WebRequest::Get(call.url);
        ProductionNetworkConfig::ConfigureGameRequest(*request);
        request->SetTimeout(HttpRequestInstance::RequestTimeoutMilliseconds / 1000.0);
        request->Send();
    } catch (const std::exception& error) {
        // The request is not in activeRequests yet, so ReleaseRequest would find nothing and the
        // failure has to be counted here.
        CountEnd(false);
        Dispatch(call, false, error.what());
        co_return;
    }

    requests.activeRequests.insert(&*request);
    // Covers a routine that is destroyed while it waits. It is declared after the request and so
    // runs before the request is destroyed, leaving no dangling pointer in the set. After a normal
    // end it does nothing.
    const ScopeExit releaseWhenStopped([&] { ReleaseRequest(*request, false); });
    while (!request->IsDone()) co_await NextFrame();

    // Integer division keeps the class of the status: 204 gives 2 and passes, 304 gives 3 and
    // fails.
    const bool succeeded = request->Succeeded() && request->ResponseCode() / 100 == 2;
    // False means that a cancellation released the request during the wait, so no answer is due
    // from here.
    if (!ReleaseRequest(*request, succeeded)) co_return;
    const std::string error = request->Error();
    // A bad status may come without an error text, so a fixed reason stands in for it.
    Dispatch(call, succeeded, succeeded ? request->Text() : error.empty() ? "HTTP request failed" : error);
}

void Start(Call call) {
    Loom* loom = Loom::Current();
    if (!loom) return;
    Requests& requests = Slot<Requests>();
    call.id = ++requests.lastCall;
    // Recorded before the routine starts, since Run may queue a failure in its first step, and
    // before the move below empties `call`.
    requests.unanswered.emplace(call.id, call.onError);
    loom->StartRoutine(Run(std::move(call)));
}

}  // namespace

const HttpRequestInstance::Counters& HttpRequestInstance::Statistics() { return Slot<Requests>().counters; }

void HttpRequestInstance::Request(std::string url, std::optional<std::string> param, LuaFunctionHandle luaHandler,
                                  LuaFunctionHandle errorLuaHandler) const {
    // A missing parameter becomes an empty body, not an absent one, as an absent body would turn
    // the call into a GET.
    Start({0, std::move(url), std::move(param).value_or(""), std::move(luaHandler), std::move(errorLuaHandler)});
}

void HttpRequestInstance::RequestGet(std::string url, LuaFunctionHandle luaHandler,
                                     LuaFunctionHandle errorLuaHandler) const {
    Start({0, std::move(url), std::nullopt, std::move(luaHandler), std::move(errorLuaHandler)});
}

void HttpRequestInstance::CancelAllRequests() {
    Requests& requests = Slot<Requests>();
    ++requests.requestGeneration;
    // Forgets the handlers too, so that a later FailAllRequests does not answer cancelled calls.
    requests.unanswered.clear();
    // Goes over a copy, because ReleaseRequest erases from the real set and would invalidate the
    // iterator.
    for (WebRequest* request : std::set(requests.activeRequests)) {
        // Caught one by one, so that a request that fails to abort does not keep the rest from
        // being released.
        try {
            ReleaseRequest(*request, false);
        } catch (const std::exception& error) {
            Log::Error("HTTP request shutdown failed\n" + Describe(error));
        }
    }
}

void HttpRequestInstance::FailAllRequests(const std::string& reason) {
    // Taken out first, because CancelAllRequests clears the map. The answers are queued after it,
    // so they carry the new generation and are not dropped with the old ones.
    auto abandoned = std::exchange(Slot<Requests>().unanswered, {});
    CancelAllRequests();
    for (auto& [id, onError] : abandoned) Dispatch(Call{.id = id, .onError = std::move(onError)}, false, reason);
}

void Util::SetHttpRequest(std::string url, std::optional<std::string> param, LuaFunctionHandle luaHandler,
                          LuaFunctionHandle errorLuaHandler) {
    // Start gives up without a current Loom, so it is initialized first.
    Loom::Initialize();
    HttpRequestInstance().Request(std::move(url), std::move(param), std::move(luaHandler), std::move(errorLuaHandler));
}

void Util::SetHttpGet(std::string url, LuaFunctionHandle luaHandler, LuaFunctionHandle errorLuaHandler) {
    Loom::Initialize();
    HttpRequestInstance().RequestGet(std::move(url), std::move(luaHandler), std::move(errorLuaHandler));
}

}  // namespace torvane
