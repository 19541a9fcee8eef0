/*
 * Runs a small TLS server on a loopback port for client tests. The constructor sets up the context
 * and listens before it starts the thread, so the port is known and clients can queue as soon as
 * it returns. The thread takes one client at a time: handshake, one request, then the answer,
 * which writes through the connection.
 */
#include "support/sandbox/tls_test_server.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <openssl/conf.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "sandbox/openssl.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

constexpr size_t MaxRequestBytes = 1 << 20;

// One send may take just a part, hence the loop. MSG_NOSIGNAL turns a client that has hung up into
// an error instead of a signal that ends the test process.
void SendAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(sent);
    }
}

// The head, and as much of the body as it announces.
bool ReadRequest(ssl_st* tls, std::string& request) {
    char chunk[4096];
    size_t end = std::string::npos;
    size_t wanted = 0;
    while (request.size() < MaxRequestBytes) {
        // Looks for the blank line until it is found once. With a head of 60 bytes and a length of
        // 5, `end` is 60 and the request is complete at 65 bytes; without a length field it is
        // complete at 60.
        if (end == std::string::npos && (end = request.find("\r\n\r\n")) != std::string::npos) {
            end += 4;
            const size_t field = request.find("Content-Length: ");
            if (field != std::string::npos && field < end) wanted = std::stoul(request.substr(field + 16));
        }
        if (end != std::string::npos && request.size() >= end + wanted) return true;
        const int count = SSL_read(tls, chunk, sizeof chunk);
        if (count <= 0) return false;
        request.append(chunk, count);
    }
    // Once the limit is reached the request counts as unreadable, and Serve closes the connection
    // without an answer.
    return false;
}

}  // namespace

void TlsTestServer::Connection::Write(std::string_view bytes) {
    SSL_write(tls, bytes.data(), static_cast<int>(bytes.size()));
}

void TlsTestServer::Connection::WriteCut(std::string_view bytes, size_t keep) {
    BIO* held = BIO_new(BIO_s_mem());
    BIO_up_ref(SSL_get_wbio(tls));  // SSL_set0_wbio gives away the reference it replaces
    BIO* socket = SSL_get_wbio(tls);
    // From here SSL_write encrypts into memory, which the connection now owns.
    SSL_set0_wbio(tls, held);
    SSL_write(tls, bytes.data(), static_cast<int>(bytes.size()));
    char* record = nullptr;
    const long length = BIO_get_mem_data(held, &record);
    // Must come before the socket is put back, since that frees the memory that `record` points
    // into. A `keep` of 5 sends just the record's header.
    SendAll(descriptor, std::string_view(record, std::min<size_t>(keep, length)));
    SSL_set0_wbio(tls, socket);
}

// Sends the closing alert and does not wait for the client's.
void TlsTestServer::Connection::CloseNotify() { SSL_shutdown(tls); }

std::string TlsTestServer::Reply(std::string_view body, int status) {
    return fmt::format("HTTP/1.1 {} X\r\nContent-Type: application/json\r\nContent-Length: {}\r\n\r\n{}", status,
                       body.size(), body);
}

TlsTestServer::TlsTestServer(Settings chosen, Answer given)
    : settings(std::move(chosen)),
      answer(given ? std::move(given) : [](Connection& c) { c.Write(Reply(R"({"ok": true})")); }) {
    using sandbox::Checked;
    context.reset(Checked(SSL_CTX_new(TLS_server_method())), SSL_CTX_free);
    // The level is set before the certificate is loaded, because OpenSSL refuses a certificate
    // whose key is too weak for the context's level.
    if (settings.securityLevel >= 0) SSL_CTX_set_security_level(context.get(), settings.securityLevel);
    if (settings.minVersion) SSL_CTX_set_min_proto_version(context.get(), settings.minVersion);
    if (settings.maxVersion) SSL_CTX_set_max_proto_version(context.get(), settings.maxVersion);
    Checked(SSL_CTX_use_certificate(context.get(), sandbox::ReadCertificate(settings.identity.certificatePem).get()));
    Checked(SSL_CTX_use_PrivateKey(context.get(), sandbox::ReadKey(settings.identity.keyPem).get()));

    listener = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system pick a free port, which getsockname then writes back into `address`.
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw IOException("Cannot listen on a loopback port.");
    }
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Serve(); });
}

TlsTestServer::~TlsTestServer() {
    stopping = true;
    // Wakes the thread from accept. The flag is set before, so the loop ends, and the descriptor
    // is closed after the join, when the thread no longer uses it.
    shutdown(listener, SHUT_RDWR);
    thread.join();
    close(listener);
}

void TlsTestServer::Serve() {
    while (!stopping) {
        const int descriptor = accept(listener, nullptr, nullptr);
        if (descriptor < 0) continue;
        // A silent client would hold up the only thread, and the destructor with it; after ten
        // seconds its read fails.
        const timeval patience{10, 0};
        setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        const std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context.get()), SSL_free);
        SSL_set_fd(tls.get(), descriptor);
        // A client that breaks off the handshake is not counted.
        if (SSL_accept(tls.get()) == 1) {
            ++handshakes;
            Connection connection(descriptor, tls.get());
            if (ReadRequest(tls.get(), connection.request)) answer(connection);
        }
        close(descriptor);
    }
}

void WeakenSystemTls(int securityLevel) {
    // The system's own configuration is loaded once per process. Doing that now keeps it from
    // being applied later, on top of this one.
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    const TempFolder folder;
    const std::string path = folder.Write(
        "openssl.cnf", fmt::format("openssl_conf = main\n[main]\nssl_conf = ssl\n[ssl]\nsystem_default = weak\n"
                                   "[weak]\nMinProtocol = TLSv1\nCipherString = DEFAULT@SECLEVEL={}\n",
                                   securityLevel));
    const int loaded = CONF_modules_load_file(path.c_str(), nullptr, 0);
    if (loaded != 1) throw IOException("The OpenSSL configuration could not be loaded.");
}

}  // namespace torvane
