#include "engine/web/web_socket_transport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <optional>

#include "engine/web/message_size_watch.h"
#include "engine/web/socket_stream.h"
#include "engine/web/tls_rules.h"

namespace torvane {
namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using namespace std::chrono_literals;
using ErrorCode = boost::system::error_code;
using Resolver = asio::ip::basic_resolver<asio::ip::tcp, SocketStream::executor_type>;

// The time-outs follow the engine's clock, which tests move by hand, so they are polled.
constexpr auto TickInterval = 100ms;
constexpr auto BatchInterval = 100us;
constexpr auto ShutdownGrace = 500ms;
// A message's size is known only after its first read. Most fit in this, and a longer one grows once.
constexpr size_t FirstReadBytes = 1024;
constexpr size_t MaxProxyAnswerBytes = 8192;

std::string WithoutBrackets(const std::string& host) {
    return host.starts_with('[') ? host.substr(1, host.size() - 2) : host;
}

}  // namespace

// Lives on the network thread, kept alive by its pending operations.
class WebSocket::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(asio::io_context& context, const std::function<double()>& clock, WebSocketRoute route,
               WebSocketOptions options, WebSocketHandlers handlers)
        : executor(context.get_executor()),
          clock(clock),
          route(std::move(route)),
          options(std::move(options)),
          handlers(std::move(handlers)),
          resolver(executor),
          ticker(executor),
          batchTimer(executor),
          stream(context),
          sizes(this->options.maxMessageBytes),
          deadline(clock() + this->options.handshakeTimeout) {}

    void Start() {
        if (!route.refusal.empty()) return Fail(route.refusal);
        Tick();
        resolver.async_resolve(route.dialHost, std::to_string(route.dialPort),
                               [self = shared_from_this()](ErrorCode error, const Resolver::results_type& found) {
                                   if (self->MayGoOn(error)) self->Dial(found);
                               });
    }

    // A lone message goes out at once. Those that follow it closely are fetched in batches, because waking this thread
    // for each of them costs more than sending it.
    void Collect() {
        if (!TakeHandedOver()) return;
        batchTimer.expires_after(BatchInterval);
        batchTimer.async_wait(Then(&Connection::Collect));
    }

    void Close() {
        if (phase != Phase::Open) return End();
        TakeHandedOver();
        phase = Phase::Closing;
        deadline = clock() + options.closeTimeout;
        if (outbox.empty()) WriteNext();
    }

    // Reads again after `readingPaused` stopped it.
    void Resume() {
        if (!readStopped || readingPaused || phase != Phase::Open) return;
        readStopped = false;
        heard = true;
        window.reset();
        ReadMore();
    }

    // The members that other threads touch.
    enum class Phase { Opening, Open, Closing, Ended };
    std::atomic<Phase> phase = Phase::Opening;
    std::atomic<bool> readingPaused = false;
    std::atomic<bool> abandoned = false;  // the owner has let go and wants to hear no more
    const SocketStream::executor_type executor;
    // Whether the caller must have `Collect` run.
    bool HandOver(Bytes message) {
        std::lock_guard lock(handOverMutex);
        handedOver.push_back(std::move(message));
        return !std::exchange(collecting, true);
    }

