/*
 * Checks the wire format of game packets and the buffer that writes and reads them, mostly through
 * Lua as the scripts use it. A buffer is either a writer, made by B(), or a reader, made by
 * B(bytes), and calls meant for the other kind fail. A network body travels behind a 27-byte
 * header, which the fixture's Body() walks before it decodes one. Several tests end on shared
 * counters, whose exact totals depend on the calls made earlier in the same test.
 */
#include "net/byte_buffer.h"

#include "base/compression.h"
#include "net/bindings.h"
#include "sandbox/packet.h"
#include "support/lua/lua_test.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;

class ByteBufferTest : public LuaTest {
protected:
    // The 15 skipped bytes are three single bytes and three integers; the flag (8 bytes) and the
    // length (4) complete the 27. The flag comes first on the wire, yet ReadNetworkBody takes the
    // length first.
    ByteBufferTest() : LuaTest({BindNet}) {
        Lua(R"(B, Zlib = Host.ByteBuffer, Host.ZlibManager
               function Body(frame)
                   local b = B(frame)
                   b:ReadBytesByLength(15)
                   local encoded = b:ReadLong()
                   return b:ReadNetworkBody(b:ReadInt(), encoded)
               end)");
    }
    std::string Hex(std::string_view expression) { return ToHex(Eval<Bytes>(expression)); }
};

TEST_F(ByteBufferTest, APacketHasTheLayoutAndMaskOfTheWire) {
    // Body bytes are XORed with the low byte of the body's length. 'ab中' is five bytes long, so 61
    // becomes 64 and e4 becomes e1.
    EXPECT_EQ(Hex("B.CreateNetworkPackage(1, 2, 255, -2, 0x01020304, 5, 0, 'ab中'):ToBytes()"),
              "0102ff"
              "feffffff"
              "04030201"
              "05000000"
              "0000000000000000"
              "05000000"
              "6467e1bda8");
    // The length 300 is 0x012c, so the mask is 2c and 'a' (61) becomes 4d. Lua counts from 1:
    // bytes 24 to 27 hold the length and byte 28 starts the body.
    EXPECT_EQ(Hex("B.CreateNetworkPackage(0, 0, 0, 0, 0, 0, 0, ('a'):rep(300)):ToBytes():sub(24, 28)"), "2c0100004d");
    EXPECT_EQ(Show("B.CreateNetworkPackage(0, 0, 0, 0, 0, 0, 0, ''):GetLength()"), "27");
    EXPECT_EQ(Show("B.CreateNetworkPackage(0, 0, 0, 0, 0, 0, 0, ('a'):rep(8388581)):GetLength()"), "8388608");
    // The headers count too: 32 + 327 + 27 + 8388608 bytes.
    EXPECT_EQ(Show("B.BuiltNetworkPacketCount, B.BuiltNetworkPacketByteCount"), "4, 8388994");
}

TEST_F(ByteBufferTest, APacketIsAllocatedOnceAndAFrameIsReadInPlace) {
    const auto packet = ByteBuffer::CreateNetworkPackage(1, 0, 0, 0, 0, 0, 0, std::string(1000, 'x'));
    const uint8_t* built = packet->ToBytes().data();
    Bytes bytes = packet->TakeBytes();
    // 27 bytes of header and 1000 of body: a larger capacity would mean that the vector had grown
    // while the packet was built.
    EXPECT_EQ(bytes.capacity(), 1027u);
    ByteBuffer reader(std::move(bytes));
    // The same address shows that taking the bytes, moving them into a reader and reading a part
    // of them copied nothing.
    EXPECT_EQ(reader.ReadBytesByLength(27).data(), built);
}

TEST_F(ByteBufferTest, IntegersAreLittleEndianAndFloatsBigEndian) {
    Lua(R"(w = B()
           w:WriteByte(7) w:WriteShort(65534) w:WriteInt(-2) w:WriteLong(math.mininteger + 1)
           w:WriteFloat(1) w:WriteDouble(-math.huge) w:WriteString('é') w:WriteBytesAndLength('\0') w:WriteBuffer('\255')
           r = B(w:ToBytes()))");
    EXPECT_EQ(Hex("w:ToBytes()"),
              "07"
              "feff"
              "feffffff"
              "0100000000000080"
              "3f800000"
              "fff0000000000000"
              "0200c3a9"
              "0100000000"
              "ff");
    EXPECT_EQ(Show("r:ReadByte(), r:ReadShort(), r:ReadInt(), r:ReadLong(), r:ReadFloat(), r:ReadDouble()"),
              "7, 65534, -2, -9223372036854775807, 1.0, -inf");
    EXPECT_EQ(Show("r:ReadString(), #r:ReadBuffer(), r:GetRemainingLength(), r:ReadByte(), r:CanRead()"),
              "é, 1, 1, 255, false");
    Lua("r:ReSetPosition()");
    // A byte that is not UTF-8 turns into U+FFFD in ReadString, whereas ReadNetworkBody raises an
    // error for it.
    EXPECT_EQ(Show(R"(r:ReadByte(), B('\2\0a\255'):ReadString())"), "7, a\uFFFD");
}

