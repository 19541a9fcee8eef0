// A TLS server on a loopback port whose protocol versions, security level and certificate a test chooses, for the
// servers that a client must refuse, and one that answers by hand: a reply cut short, in the middle of a record, or
// closed without a closing alert. Connections are served one at a time on its own thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "sandbox/keys.h"

struct ssl_st;
struct ssl_ctx_st;

namespace torvane {

class TlsTestServer {
public:
    struct Settings {
        sandbox::Identity identity;
        int minVersion = 0;  // OpenSSL's version numbers; 0 leaves the library's choice
        int maxVersion = 0;
        int securityLevel = -1;  // -1 leaves the library's
    };

    // One client, once its request has been read. The connection closes, without a closing alert, when the answer
    // returns.
    class Connection {
    public:
        Connection(int descriptor, ssl_st* tls) : descriptor(descriptor), tls(tls) {}
        const std::string& Request() const { return request; }
        void Write(std::string_view bytes);
        // Sends the first `keep` bytes of the record that would carry `bytes`, and nothing more.
        void WriteCut(std::string_view bytes, size_t keep);
        void CloseNotify();

    private:
        friend class TlsTestServer;
        int descriptor;
        ssl_st* tls;
        std::string request;
    };
    using Answer = std::function<void(Connection&)>;

    // Answers every request with `reply` when no answer is given.
    explicit TlsTestServer(Settings settings, Answer answer = nullptr);
    ~TlsTestServer();

    int Port() const { return port; }
    int Handshakes() const { return handshakes; }

    // A reply with a body of `body` and a matching length.
    static std::string Reply(std::string_view body, int status = 200);

private:
    void Serve();

    Settings settings;
    Answer answer;
    std::shared_ptr<ssl_ctx_st> context;
    int listener = -1;
    int port = 0;
    std::atomic<int> handshakes = 0;
    std::atomic<bool> stopping = false;
    std::thread thread;
};

// Loads an OpenSSL configuration, for the rest of this process, whose defaults for every new context are the security
// level given and TLS 1.0 at the lowest: a weak system configuration, such as some machines have.
void WeakenSystemTls(int securityLevel);

}  // namespace torvane
