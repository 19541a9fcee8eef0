#include "sandbox/gateway.h"

#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "engine/web/socket_stream.h"

namespace torvane::sandbox {
namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using ErrorCode = boost::system::error_code;

struct Outgoing {
    enum class Kind { Binary, Text, Raw, Close, Cut };
    Kind kind;
    Bytes bytes;
};

class Session;

// What the sessions share. They all run on the gateway's one thread; the record is also read from outside.
struct Shared {
    template <class F>
    void Note(F change) {
        std::lock_guard lock(mutex);
        change(record);
    }

    asio::ssl::context tls{asio::ssl::context::tls_server};
    std::set<std::shared_ptr<Session>> sessions;
    std::atomic<Gateway::Manner> manner = Gateway::Manner::Sound;
    std::atomic<bool> keepPackets = false;
    std::mutex mutex;
    Gateway::Record record;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(asio::io_context& context, Shared& shared) : shared(shared), stream(context) {}

    SocketStream::Socket& Tcp() { return stream.next_layer().Tcp(); }

    void Start() {
        ErrorCode ignored;
        Tcp().set_option(asio::ip::tcp::no_delay(true), ignored);
        manner = shared.manner;
        shared.sessions.insert(shared_from_this());
        Peek();
    }

    void Push(Outgoing outgoing) {
        if (!open) return;
        outbox.push_back(std::move(outgoing));
        if (outbox.size() == 1) WriteNext();
    }

private:
    // The handler of one step: it runs `next`, or ends the session when the step failed.
    auto Then(void (Session::*next)()) {
        return [self = shared_from_this(), next](ErrorCode error, auto...) {
            error ? self->End(error == websocket::error::closed) : (*self.*next)();
        };
    }

    void End(bool inOrder) {
        if (std::exchange(open, false)) {
            shared.Note([&](auto& record) {
                --record.open;
                record.closedInOrder += inOrder;
            });
        }
        stream.next_layer().Close();
        shared.sessions.erase(shared_from_this());
    }
    void EndInOrder() { End(true); }
    void Drop() { End(false); }

    void Peek() {
        Tcp().async_receive(asio::buffer(&firstByte, 1), asio::socket_base::message_peek, Then(&Session::OnFirstByte));
    }

    void OnFirstByte() {
        constexpr uint8_t TlsHandshakeRecord = 0x16;
        secure = firstByte == TlsHandshakeRecord;
        if (!secure) return ReadHead();
        stream.next_layer()
            .StartTls(shared.tls)
            .async_handshake(asio::ssl::stream_base::server, Then(&Session::ReadHead));
    }

    void ReadHead() {
        head.clear();
        asio::async_read_until(stream.next_layer(), asio::dynamic_buffer(head, 8192), "\r\n\r\n",
                               Then(&Session::OnHead));
    }

    void OnHead() {
        if (head.starts_with("CONNECT ")) {
            shared.Note([&](auto& record) { record.tunnels.push_back(head); });
            return Answer("HTTP/1.1 200 Connection established\r\n\r\n", &Session::Peek);
        }
        shared.Note([&](auto& record) {
            ++record.requests;
            record.secureRequests += secure;
        });
        if (manner == Gateway::Manner::Hang) return;
        if (manner == Gateway::Manner::Redirect) {
            return Answer("HTTP/1.1 302 Found\r\nLocation: /game\r\nContent-Length: 0\r\n\r\n", &Session::Drop);
        }
        if (!head.starts_with("GET /game ")) {
            return Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", &Session::Drop);
        }
        stream.auto_fragment(false);
        stream.control_callback([this](websocket::frame_type type, auto) {
            shared.Note([&](auto& record) {
                record.pings += type == websocket::frame_type::ping;
                record.pongs += type == websocket::frame_type::pong;
            });
        });
        stream.async_accept(asio::buffer(head), Then(&Session::OnOpen));
    }

    void Answer(std::string_view literal, void (Session::*next)()) {
        asio::async_write(stream.next_layer(), asio::buffer(literal.data(), literal.size()), Then(next));
    }