TEST_F(ByteBufferTest, BodiesAreInflatedOnlyForFlagOneAndOnlyUpToTheCap) {
    const std::string full(ByteBuffer::MaximumDecodedNetworkBodyBytes, 'a');
    SetGlobal("full", sandbox::Packet{.isEncoded = 1, .body = full}.Encode());
    SetGlobal("bomb", sandbox::Packet{.isEncoded = 1, .body = full + "a"}.Encode());
    SetGlobal("other", sandbox::Packet{.isEncoded = 2, .body = "麻将"}.Encode());
    SetGlobal("broken", sandbox::Packet{.body = "a\xFF"}.Encode());

    EXPECT_EQ(Show("#Body(full), Body(other)"), "16777216, 麻将");
    EXPECT_THAT(LuaError("Body(bomb)"), HasSubstr("Decompressed payload exceeds limit: 16777216 bytes"));
    EXPECT_THAT(LuaError("Body(broken)"), HasSubstr("not valid UTF-8"));
    // The bomb and the broken body count only as failures, even though the bomb was flagged as
    // compressed. The output is 16777216 bytes plus the six of 麻将.
    EXPECT_EQ(Show("B.DecodedNetworkBodyCount, B.CompressedNetworkBodyCount, B.FailedNetworkBodyCount, "
                   "B.DecodedNetworkOutputByteCount"),
              "2, 1, 2, 16777222");
}

TEST_F(ByteBufferTest, BadInputIsALuaErrorThatSaysWhatIsWrong) {
    // The body limit is 8388608 less the 27 bytes of header. A length prefix is held against what
    // remains: '\255\255\255\127' claims 2147483647 bytes and fails on the missing data.
    const std::pair<const char*, const char*> cases[] = {
        {"B.CreateNetworkPackage(0, 0, 0, 0, 0, 0, 0, nil)", "content"},
        {"B.CreateNetworkPackage(0, 0, 0, 0, 0, 0, 1, '')", "Outgoing compressed network bodies are not supported"},
        {"B.CreateNetworkPackage(0, 0, 0, 0, 0, 0, 0, ('a'):rep(8388582))",
         "Outgoing network body exceeds limit: 8388582 > 8388581"},
        {"B():WriteString(('a'):rep(65536))", "ByteBuffer string exceeds 65535 UTF-8 bytes: 65536"},
        {"B(''):ReadByte()", "ByteBuffer has no remaining byte"},
        {"B():ReadByte()", "ByteBuffer has no remaining byte"},
        {"B('abc'):ReadFloat()", "ByteBuffer has no remaining byte"},
        {"B('abc'):ReadInt()", "ByteBuffer expected 4 bytes, remaining 3"},
        {R"(B('\5\0ab'):ReadString())", "ByteBuffer expected 5 bytes, remaining 2"},
        {R"(B('\255\255\255\127'):ReadBytes())", "ByteBuffer expected 2147483647 bytes, remaining 0"},
        {"B('a'):ReadNetworkBody(-1, 0)", "ByteBuffer length cannot be negative: -1"},
        {"B('a'):ReadNetworkBody(8388582, 0)", "Network body exceeds limit: 8388582 > 8388581"},
        {"B('a'):WriteByte(1)", "is a reader"},
        {"B('a'):ToBytes()", "is a reader"},
        {"B():ReadInt()", "is a writer"},
        {"local b = B('a') b:Close() b:ReadByte()", "ByteBuffer"},
        {"Zlib.deCompressBytes(nil)", "sourceByte"},
        {"Zlib.deCompressBytes('', -1)", "maxOutputBytes"},
    };
    for (const auto& [code, message] : cases) EXPECT_THAT(LuaError(code), HasSubstr(message)) << code;
    // The first three cases are the failed builds; a refused packet does not count as built.
    EXPECT_EQ(Show("B.FailedNetworkPacketBuildCount, B.BuiltNetworkPacketCount"), "3, 0");
}

TEST_F(ByteBufferTest, OnlyTheFirstCloseCountsAndADroppedBufferStaysActive) {
    // The second buffer has no name and is never closed. It stays in the active count even after
    // its collection, and Dispose after Close does not count down again.
    Lua("b = B('abc') B() b:Close() b:Dispose() collectgarbage()");
    EXPECT_EQ(Show("b.IsClosed, b:GetLength(), b:CanRead(), B.ActiveBufferCount, B.PeakActiveBufferCount"),
              "true, 0, false, 1, 2");
}

TEST_F(ByteBufferTest, CompressionIsZlibOutAndGzipIn) {
    SetGlobal("gzip", Deflate(AsBytes("tiles"), Wrapping::Gzip));
    EXPECT_EQ(Inflate(Eval<Bytes>("Zlib.compressBytes('tiles')"), Wrapping::Zlib, 5), ToBytes("tiles"));
    EXPECT_EQ(Show("Zlib.deCompressBytes(gzip), Zlib.deCompressBytes(gzip, 5)"), "tiles, tiles");
    // The two directions do not fit together: what compressBytes makes is zlib, and
    // deCompressBytes takes gzip only.
    EXPECT_NE(LuaError("Zlib.deCompressBytes(Zlib.compressBytes('tiles'))"), "no error");
    EXPECT_NE(LuaError("Zlib.deCompressBytes(gzip:sub(1, -2))"), "no error");
    Lua("local text, out = ('abc'):rep(1500), B() Zlib.CopyStream(B(text), out) assert(out:ToBytes() == text)");
}

}  // namespace
}  // namespace torvane
