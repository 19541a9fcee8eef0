#include "net/web_socket_client.h"

#include <fmt/format.h>

#include <atomic>
#include <mutex>

#include "base/log.h"
#include "base/scope_exit.h"
#include "config/gateway_certificate.h"
#include "config/production_network_config.h"
#include "core/game_const.h"
#include "engine/scene/engine.h"
#include "engine/web/web_socket.h"
#include "net/network_manager.h"

namespace torvane {
namespace {

void Post(std::string_view event) { NetworkManager::AddEvent(std::string(event), std::make_shared<ByteBuffer>()); }

std::string MessageOf(const WebSocketError& error) {
    if (!error.message.empty()) return error.message;
    return fmt::format("Unknown Error Status Code from Server: {} and Message: {}", error.statusCode,
                       error.statusMessage);
}

}  // namespace

// Every change happens under one lock, together with the event that reports it, so no event of an old socket can
// follow those of its successor. The transport's calls only queue work, which is why they may be made under it too.
class WebSocketClient::State : public std::enable_shared_from_this<State> {
public:
    void Open(const Url& endpoint, WebSocketOptions options) {
        std::lock_guard lock(stateLock);
        ++socketNumber;
        webSocket = OpenWebSocket(endpoint, std::move(options),
                                  {.onOpen = Callback(&State::OnOpen),
                                   .onBinary = Callback(&State::OnBinary),
                                   .onClosed = Callback(&State::OnClosed),
                                   .onError = Callback(&State::OnError),
                                   .onOversized = Callback(&State::RejectInboundPacket)});
        _opening = _active = true;
        readingPaused = false;
    }

    void Remove() {
        std::lock_guard lock(stateLock);
        Detach();
    }

    bool Send(ByteBuffer& buffer) {
        std::lock_guard lock(stateLock);
        if (!_active || _opening || !webSocket->IsOpen()) {
            ++counters.TotalDroppedSendCount;
            if (_active && !_opening) ReportEnd(SocketEvent::OfflineTip);
            return false;
        }
        Bytes bytes = buffer.TakeBytes();
        ++counters.TotalSentMessageCount;
        counters.TotalSentByteCount += std::ssize(bytes);
        webSocket->Send(std::move(bytes));
        return true;
    }

    void SignalDroppedSend() {
        std::lock_guard lock(stateLock);
        ReportEnd(SocketEvent::OfflineTip);
    }

    // The flag spares the lock in the frames where nothing waits.
    void ResumeReading() {
        if (!readingPaused) return;
        std::lock_guard lock(stateLock);
        if (webSocket && readingPaused.exchange(false)) webSocket->ResumeReading();
    }

private:
    // A handler that runs `member` under the lock, and does nothing once its socket has ended or been replaced.
    template <class... Args>
    std::function<void(Args...)> Callback(void (State::*member)(Args...)) {
        return [self = shared_from_this(), number = socketNumber, member, gate = CallbackGate()](Args... args) {
            if (gate) gate();
            std::lock_guard lock(self->stateLock);
            if (self->_active && self->socketNumber == number) (*self.*member)(std::forward<Args>(args)...);
        };
    }

    void OnOpen() {
        _opening = droppedSendSignalFlag = false;
        Post(SocketEvent::ConnectSuccess);
    }

    void OnBinary(Bytes frame) {
        if (!IsValidInboundPacket(frame)) return RejectInboundPacket(frame.size());
        ++counters.TotalReceivedMessageCount;
        counters.TotalReceivedByteCount += std::ssize(frame);
        NetworkManager::AddEvent(std::string(SocketEvent::ReceiveMessage),
                                 std::make_shared<ByteBuffer>(std::move(frame)));
        if (!NetworkManager::HasRoomForEventBytes()) {
            readingPaused = true;
            webSocket->PauseReading();
        }
    }

    void RejectInboundPacket(uint64_t dataLength) {
        Log::Error(fmt::format("Rejected invalid WebSocket packet. length={}, allowed={}..{}, totalRejected={}",
                               dataLength, MinimumInboundPacketBytes, MaximumInboundPacketBytes,
                               ++counters.TotalRejectedMessageCount));
        Detach();
        Post(SocketEvent::ExceptionOffLine);
    }

