#include "engine/web/web_transfer.h"

#include "base/errors.h"

namespace torvane {

template <class F>
bool WebTransfer::CallHandler(F call) {
    const std::lock_guard lock(gate);
    if (done) return false;
    try {
        call(handler ? *handler : buffer);
    } catch (const std::exception& error) {
        handlerFailure = std::current_exception();
        End(*error.what() ? error.what() : KindOf(error));
    }
    return !done;
}

std::exception_ptr WebTransfer::TakeHandlerFailure() {
    const std::lock_guard lock(gate);
    return std::exchange(handlerFailure, nullptr);
}

void WebTransfer::End(std::string error) {
    networkError = std::move(error);
    done.store(true, std::memory_order_release);
}

bool WebTransfer::BeginResponse(ResponseHead head) {
    return CallHandler([&](DownloadHandler& target) {
        Publish(head);
        if (!target.WantsBody(head)) End("");
    });
}

bool WebTransfer::Receive(ByteView data) {
    if (data.empty()) return !IsDone();
    return CallHandler([&](DownloadHandler& target) {
        if (!target.ReceiveData(data)) return End("The received data was refused");
        receivedBytes += data.size();
    });
}

void WebTransfer::Complete() {
    CallHandler([&](DownloadHandler& target) {
        target.CompleteContent();
        uploadProgress = 1;
        End("");
    });
}

void WebTransfer::Publish(ResponseHead head) {
    const std::lock_guard lock(headMutex);
    response = std::move(head);
    status = response.status;
}

void WebTransfer::Fail(std::string error) {
    const std::lock_guard lock(gate);
    if (!done) End(std::move(error));
}

void WebTransfer::Cancel(std::string error) {
    if (IsDone()) return;
    Fail(std::move(error));
    if (wakeNetworkThread) wakeNetworkThread();
}

std::optional<std::string> WebTransfer::Header(std::string_view name) const {
    const std::lock_guard lock(headMutex);
    return response.Header(name);
}

}  // namespace torvane
