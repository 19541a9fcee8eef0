#include "sandbox/http_listener.h"

#include <httplib.h>

#include <future>
#include <list>
#include <mutex>
#include <set>
#include <thread>

#include "base/text.h"
#include "sandbox/openssl.h"

namespace torvane::sandbox {
namespace {

constexpr size_t ChunkBytes = 64 << 10;

// One client's socket, with TLS if the client begins with a handshake. Reads and writes block until the socket is
// shut down, where httplib's own streams would poll and keep a stopping server waiting for seconds.
class Connection final : public httplib::Stream {
public:
    Connection(int descriptor, SSL_CTX* context) : descriptor(descriptor) {
        constexpr char HandshakeRecord = 0x16;
        char first = 0;
        if (recv(descriptor, &first, 1, MSG_PEEK) != 1 || first != HandshakeRecord) return;
        tls = Checked(SSL_new(context));
        SSL_set_fd(tls, descriptor);
        SSL_set_accept_state(tls);
    }
    ~Connection() override { SSL_free(tls); }

    bool IsSecure() const { return tls != nullptr; }

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* data, size_t size) override {
        return tls ? SSL_read(tls, data, static_cast<int>(size)) : recv(descriptor, data, size, 0);
    }
    ssize_t write(const char* data, size_t size) override {
        const ssize_t sent =
            tls ? SSL_write(tls, data, static_cast<int>(size)) : send(descriptor, data, size, MSG_NOSIGNAL);
        return sent > 0 ? sent : -1;
    }
    void get_remote_ip_and_port(std::string&, int&) const override {}
    void get_local_ip_and_port(std::string&, int&) const override {}
    socket_t socket() const override { return descriptor; }

private:
    int descriptor;
    SSL* tls = nullptr;
};

// A fixed pool would run dry once enough answers stall.
class ThreadPerConnection final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> serve) override {
        using namespace std::chrono_literals;
        running.remove_if([](const auto& task) { return task.wait_for(0s) == std::future_status::ready; });
        running.push_back(std::async(std::launch::async, std::move(serve)));
    }
    void shutdown() override { running.clear(); }

private:
    std::list<std::future<void>> running;
};

// Headers by which a connection tells the shared handler about itself.
constexpr const char* SecureMark = "sandbox-secure";
constexpr const char* ConnectionMark = "sandbox-connection";

Request Convert(const httplib::Request& in) {
    Request out{.method = in.method, .target = in.target, .path = in.path, .body = in.body};
    out.query.insert(in.params.begin(), in.params.end());
    for (const auto& [name, value] : in.headers) out.headers.emplace(ToLower(name), value);
    for (const auto& [name, part] : in.files) out.form[name] = {part.content, part.filename, part.content_type};
    out.secure = out.headers.erase(SecureMark) > 0;
    out.connection = std::stoi(out.headers.extract(ConnectionMark).mapped());
    return out;
}

void Convert(Reply reply, httplib::Response& out) {
    out.status = reply.status;
    out.headers.insert(reply.headers.begin(), reply.headers.end());
    if (reply.length == 0) return out.set_content("", reply.contentType);
    out.set_content_provider(
        reply.length, reply.contentType,
        [read = std::move(reply.read), chunk = Bytes()](size_t offset, size_t left, httplib::DataSink& sink) mutable {
            chunk.resize(std::min(left, ChunkBytes));
            const size_t count = read(offset, chunk);
            return count > 0 && sink.write(AsText(chunk).data(), count);
        });
}

}  // namespace

class HttpListener::Server final : public httplib::Server {
public:
    Server(const Identity& identity, std::function<Reply(const Request&)> answer) {
        Checked(SSL_CTX_use_certificate(context.get(), ReadCertificate(identity.certificatePem).get()));
        Checked(SSL_CTX_use_PrivateKey(context.get(), ReadKey(identity.keyPem).get()));

        const Handler handler = [answer = std::move(answer)](const httplib::Request& in, httplib::Response& out) {
            Convert(answer(Convert(in)), out);
        };
        Get(".*", handler).Post(".*", handler).Put(".*", handler).Delete(".*", handler);
        new_task_queue = [] { return new ThreadPerConnection; };
        set_tcp_nodelay(true);
        // Without the default options, which would let two servers share a port.
        set_socket_options([](socket_t) {});

        port = bind_to_any_port("127.0.0.1");
        // httplib's backlog of five would make a burst of connections wait a second.
        if (port < 0 || ::listen(svr_sock_, SOMAXCONN) != 0) throw IOException("Cannot listen on a loopback port.");
        acceptor = std::thread([this] { listen_after_bind(); });
        // Until then `stop` would do nothing.
        while (!is_running()) std::this_thread::yield();
    }

    ~Server() override {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
            for (const int descriptor : open) ::shutdown(descriptor, SHUT_RDWR);
        }
        stop();
        acceptor.join();
    }

    int port = 0;

private:
    bool process_and_close_socket(socket_t descriptor) override {
        std::unique_lock lock(mutex);
        if (!stopping) {
            open.insert(descriptor);
            const int number = ++accepted;
            lock.unlock();
            Serve(descriptor, number);
            lock.lock();
            open.erase(descriptor);
        }
        close(descriptor);
        return true;
    }

    void Serve(int descriptor, int number) {
        const timeval forever{};
        for (const int option : {SO_RCVTIMEO, SO_SNDTIMEO})
            setsockopt(descriptor, SOL_SOCKET, option, &forever, sizeof forever);

        Connection connection(descriptor, context.get());
        const auto prepare = [&](httplib::Request& request) {
            request.ranges.clear();  // `HttpServer` serves ranges itself, since it must be able to ignore them
            request.headers.erase(SecureMark);
            request.headers.erase(ConnectionMark);
            request.set_header(ConnectionMark, std::to_string(number));
            if (connection.IsSecure()) request.set_header(SecureMark, "yes");
        };
        bool closed = false;
        while (process_request(connection, false, closed, prepare) && !closed) continue;
    }

    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context =
        Owned(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    std::mutex mutex;
    std::set<int> open;
    int accepted = 0;
    bool stopping = false;
    std::thread acceptor;
};

HttpListener::HttpListener(const Identity& identity, std::function<Reply(const Request&)> answer)
    : server(std::make_unique<Server>(identity, std::move(answer))) {}

HttpListener::~HttpListener() = default;

int HttpListener::Port() const { return server->port; }

}  // namespace torvane::sandbox