private:
    // Whether there was anything.
    bool TakeHandedOver() {
        std::vector<Bytes> batch;
        {
            std::lock_guard lock(handOverMutex);
            batch.swap(handedOver);
            collecting = !batch.empty() && phase == Phase::Open;
            if (!collecting) return false;
        }
        const bool idle = outbox.empty();
        std::move(batch.begin(), batch.end(), std::back_inserter(outbox));
        if (idle) WriteNext();
        return true;
    }

    // The handler of one step: it runs `next` unless the step failed or the connection has ended.
    std::function<void(ErrorCode)> Then(void (Connection::*next)()) {
        return [self = shared_from_this(), next](ErrorCode error) {
            if (self->MayGoOn(error)) (*self.*next)();
        };
    }
    auto ThenIgnoringResult(void (Connection::*next)()) {
        return [then = Then(next)](ErrorCode error, const auto&) { then(error); };
    }

    bool MayGoOn(ErrorCode error) {
        if (error == websocket::error::closed) {
            Finish(handlers.onClosed);
        } else if (error == websocket::error::message_too_big) {
            Finish(handlers.onOversized, sizes.Announced());
        } else if (error == websocket::error::upgrade_declined) {
            Finish(handlers.onError,
                   WebSocketError{"", static_cast<int>(answer.result_int()), std::string(answer.reason())});
        } else if (error) {
            Fail(error.message());
        }
        return phase != Phase::Ended;
    }

    void Fail(std::string message) { Finish(handlers.onError, WebSocketError{std::move(message)}); }

    template <class Handler, class... Args>
    void Finish(const Handler& handler, Args&&... args) {
        if (phase == Phase::Ended) return;
        Notify(handler, std::forward<Args>(args)...);
        End();
    }

    template <class Handler, class... Args>
    void Notify(const Handler& handler, Args&&... args) {
        if (handler && !abandoned) handler(std::forward<Args>(args)...);
    }

    void End() {
        phase = Phase::Ended;
        resolver.cancel();
        ticker.cancel();
        stream.next_layer().Close();
    }

    void Dial(const Resolver::results_type& addresses) {
        asio::async_connect(stream.next_layer().Tcp(), addresses, ThenIgnoringResult(&Connection::OnConnected));
    }

    void OnConnected() {
        ErrorCode ignored;
        stream.next_layer().Tcp().set_option(asio::ip::tcp::no_delay(true), ignored);
        if (!route.tunnel) return Secure();

        proxyText = "CONNECT " + Authority() + " HTTP/1.1\r\nHost: " + Authority() + "\r\n";
        if (!route.proxyAuthorization.empty()) proxyText += "Proxy-Authorization: " + route.proxyAuthorization + "\r\n";
        proxyText += "\r\n";
        asio::async_write(stream.next_layer(), asio::buffer(proxyText), ThenIgnoringResult(&Connection::AwaitProxy));
    }

    void AwaitProxy() {
        proxyText.clear();
        asio::async_read_until(stream.next_layer(), asio::dynamic_buffer(proxyText, MaxProxyAnswerBytes), "\r\n\r\n",
                               ThenIgnoringResult(&Connection::OnProxyAnswer));
    }

    void OnProxyAnswer() {
        const std::string statusLine = proxyText.substr(0, proxyText.find('\r'));
        const bool granted = statusLine.starts_with("HTTP/1.0 2") || statusLine.starts_with("HTTP/1.1 2");
        granted ? Secure() : Fail("The proxy refused the tunnel: " + statusLine);
    }

    void Secure() {
        if (!route.secure) return Upgrade();

        // A context of its own, so that no session is resumed past the certificate hook.
        asio::ssl::context context(asio::ssl::context::tls_client);
        ErrorCode error;
        route.caFile.empty() ? context.set_default_verify_paths(error) : context.load_verify_file(route.caFile, error);
        if (error) return Fail("The root certificates cannot be loaded: " + error.message());
        RequireModernTls(context.native_handle());
        SSL_CTX_set_verify(context.native_handle(), SSL_VERIFY_PEER, nullptr);
        if (options.certificateHook) {
            InstallCertificateHook(context.native_handle(), options.certificateHook);
        } else {
            RequireHostInAltName(context.native_handle(), route.host);
        }

        SocketStream::Tls& tls = stream.next_layer().StartTls(context);
        const std::string host = WithoutBrackets(route.host);
        asio::ip::make_address(host, error);
        if (error) SSL_set_tlsext_host_name(tls.native_handle(), host.c_str());
        tls.async_handshake(asio::ssl::stream_base::client, Then(&Connection::Upgrade));
    }

    void Upgrade() {
        stream.next_layer().onReceived = [this](ByteView bytes) {
            const bool midway = sizes.Midway();
            sizes.Feed(bytes);
            if (!midway && sizes.Midway()) window = Window{clock(), receivedBytes};
            receivedBytes += bytes.size();
            heard = true;
        };
        // A ping that waits behind a long upload is not late while the upload moves.
        stream.next_layer().onSent = [this] {
            if (pingIsQueued && phase == Phase::Open && awaitingPong) deadline = clock() + options.pongTimeout;
        };
        stream.binary(true);
        stream.auto_fragment(false);
        stream.write_buffer_bytes(16 * 1024);
        stream.read_message_max(options.maxMessageBytes);
        stream.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(boost::beast::http::field::user_agent, "Torvane"); }));
        const bool defaultPort = route.port == (route.secure ? 443 : 80);
        stream.async_handshake(answer, defaultPort ? route.host : Authority(), route.resource,
                               Then(&Connection::OnOpen));
    }

    void OnOpen() {
        phase = Phase::Open;
        heard = false;
        deadline = clock() + options.pingInterval;
        Notify(handlers.onOpen);
        ReadMore();
    }

    void ReadMore() {
        // The one spare byte gives Beast room to read the header that takes a message over the limit.
        const size_t wanted = std::min(received + stream.read_size_hint(FirstReadBytes), options.maxMessageBytes + 1);
        if (wanted > inbox.capacity()) inbox.reserve(std::clamp(2 * received, wanted, options.maxMessageBytes + 1));
        if (wanted > inbox.size()) inbox.resize(wanted);
        stream.async_read_some(asio::buffer(inbox) + received,
                               [self = shared_from_this()](ErrorCode error, size_t size) {
                                   if (self->MayGoOn(error)) self->OnRead(size);
                               });
    }

    void OnRead(size_t size) {
        received += size;
        // Judged as the bytes come too, and not only at the next tick, which may be a while after a span has ended.
        if (sizes.Midway() && !KeepsUp(clock())) return;
        if (stream.is_message_done()) {
            inbox.resize(std::exchange(received, 0));
            if (stream.got_binary()) Notify(handlers.onBinary, std::exchange(inbox, {}));
            if (readingPaused) {
                readStopped = true;
                return;
            }
        }
        ReadMore();
    }

    // A write that fails is not reported: the pending read meets the same end and knows whether it was a clean one.
    void WriteNext() {
        stream.next_layer().moreFollows = outbox.size() > 1;
        if (!outbox.empty()) {
            stream.async_write(asio::buffer(outbox.front()), [self = shared_from_this()](ErrorCode error, size_t) {
                if (error || self->phase == Phase::Ended) return;
                self->outbox.pop_front();
                self->WriteNext();
            });
        } else if (phase == Phase::Closing) {
            stream.async_close(websocket::close_code::normal, Then(&Connection::End));
        }
    }

    void Tick() {
        const double now = clock();
        if (phase == Phase::Open && readStopped) {
            // The silence is ours.
            heard = true;
            window.reset();
        } else if (phase == Phase::Open && sizes.Midway()) {
            if (!KeepsUp(now)) return;
        } else {
            window.reset();
        }
        if (phase == Phase::Open && std::exchange(heard, false)) {
            awaitingPong = false;
            deadline = now + options.pingInterval;
        }
        if (now >= deadline) {
            if (phase == Phase::Opening) return Fail("The opening handshake timed out");
            if (phase == Phase::Closing || awaitingPong) return Fail("The server stopped answering");
            awaitingPong = true;
            deadline = now + options.pongTimeout;
            if (!std::exchange(pingIsQueued, true)) {
                stream.async_ping({}, [self = shared_from_this()](ErrorCode) { self->pingIsQueued = false; });
            }
        }
        ticker.expires_after(TickInterval);
        ticker.async_wait(Then(&Connection::Tick));
    }

    // Bytes that trickle in would keep a message alive for ever, while a large one on a slow line takes as long as it
    // takes: what counts is how much came over each span. False once it has ended the connection.
    bool KeepsUp(double now) {
        if (!window) window = Window{now, receivedBytes};
        const double span = options.pingInterval + options.pongTimeout;
        if (now - window->start < span) return true;
        if (static_cast<double>(receivedBytes - window->bytes) < options.minimumBytesPerSecond * span) {
            Fail("A message arrived too slowly: less than " +
                 std::to_string(static_cast<int64_t>(options.minimumBytesPerSecond)) + " bytes a second for " +
                 std::to_string(static_cast<int64_t>(span)) + " seconds");
            return false;
        }
        window = Window{now, receivedBytes};
        return true;
    }

    std::string Authority() const { return route.host + ":" + std::to_string(route.port); }

    const std::function<double()>& clock;
    const WebSocketRoute route;
    const WebSocketOptions options;
    const WebSocketHandlers handlers;

    Resolver resolver;
    asio::steady_timer ticker;
    asio::steady_timer batchTimer;
    websocket::stream<SocketStream, /*deflateSupported=*/false> stream;
    std::string proxyText;
    websocket::response_type answer;

    MessageSizeWatch sizes;
    Bytes inbox;  // its first `received` bytes are the message so far
    size_t received = 0;
    std::deque<Bytes> outbox;  // the first is being written

    std::mutex handOverMutex;  // guards the next two
    std::vector<Bytes> handedOver;
    bool collecting = false;  // a `Collect` is on its way

    double deadline;     // of the handshake, the next ping, its pong or the close
    bool heard = false;  // since the last tick
    bool awaitingPong = false;
    bool pingIsQueued = false;
    bool readStopped = false;  // no read is pending, because `readingPaused` said so
    uint64_t receivedBytes = 0;
    struct Window {
        double start;
        uint64_t bytes;  // `receivedBytes` then
    };
    std::optional<Window> window;  // of the frame or message that has begun
};