    void OnClosed() {
        _opening = _active = false;
        ReportEnd(SocketEvent::NormalOffLine);
    }

    void OnError(const WebSocketError& error) {
        Log::Error("------------WebSocket error occurred: " + MessageOf(error));
        _active = false;
        ReportEnd(std::exchange(_opening, false) ? SocketEvent::ConnectFail : SocketEvent::ExceptionOffLine);
    }

    void ReportEnd(std::string_view event) {
        if (!std::exchange(droppedSendSignalFlag, true)) Post(event);
    }

    void Detach() {
        _opening = _active = false;
        webSocket.reset();
    }

    Counters& counters = Statistics();
    std::mutex stateLock;
    std::unique_ptr<WebSocket> webSocket;
    int socketNumber = 0;
    bool _opening = false;
    bool _active = false;                     // the socket's callbacks still count
    bool droppedSendSignalFlag = false;       // the end has been reported
    std::atomic<bool> readingPaused = false;  // changed under the lock
};

WebSocketClient::Counters& WebSocketClient::Statistics() { return Slot<Counters>(); }

std::function<void()>& WebSocketClient::CallbackGate() {
    struct Gate {
        std::function<void()> run;
    };
    return Slot<Gate>().run;
}

bool WebSocketClient::IsValidInboundPacket(ByteView frame) {
    if (frame.size() < MinimumInboundPacketBytes || frame.size() > MaximumInboundPacketBytes) return false;
    // Read as unsigned, a negative length is larger than any frame.
    const uint32_t bodyLength = frame[23] | frame[24] << 8 | frame[25] << 16 | uint32_t{frame[26]} << 24;
    return bodyLength == frame.size() - ByteBuffer::NetworkHeaderBytes;
}

WebSocketClient::WebSocketClient() : state(std::make_shared<State>()) {}

void WebSocketClient::SendConnect() {
    try {
        ConnectServer(GameConst::Values().SocketAddress);
    } catch (const std::exception& error) {
        Log::Error("WebSocket connect failed.\n" + Describe(error));
        Post(SocketEvent::ConnectFail);
    }
}

void WebSocketClient::ConnectServer(std::string_view host) {
    OnRemove();
    const auto endpoint = Url::Parse(host);
    if (!endpoint) throw FormatException("GameConst.SocketAddress is not an absolute URL");
    const auto config = ProductionNetworkConfig::Require();
    const bool legacy = config->gameTransport == ProductionNetworkConfig::LegacyTransport;
    if (endpoint != Url::Parse(config->gateway) || endpoint->scheme != (legacy ? "ws" : "wss")) {
        throw InvalidOperationException("网关必须使用正式签名配置及其明确传输模式");
    }

    WebSocketOptions options;
    options.maxMessageBytes = MaximumInboundPacketBytes;
    options.certificateHook = [endpoint, pins = config->gameTlsSpkiSha256.value_or(std::vector<std::string>())](
                                  ByteView certificate, const CertificateChain& chain) {
        // The transport's own error says only that the certificate failed.
        const std::string refusal = GatewayCertificate::Refusal(*endpoint, certificate, chain, pins);
        if (!refusal.empty()) Log::Warning("The gateway's certificate was refused: " + refusal);
        return refusal.empty();
    };
    state->Open(*endpoint, std::move(options));
}

bool WebSocketClient::TrySendMessage(ByteBuffer* buffer) {
    if (!buffer) return false;
    const ScopeExit close([buffer] { buffer->Close(); });
    try {
        return state->Send(*buffer);
    } catch (const std::exception& error) {
        Log::Error("WebSocket send failed.\n" + Describe(error));
        state->SignalDroppedSend();
        return false;
    }
}

void WebSocketClient::OnRemove() { state->Remove(); }
void WebSocketClient::ResumeReading() { state->ResumeReading(); }

}  // namespace torvane
