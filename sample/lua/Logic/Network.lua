-- The game connection. Requests and replies are JSON tables. Screens hear of everything else through
-- `Network.events`, as (event) or ("receive_msg", command, message).
local Signal = require "Logic/Signal"

local ByteBuffer, NetworkManager = Host.ByteBuffer, Host.NetworkManager
local PROTOCOL_VERSION, REQUEST, JSON_CODEC, TIMEOUT = 1, 1, 1, 15000
local FIRST_RETRY, LAST_RETRY = 1, 30

Network = { events = Signal.new(), connected = false, Commands = { Hello = 1, Chat = 2 } }

local waiting, lastRequest, retryDelay, running = {}, 0, FIRST_RETRY, false

-- Whether it was sent. `onReply` gets the reply, or nothing when the connection ends first.
function Network.Request(command, message, onReply)
    lastRequest = lastRequest + 1
    local packet = ByteBuffer.CreateNetworkPackage(PROTOCOL_VERSION, REQUEST, JSON_CODEC, command, lastRequest, TIMEOUT,
                                                   0, json.encode(message))
    local sent = NetworkManager.Instance:TrySendMessage(packet)
    if sent then waiting[lastRequest] = onReply end
    return sent
end

local function connect()
    -- An expired configuration cannot be read. The connect then fails, and is tried again like any other.
    pcall(function() GameConst.SocketAddress = json.decode(Util.ProductionNetworkJson).gateway end)
    NetworkManager.ReConnectToServer()
end

local function onPacket(buffer)
    local _version, _type, _codec = buffer:ReadByte(), buffer:ReadByte(), buffer:ReadByte()
    local command, request, _timeout = buffer:ReadInt(), buffer:ReadInt(), buffer:ReadInt()
    local isEncoded, length = buffer:ReadLong(), buffer:ReadInt()
    local message = json.decode(buffer:ReadNetworkBody(length, isEncoded))

    local onReply = waiting[request]
    waiting[request] = nil
    if onReply then onReply(message) else Network.events:fire("receive_msg", command, message) end
end

local function onConnected()
    retryDelay = FIRST_RETRY
    Network.Request(Network.Commands.Hello, { greeting = "你好" }, function(reply)
        if reply then print("[Sample] the gateway answered " .. reply.greeting) end
    end)
end

local function onEnded(event)
    print(("[Sample] %s; connecting again in %d s"):format(event, retryDelay))
    StartCoroutine(function()
        WaitForSeconds(retryDelay)
        retryDelay = math.min(2 * retryDelay, LAST_RETRY)
        if running then connect() end
    end)

    local unanswered = waiting
    waiting = {}
    for _, onReply in pairs(unanswered) do onReply() end
end

function Network.Start()
    running = true
    connect()
end

-- The buffer is closed when this returns: read it at once.
function Network.OnSocket(event, buffer)
    if event == "receive_msg" then return onPacket(buffer) end
    Network.connected = event == "connect_success"
    if Network.connected then onConnected() else onEnded(event) end
    Network.events:fire(event)
end

function Network.Unload()
    running = false
    NetworkManager.CloseSocket()
end