WebSocket::~WebSocket() {
    if (auto live = connection.lock()) {
        live->abandoned = true;
        const auto executor = live->executor;
        asio::post(executor, [live = std::move(live)] { live->Close(); });
    }
}

bool WebSocket::IsOpen() const {
    const auto live = connection.lock();
    return live && live->phase == Connection::Phase::Open;
}

void WebSocket::Send(Bytes message) {
    if (auto live = connection.lock(); live && live->HandOver(std::move(message))) {
        const auto executor = live->executor;
        asio::post(executor, [live = std::move(live)] { live->Collect(); });
    }
}

void WebSocket::PauseReading() {
    if (const auto live = connection.lock()) live->readingPaused = true;
}

void WebSocket::ResumeReading() {
    if (auto live = connection.lock(); live && live->readingPaused.exchange(false)) {
        const auto executor = live->executor;
        asio::post(executor, [live = std::move(live)] { live->Resume(); });
    }
}

struct WebSocketThread::State {
    std::function<double()> clock;
    asio::io_context context{1};
    asio::executor_work_guard<SocketStream::executor_type> work{context.get_executor()};
    std::future<void> thread;
};

WebSocketThread::WebSocketThread(std::function<double()> clock) : state(std::make_unique<State>(std::move(clock))) {
    state->thread = std::async(std::launch::async, [&context = state->context]() noexcept { context.run(); });
}

WebSocketThread::~WebSocketThread() {
    state->work.reset();
    state->thread.wait_for(ShutdownGrace);
    state->context.stop();
    state->thread.wait();
}

std::unique_ptr<WebSocket> WebSocketThread::Open(WebSocketRoute route, WebSocketOptions options,
                                                 WebSocketHandlers handlers) {
    auto connection = std::make_shared<WebSocket::Connection>(state->context, state->clock, std::move(route),
                                                              std::move(options), std::move(handlers));
    auto socket = std::make_unique<WebSocket>(connection);
    asio::post(state->context, [connection = std::move(connection)] { connection->Start(); });
    return socket;
}

}  // namespace torvane
