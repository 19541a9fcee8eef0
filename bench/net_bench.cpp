/*
 * Compares the rate of packet echoes through the engine's Lua scripts with that of a plain
 * blocking client, then counts the allocations behind one packet. Both clients talk to the same
 * sandbox gateway, with the same body size and window, so their rates can be divided. Rounds
 * alternate between the two. The C++ side starts a round with the script's Begin and runs engine
 * frames until Idle says that the last echo is in.
 */
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <algorithm>

#include "base/json.h"
#include "bench.h"
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "config/production_network_config.h"
#include "core/game_const.h"
#include "engine/scene/scene_object.h"
#include "engine/web/network_settings.h"
#include "lua/bindings.h"
#include "lua/lua_manager.h"
#include "lua/module_snapshot.h"
#include "net/bindings.h"
#include "net/network_manager.h"
#include "sandbox/gateway.h"
#include "sandbox/sandbox.h"

namespace torvane::bench {
namespace {

namespace asio = boost::asio;

constexpr int Packets = 20000;
// The most packets that may be unanswered at once, for both clients. It must not exceed Packets,
// because Begin sends a whole window without looking at what is left.
constexpr int Window = 64;
constexpr int BodyBytes = 200;
constexpr int Rounds = 7;

// Keeps a window of packets in flight, building and reading each one as a game's scripts do.
constexpr std::string_view Script = R"(
    local Create, net, body, unsent, unanswered = Host.ByteBuffer.CreateNetworkPackage, Host.NetworkManager.Instance
    local function send()
        unsent = unsent - 1
        assert(net:TrySendMessage(Create(1, 0, 0, 7, unsent, 0, 0, body)))
    end

    function Main() net:SendConnect() end
    function Begin(packets, window, bytes)
        unsent, unanswered, body = packets, packets, ('x'):rep(bytes)
        for _ = 1, window do send() end
    end
    function Idle() return unanswered == 0 end

    Network = {}
    function Network.OnSocket(event, b)
        if event ~= 'receive_msg' then
            unanswered = 0
            return
        end
        b:ReadByte() b:ReadByte() b:ReadByte() b:ReadInt() b:ReadInt() b:ReadInt()
        local encoded = b:ReadLong()
        assert(b:ReadNetworkBody(b:ReadInt(), encoded) == body)
        unanswered = unanswered - 1
        if unsent > 0 then send() end
    end)";

// Blocking calls on one thread, with one ready-made frame.
class BareClient {
public:
    // Each layer needs the one below it: TCP connects, then TLS shakes hands, then the WebSocket
    // upgrade travels through the encrypted stream. Without no_delay, a small write could wait for
    // an earlier one to be acknowledged.
    explicit BareClient(int port) {
        auto& socket = stream.next_layer().next_layer();
        socket.connect({asio::ip::address_v4::loopback(), static_cast<uint16_t>(port)});
        socket.set_option(asio::ip::tcp::no_delay(true));
        stream.next_layer().handshake(asio::ssl::stream_base::client);
        stream.handshake(sandbox::GameHost, "/game");
        stream.binary(true);
    }