    void OnOpen() {
        open = true;
        shared.Note([](auto& record) { ++record.open; });
        if (manner != Gateway::Manner::Deaf) stream.async_read(inbox, Then(&Session::OnMessage));
    }

    void OnMessage() {
        auto packet = Packet::Decode({static_cast<const uint8_t*>(inbox.data().data()), inbox.size()});
        if (!packet || !stream.got_binary()) return Drop();
        inbox.clear();
        if (shared.keepPackets) shared.Note([&](auto& record) { record.packets.push_back(*packet); });
        packet->isEncoded = packet->body.size() >= Gateway::CompressFrom;
        Push({Outgoing::Kind::Binary, packet->Encode()});
        stream.async_read(inbox, Then(&Session::OnMessage));
    }

    void WriteNext() {
        const Outgoing& next = outbox.front();
        if (next.kind == Outgoing::Kind::Cut) return Drop();
        if (next.kind == Outgoing::Kind::Close) {
            return stream.async_close(websocket::close_code::normal, Then(&Session::EndInOrder));
        }
        // A write fails when the client has begun to close; the pending read then ends the session.
        auto written = [self = shared_from_this()](ErrorCode error, size_t) {
            self->outbox.pop_front();
            if (!error && !self->outbox.empty()) self->WriteNext();
        };
        if (next.kind == Outgoing::Kind::Raw) {
            return asio::async_write(stream.next_layer(), asio::buffer(next.bytes), std::move(written));
        }
        stream.text(next.kind == Outgoing::Kind::Text);
        stream.async_write(asio::buffer(next.bytes), std::move(written));
    }

    Shared& shared;
    websocket::stream<SocketStream, /*deflateSupported=*/false> stream;
    Gateway::Manner manner = Gateway::Manner::Sound;
    uint8_t firstByte = 0;
    bool secure = false;
    bool open = false;
    std::string head;
    boost::beast::flat_buffer inbox;
    std::deque<Outgoing> outbox;  // the first is being written
};

}  // namespace

struct Gateway::State {
    void Accept() {
        auto session = std::make_shared<Session>(context, shared);
        acceptor.async_accept(session->Tcp(), [this, session](ErrorCode error) {
            if (!error) session->Start();
            Accept();
        });
    }

    void Broadcast(Outgoing outgoing, int times = 1) {
        asio::post(context, [this, outgoing = std::move(outgoing), times] {
            for (const auto& session : std::set(shared.sessions)) {
                for (int i = 0; i < times; ++i) session->Push(outgoing);
            }
        });
    }

    asio::io_context context{1};
    Shared shared;
    asio::ip::tcp::acceptor acceptor{context, {asio::ip::address_v4::loopback(), 0}};
    const int port = acceptor.local_endpoint().port();
    std::thread thread;
};

Gateway::Gateway(const Identity& identity) : state(std::make_unique<State>()) {
    state->shared.tls.use_certificate_chain(asio::buffer(identity.certificatePem));
    state->shared.tls.use_private_key(asio::buffer(identity.keyPem), asio::ssl::context::pem);
    state->Accept();
    state->thread = std::thread([this] { state->context.run(); });
}

Gateway::~Gateway() {
    state->context.stop();
    state->thread.join();
}

int Gateway::Port() const { return state->port; }
void Gateway::SetManner(Manner manner) { state->shared.manner = manner; }
void Gateway::KeepPackets() { state->shared.keepPackets = true; }

Gateway::Record Gateway::Seen() const {
    std::lock_guard lock(state->shared.mutex);
    return state->shared.record;
}

void Gateway::Send(Bytes frame, int times) { state->Broadcast({Outgoing::Kind::Binary, std::move(frame)}, times); }
void Gateway::SendText(std::string text) { state->Broadcast({Outgoing::Kind::Text, ToBytes(text)}); }
void Gateway::SendRaw(Bytes bytes) { state->Broadcast({Outgoing::Kind::Raw, std::move(bytes)}); }
void Gateway::Close() { state->Broadcast({Outgoing::Kind::Close}); }
void Gateway::Cut() { state->Broadcast({Outgoing::Kind::Cut}); }

}  // namespace torvane::sandbox
