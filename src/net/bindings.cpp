#include "net/bindings.h"

#include "binding/surface.h"
#include "net/byte_buffer.h"
#include "net/http_request_instance.h"
#include "net/network_manager.h"
#include "net/zlib_manager.h"

namespace torvane {
namespace {

template <auto statistics, auto member>
int64_t Counter() {
    return statistics().*member;
}

void BindByteBuffer(const ScriptSurface::Space& host) {
    host.Class<ByteBuffer>("ByteBuffer")
        .Constructor([](std::optional<Bytes> data) { return std::make_shared<ByteBuffer>(std::move(data)); }, {"data"})
        .Static("CreateNetworkPackage", &ByteBuffer::CreateNetworkPackage,
                {"protocolVersion", "requestType", "codecType", "commandId", "requestId", "timeout", "isEncoded",
                 "content"})
        .Method("ReadNetworkBody", &ByteBuffer::ReadNetworkBody, {"length", "isEncoded"})
        .Method("WriteByte", &ByteBuffer::WriteByte, {"value"})
        .Method("WriteShort", &ByteBuffer::WriteShort, {"value"})
        .Method("WriteInt", &ByteBuffer::WriteInt, {"value"})
        .Method("WriteLong", &ByteBuffer::WriteLong, {"value"})
        .Method("WriteFloat", [](ByteBuffer& self, AnyNumber v) { self.WriteFloat(static_cast<float>(v.value)); },
                {"value"})
        .Method("WriteDouble", [](ByteBuffer& self, AnyNumber v) { self.WriteDouble(v.value); }, {"value"})
        .Method("WriteString", &ByteBuffer::WriteString, {"value"})
        .Method("WriteBytesAndLength", &ByteBuffer::WriteBytesAndLength, {"value"})
        .Method("WriteBytes", &ByteBuffer::WriteBytes, {"value"})
        .Method("WriteBuffer", &ByteBuffer::WriteBytes, {"value"})
        .Method("Flush", &ByteBuffer::Flush)
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Method("ReadInt", &ByteBuffer::ReadInt)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBytes", &ByteBuffer::ReadBytes)
        .Method("ReadBuffer", &ByteBuffer::ReadBytes)
        .Method("ReadBytesByLength", &ByteBuffer::ReadBytesByLength, {"length"})
        .Method("CanRead", &ByteBuffer::CanRead)
        .Method("ReSetPosition", &ByteBuffer::ReSetPosition)
        .Method("GetLength", &ByteBuffer::GetLength)
        .Method("GetRemainingLength", &ByteBuffer::GetRemainingLength)
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Method("Close", &ByteBuffer::Close)
        .Method("Dispose", &ByteBuffer::Close)
        .Property("IsClosed", &ByteBuffer::IsClosed)
        .Constant("NetworkHeaderBytes", ByteBuffer::NetworkHeaderBytes)
        .Constant("MaximumNetworkBodyBytes", ByteBuffer::MaximumNetworkBodyBytes)
        .Constant("MaximumDecodedNetworkBodyBytes", ByteBuffer::MaximumDecodedNetworkBodyBytes)
        .StaticProperty("ActiveBufferCount", Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::ActiveBufferCount>)
        .StaticProperty("PeakActiveBufferCount",
                        Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::PeakActiveBufferCount>)
        .StaticProperty("TotalCreatedBufferCount",
                        Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::TotalCreatedBufferCount>)
        .StaticProperty("DecodedNetworkBodyCount",
                        Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::DecodedNetworkBodyCount>)
        .StaticProperty("CompressedNetworkBodyCount",
                        Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::CompressedNetworkBodyCount>)
        .StaticProperty("DecodedNetworkInputByteCount",
                        Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::DecodedNetworkInputByteCount>)
        .StaticProperty("DecodedNetworkOutputByteCount",
                        Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::DecodedNetworkOutputByteCount>)
        .StaticProperty("FailedNetworkBodyCount",
                        Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::FailedNetworkBodyCount>)
        .StaticProperty("BuiltNetworkPacketCount",
                        Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::BuiltNetworkPacketCount>)
        .StaticProperty("BuiltNetworkPacketByteCount",
                        Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::BuiltNetworkPacketByteCount>)
        .StaticProperty("FailedNetworkPacketBuildCount",
                        Counter<&ByteBuffer::Statistics, &ByteBuffer::Counters::FailedNetworkPacketBuildCount>);

    host.Class<ZlibManager>("ZlibManager")
        .Constructor<>()
        .Static("CopyStream", &ZlibManager::CopyStream, {"input", "output"})
        .Static("compressBytes", &ZlibManager::compressBytes, {"bytes"})
        .Static("deCompressBytes", &ZlibManager::deCompressBytes, {"bytes", "maxOutputBytes"});
}

void BindConnection(const ScriptSurface::Space& host) {
    host.Class<NetworkManager, Component>("NetworkManager")
        .StaticProperty("Instance", &NetworkManager::Instance)
        .Static("AddEvent", &NetworkManager::AddEvent, {"type", "data"})
        .Static("CloseSocket", &NetworkManager::CloseSocket)
        .Static("ReConnectToServer", &NetworkManager::ReConnectToServer)
        .Method("OnInit", &NetworkManager::OnInit)
        .Method("Unload", &NetworkManager::Unload)
        .Method("CallMethod",
                [](NetworkManager& self, const std::string& func, const LuaVarargs& args) {
                    return LuaVarargs{self.CallMethod(func, args.values)};
                },
                {"function", "arguments"})
        .Method("SendConnect", &NetworkManager::SendConnect)
        .Method("SendMessage", &NetworkManager::SendMessage, {"buffer"})
        .Method("TrySendMessage", &NetworkManager::TrySendMessage, {"buffer"})
        .Method("Close", &NetworkManager::Close)
        .Method("ReConnect", &NetworkManager::ReConnect)
        .Method("sendHttpWithHead", &NetworkManager::sendHttpWithHead, {"uid", "url", "openUrl"})
        .Method("sendHttpWithRecharge", &NetworkManager::sendHttpWithRecharge,
                {"uid", "url", "luaHandler", "errorLuaHandler"})
        .Field("maxEventsPerFrame", &NetworkManager::maxEventsPerFrame)
        .Field("backlogWarningThreshold", &NetworkManager::backlogWarningThreshold)
        .Field("backlogWarningIntervalSeconds", &NetworkManager::backlogWarningIntervalSeconds)
        .Constant("DefaultMaxEventsPerFrame", NetworkManager::DefaultMaxEventsPerFrame)
        .Constant("DefaultMaxPendingEventCount", NetworkManager::DefaultMaxPendingEventCount)
        .Constant("DefaultBacklogWarningThreshold", NetworkManager::DefaultBacklogWarningThreshold)
        .Constant("DefaultBacklogWarningIntervalSeconds", NetworkManager::DefaultBacklogWarningIntervalSeconds)
        .StaticProperty("PendingEventCount", &NetworkManager::PendingEventCount)
        .StaticProperty("PeakPendingEventCount", &NetworkManager::PeakPendingEventCount)
        .StaticProperty("TotalEnqueuedEventCount", &NetworkManager::TotalEnqueuedEventCount)
        .StaticProperty("TotalDequeuedEventCount", &NetworkManager::TotalDequeuedEventCount)
        .StaticProperty("TotalDiscardedEventCount", &NetworkManager::TotalDiscardedEventCount)
        .StaticProperty("LuaDispatchFailureCount", &NetworkManager::LuaDispatchFailureCount)
        .StaticProperty("TotalQueueOverflowCount", &NetworkManager::TotalQueueOverflowCount);

    host.Statics("WebSocketClient")
        .StaticProperty("TotalReceivedMessageCount",
                        Counter<&WebSocketClient::Statistics, &WebSocketClient::Counters::TotalReceivedMessageCount>)
        .StaticProperty("TotalReceivedByteCount",
                        Counter<&WebSocketClient::Statistics, &WebSocketClient::Counters::TotalReceivedByteCount>)
        .StaticProperty("TotalRejectedMessageCount",
                        Counter<&WebSocketClient::Statistics, &WebSocketClient::Counters::TotalRejectedMessageCount>)
        .StaticProperty("TotalSentMessageCount",
                        Counter<&WebSocketClient::Statistics, &WebSocketClient::Counters::TotalSentMessageCount>)
        .StaticProperty("TotalSentByteCount",
                        Counter<&WebSocketClient::Statistics, &WebSocketClient::Counters::TotalSentByteCount>)
        .StaticProperty("TotalDroppedSendCount",
                        Counter<&WebSocketClient::Statistics, &WebSocketClient::Counters::TotalDroppedSendCount>);
}

void BindRequests(const ScriptSurface::Space& host) {
    host.Class<HttpRequestInstance>("HttpRequestInstance")
        .Constructor<>()
        .Method("Request", &HttpRequestInstance::Request, {"url", "param", "luaHandler", "errorLuaHandler"})
        .Method("RequestGet", &HttpRequestInstance::RequestGet, {"url", "luaHandler", "errorLuaHandler"})
        .StaticProperty("StartedRequestCount",
                        Counter<&HttpRequestInstance::Statistics, &HttpRequestInstance::Counters::StartedRequestCount>)
        .StaticProperty(
            "CompletedRequestCount",
            Counter<&HttpRequestInstance::Statistics, &HttpRequestInstance::Counters::CompletedRequestCount>)
        .StaticProperty("FailedRequestCount",
                        Counter<&HttpRequestInstance::Statistics, &HttpRequestInstance::Counters::FailedRequestCount>)
        .StaticProperty("CallbackFailureCount",
                        Counter<&HttpRequestInstance::Statistics, &HttpRequestInstance::Counters::CallbackFailureCount>)
        .StaticProperty("ActiveRequestCount",
                        Counter<&HttpRequestInstance::Statistics, &HttpRequestInstance::Counters::ActiveRequestCount>)
        .StaticProperty(
            "PeakActiveRequestCount",
            Counter<&HttpRequestInstance::Statistics, &HttpRequestInstance::Counters::PeakActiveRequestCount>);

    host.Statics("Util")
        .Static("SetHttpRequest", &Util::SetHttpRequest, {"url", "param", "luaHandler", "errorLuaHandler"})
        .Static("SetHttpGet", &Util::SetHttpGet, {"url", "luaHandler", "errorLuaHandler"});
}

}  // namespace

void BindNet(ScriptSurface& surface) {
    BindByteBuffer(surface.Host());
    BindConnection(surface.Host());
    BindRequests(surface.Host());
}

}  // namespace torvane