    void Echo() {
        for (int i = 0; i < Packets + Window; ++i) {
            // Reading before writing keeps the window: turns 0 to 63 only write, turns 64 to
            // 19,999 read one and write one, and the last 64 only read. So 20,000 go out and
            // 20,000 come back.
            if (i >= Window) stream.read(inbox);
            if (i < Packets) stream.write(asio::buffer(frame));
            // A read appends to the buffer, which would otherwise grow with every echo.
            inbox.clear();
        }
    }

private:
    const Bytes frame = sandbox::Packet{.body = std::string(BodyBytes, 'x')}.Encode();
    // The context and the TLS settings stand before the stream, which refers to both and so has to
    // be destroyed first.
    asio::io_context context;
    asio::ssl::context tls{asio::ssl::context::tls_client};
    boost::beast::websocket::stream<asio::ssl::stream<asio::ip::tcp::socket>, false> stream{context, tls};
    boost::beast::flat_buffer inbox;
};

LuaManager& StartScripts(sandbox::Sandbox& servers) {
    for (const std::string& mapping : servers.ConnectTo()) {
        Slot<NetworkSettings>().connectTo.push_back(ConnectMapping::Parse(mapping));
    }
    const std::string json = ToJsonText(servers.Configuration(ProductionNetworkConfig::Now()));
    ProductionNetworkConfig::Accept(ProductionNetworkConfig::Config::Parse(json), json);
    GameConst::Values().SocketAddress = ProductionNetworkConfig::Require()->gateway;

    BindPloxa(Slot<ScriptSurface>());
    BindLua(Slot<ScriptSurface>());
    BindNet(Slot<ScriptSurface>());
    SceneObject& boot = SceneObject::Create("GameManager");
    auto& lua = boot.AddComponent<LuaManager>();
    // The script takes the manager's instance as it loads, so the component is added before the
    // scripts start.
    boot.AddComponent<NetworkManager>();
    const std::map<std::string, Bytes> modules{{"Main", ToBytes(Script)}};
    lua.ConfigureLua(std::make_shared<LuaModuleSnapshot>("bench", modules), "Main", "Main");
    lua.InitStart();
    return lua;
}

}  // namespace

TORVANE_BENCH(Gateway) {
    SystemClock clock;
    BenchEngine engine(RuntimePlatform::Desktop, &clock);
    sandbox::Sandbox servers(engine.Folder() + "/sandbox", engine.Folder() + "/keys");
    LuaManager& lua = StartScripts(servers);
    // Until the first socket event unanswered is nil and Idle gives false, so the first call waits
    // for the connection. Later calls wait for the last echo of a round.
    const auto runUntilIdle = [&] {
        while (lua.CallFunction("Idle")->at(0).AsBoolean() != true) engine.Frame();
    };
    runUntilIdle();
    BareClient bare(servers.GameGateway().Port());

    double ours = 0, baseline = 0;
    for (int round = 0; round < Rounds; ++round) {
        baseline = std::max(baseline, Packets / SecondsOf([&] { bare.Echo(); }));
        lua.CallFunctionNoReturn("Begin", Packets, Window, BodyBytes);
        ours = std::max(ours, Packets / SecondsOf(runUntilIdle));
    }
    // An event other than a message also sets unanswered to 0, so a lost connection would pass for
    // a finished round. The total of 7 * 20,000 = 140,000 messages tells the two apart.
    if (WebSocketClient::Statistics().TotalReceivedMessageCount != Rounds * Packets) {
        throw InvalidOperationException("The connection ended during the measurement");
    }
    NetworkManager::CloseSocket();
    Report("wss echo through Lua, against bare Beast", ours, baseline, "packets/s", AtLeast(0.5));
}

// Each count leaves out the buffer object itself.
TORVANE_BENCH(Packet) {
    BenchEngine engine;
    const std::string body(100000, 'x');
    ByteBuffer::Statistics();
    const int64_t object = AllocationsOf([] { std::make_shared<ByteBuffer>()->Close(); });

    Bytes frame;
    const auto build = [&] { frame = ByteBuffer::CreateNetworkPackage(1, 0, 0, 7, 1, 0, 0, body)->TakeBytes(); };
    ReportCount("building a packet and handing it to the socket", AllocationsOf(build) - object, "allocations", 1);

    // Moves away the frame that build left, so build has to run first. The limit of 0 means that
    // neither wrapping nor reading may copy the bytes to the heap.
    const auto receive = [&] { std::make_shared<ByteBuffer>(std::move(frame))->ReadBytesByLength(body.size()); };
    ReportCount("wrapping a received frame for Lua", AllocationsOf(receive) - object, "allocations", 0);
}

}  // namespace torvane::bench
