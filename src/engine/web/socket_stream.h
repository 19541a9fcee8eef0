// The byte stream under a WebSocket, at either end. This header is slow to compile: only a source file that speaks
// the protocol through Beast includes it.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/role.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/bytes.h"

namespace torvane {

// A TCP socket that may switch to TLS. Being one type for both, and hiding the types of its callers' handlers, it
// spares the compiler a copy of Beast for each transport and a copy of the TLS machinery for each of Beast's steps.
// Its I/O context must be run by a single thread. The lower-case members are those that Beast requires.
class SocketStream {
public:
    using executor_type = boost::asio::io_context::executor_type;
    using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, executor_type>;
    using Tls = boost::asio::ssl::stream<Socket&>;
    using ErrorCode = boost::system::error_code;

    explicit SocketStream(boost::asio::io_context& context) : socket(context.get_executor()) {}

    Socket& Tcp() { return socket; }
    // From now on the bytes go through TLS. The caller makes the handshake.
    Tls& StartTls(boost::asio::ssl::context& context) { return tls.emplace(socket, context); }
    // Pending operations fail.
    void Close() {
        ErrorCode ignored;
        socket.close(ignored);
    }

    // Sees the bytes of each read before the reader does.
    std::function<void(ByteView)> onReceived;
    // Told each time that the socket has taken some bytes.
    std::function<void()> onSent;
    // While this is set, small writes are held back to share a record with the write that is promised to follow.
    bool moreFollows = false;

    executor_type get_executor() { return socket.get_executor(); }

    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        boost::asio::mutable_buffer first;
        for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
            if (first.size() == 0) first = buffer;
        }
        Read(first, Erase(std::forward<Handler>(handler)));
    }

    // The pieces are joined, so that a frame's header and payload travel in one TLS record.
    template <class Buffers, class Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        const size_t size = boost::asio::buffer_copy(boost::asio::buffer(record) + recordSize, buffers);
        recordSize += size;
        Write(size, Erase(std::forward<Handler>(handler)));
    }

    // The close frames have said all there is to say, so a peer that keeps its end open holds nobody up.
    template <class Handler>
    friend void async_teardown(boost::beast::role_type, SocketStream& stream, Handler&& handler) {
        stream.Close();
        boost::asio::post(stream.get_executor(),
                          boost::beast::bind_front_handler(std::forward<Handler>(handler), ErrorCode()));
    }
    friend void beast_close_socket(SocketStream& stream) { stream.Close(); }

private:
    // Beast's handlers can only be moved, which `std::function` does not allow.
    using Completion = std::function<void(ErrorCode, size_t)>;
    template <class Handler>
    static Completion Erase(Handler&& handler) {
        auto held = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
        return [held = std::move(held)](ErrorCode error, size_t size) { std::move (*held)(error, size); };
    }

    void Read(boost::asio::mutable_buffer buffer, Completion completion) {
        auto done = [this, buffer, completion = std::move(completion)](ErrorCode error, size_t size) {
            if (size > 0 && onReceived) onReceived({static_cast<const uint8_t*>(buffer.data()), size});
            completion(error, size);
        };
        tls ? tls->async_read_some(buffer, std::move(done)) : socket.async_read_some(buffer, std::move(done));
    }

    // The last `size` bytes of the record are the caller's.
    void Write(size_t size, Completion completion) {
        if (moreFollows && recordSize < record.size()) {
            return boost::asio::post(get_executor(),
                                     [size, completion = std::move(completion)] { completion({}, size); });
        }
        auto done = [this, size, completion = std::move(completion)](ErrorCode error, size_t) {
            if (!error && onSent) onSent();
            completion(error, error ? 0 : size);
        };
        const auto buffer = boost::asio::buffer(record, std::exchange(recordSize, 0));
        tls ? boost::asio::async_write(*tls, buffer, std::move(done))
            : boost::asio::async_write(socket, buffer, std::move(done));
    }

    Socket socket;
    std::optional<Tls> tls;
    std::array<uint8_t, 16 * 1024> record;  // what is being gathered, or the one write in flight
    size_t recordSize = 0;
};

}  // namespace torvane
