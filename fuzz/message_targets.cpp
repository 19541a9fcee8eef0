// What servers, other players and other apps send.
#include <set>

#include "base/json.h"
#include "base/text.h"
#include "boot/referral_capture.h"
#include "chat/sqlite_manager.h"
#include "engine/web/message_size_watch.h"
#include "fuzz.h"
#include "lua/legacy_package.h"
#include "net/byte_buffer.h"
#include "sandbox/packet.h"
#include "stage.h"

namespace torvane::fuzz {
namespace {

// Reads it as the scripts do, and compares with the sandbox's codec, which shares no code with the app's.
void ReadPacket(ByteView frame) {
    ByteBuffer buffer(ToBytes(frame));
    buffer.ReadBytesByLength(15);
    // The flag is read before the length because it comes first in the frame, and ReadNetworkBody
    // needs both.
    const int64_t isEncoded = buffer.ReadLong();
    const std::string body = buffer.ReadNetworkBody(buffer.ReadInt(), isEncoded);
    // Expect aborts and does not throw, so the Passes around this function lets a refused frame go
    // but never hides a broken promise.
    Expect(IsValidUtf8(body), "a body is UTF-8");
    // A frame that the sandbox's codec refuses, or whose flag is 1, has only its UTF-8 checked.
    if (const auto theirs = sandbox::Packet::Decode(frame); theirs && isEncoded != 1) {
        Expect(theirs->body == body, "both codecs read the same body");
    }
}

const Offer packet("packet", [] {
    const auto run = [stage = std::make_shared<Stage>()](std::string_view input) {
        // Caught here, so that a refused frame still reaches the two readers below.
        Passes([&] { ReadPacket(AsBytes(input)); });
        MessageSizeWatch watch(1000);
        // The blank line that ends an HTTP head goes in first, so the input stands where the
        // messages would follow.
        watch.Feed(AsBytes("\r\n\r\n"));
        watch.Feed(AsBytes(input));

        // This reader comes last because nothing catches its exceptions here: one of ours ends the
        // whole input, which counts as refused.
        ByteBuffer fields(ToBytes(input));
        while (fields.CanRead()) {
            fields.ReadString();
            fields.ReadBytes();
            fields.ReadDouble();
            fields.ReadFloat();
        }
    };
    Seeds seeds;
    // The seed with 0 reaches the comparison of the two codecs; the one with 1 stops short of it.
    for (const int64_t isEncoded : {0, 1}) {
        seeds.emplace_back(AsText(sandbox::Packet{.isEncoded = isEncoded, .body = "{\"say\":\"\u4e2d\"}"}.Encode()));
    }
    return Target{seeds, run};
});

const Offer referral("referral", [] {
    const auto run = [stage = std::make_shared<Stage>()](std::string_view text) {
        std::optional<Referral> found;
        // Stricter than for other targets: here even one of our own exceptions is a finding, since
        // the parser must answer any text with a referral or nothing.
        Expect(Passes([&] { found = TryParseReferral(text); }), "any bytes may be passed");
        // A group and a target type come together or not at all: gid 34 with type 2 holds, and so
        // does 0 with 0, but gid 0 with type 2 is a finding.
        if (found) Expect(found->uid > 0 && (found->gid > 0) == (found->targetType != 0), "a referral is whole");
    };
    // MutateJson changes only the seed that parses as JSON. For the links and the separated
    // numbers it returns false, and libFuzzer changes their bytes.
    return Target{{R"({"uid":12,"gid":"34","targetType":2})", "https://a.example/join?uid=12&gid=34&type=2#x",
                   "torvane://invite/12/34", "12|34", "12=====1"},
                  run,
                  MutateJson};
});

// Each line is a request: its first byte chooses the member, and the rest is the argument. The members that run a
// script's own SQL are not among them.
const Offer chat("chat", [] {
    using Store = SQLiteManager;
    using Request = std::function<void(Store&, std::string_view)>;
    const std::string message = R"({"uid":5,"messageType":1,"messageUid":1,"sayTime":17,"fromPlayerUid":9,"toUid":5,)"
                                R"("key":"5119","contentType":1,"message":{"a":[1]},"param":"p"})";
    const std::string entry = R"({"uid":5,"type":1,"id":9,"time":17,"content":"hi","redPointNum":2,"toGroupUid":3})";
    const std::string notice = R"({"uid":5,"messageUid":"1","message":"hi","redPointNum":1})";
    // The position in this list is the request's letter, from 'A' for InsertChat to 'T' for
    // UpdateCSystemRead. A new entry belongs at the end, or saved inputs would call other members
    // than before.
    const std::vector<std::pair<Request, std::string>> requests{
        {&Store::InsertChat, message},
        {&Store::InsertChats, "[" + message + "]"},
        {&Store::TryInsertChat, message},
        {&Store::TryInsertPrivateHistory, "[" + message + "]"},
        {&Store::SelectChat, "5|1|9|0|20|0|0|0"},
        {&Store::UpdateChat, "isRead,param|1,q|uid,messageUid|5,1"},
        {&Store::UpdateChatRead, "5|1|9|-1"},
        {&Store::UpdateChatMessage, "5|1|9|1|a|b|0"},
        {&Store::DeleteChat, "5|1|9|1"},
        {&Store::InsertChatNew, entry},
        {&Store::InsertChatNews, "[" + entry + "]"},
        {&Store::SelectChatNews, "5|0|1|0|1|9|0|3"},
        {&Store::UpdateChatNews, entry},
        {&Store::UpdateChatNewsRead, "5|1|9|0|0|3|17|null"},
        {&Store::UpdateOrInsertValues, entry},
        {&Store::DeleteChatNews, "5|1|9|0"},
        {&Store::InsertChatSystem, notice},
        {&Store::InsertChatSystems, "[" + notice + "]"},
        {&Store::SelectChatSystem, "5|0|20|0"},
        {&Store::UpdateCSystemRead, "5|1"},
    };
    Seeds seeds;
    for (char member = 'A'; const auto& [request, example] : requests) seeds.push_back(member++ + example);

    const auto stage = std::make_shared<Stage>();
    Store::Instance().Start();
    // SQLite then doesn't wait for the disk after a write, which matters when every input writes
    // several rows.
    Store::Instance().ExecuteQuery("PRAGMA synchronous = OFF");
    const auto run = [stage, requests, message, entry](std::string_view input) {
        Store& store = Store::Instance();
        // The store outlives each input, so its tables are emptied first; otherwise a finding
        // could depend on earlier inputs and fail to repeat.
        for (const std::string table : {"chat", "chatnews", "chatsystem"}) store.ExecuteQuery("DELETE FROM " + table);
        // These rows give a lone select, update or delete something to work on.
        store.InsertChat(message);
        store.InsertChatNew(entry);
        // No request without that number can name this user.
        store.InsertChat(R"({"uid":7381940265,"messageType":1,"messageUid":1,"key":"7381940265","message":"kept"})");
        for (const std::string_view line : Split(input, "\n")) {
            if (line.empty() || !IsValidUtf8(line)) continue;
            // The cast keeps the index from going negative: 'B' gives 1, 'U' gives 20 % 20 = 0,
            // and '@' gives -1, which becomes 255 and then 15.
            const Request& request = requests[static_cast<uint8_t>(line[0] - 'A') % requests.size()].first;
            // Each request is caught on its own, so a refused line doesn't keep the later ones
            // from running.
            Passes([&] { request(store, line.substr(1)); });
        }
        // A request that reaches beyond the rows it names could delete or overwrite the kept
        // message. An input that contains the number may do so rightfully, so it is exempt.
        Expect(Contains(input, "7381940265") ||
                   Contains(store.Select("SELECT message FROM chat WHERE uid = 7381940265"), "kept"),
               "another user's messages stay");
    };
    const auto mutate = [](std::string& input, Dice& dice) {
        // The first byte stays as it is, since it chooses the member. The bound keeps substr in
        // range for an empty input.
        std::string argument = input.substr(std::min<size_t>(input.size(), 1));
        if (!MutateJson(argument, dice)) return false;
        input.replace(1, input.npos, argument);
        return true;
    };
    return Target{seeds, run, mutate};
});

// The packages "a", "b" and so on, with a 0xff between each two.
const Offer legacyPackage("legacy-package", [] {
    const auto run = [](std::string_view input) {
        std::map<std::string, Bytes> packages;
        for (const std::string_view bytes : Split(input, "\xff")) {
            // The size before insertion picks the name, so the first part is "a". After 26
            // packages the size stays at 26, and every further part replaces "a".
            packages[{static_cast<char>('a' + packages.size() % 26)}] = ToBytes(bytes);
        }
        // Shared by all the Execute calls for one input, so a chunk that already ran for another
        // package may not run again when its own turn comes.
        std::set<std::string> ran;
        const auto runChunk = [&](const std::string&, const std::string& name) {
            Expect(ran.insert(name).second, "a chunk runs once");
        };
        LegacyLuaPackageExecutor executor(packages, runChunk, [](const std::string&) {});
        for (const auto& [name, bytes] : packages) executor.Execute(name);
    };
    // Writes a length-delimited Protocol Buffers field: number 2 with "a" gives the bytes 18, 1
    // and 'a'. The single length byte limits the text to 127 bytes.
    const auto field = [](int number, const std::string& text) {
        return std::string{static_cast<char>(number << 3 | 2), static_cast<char>(text.size())} + text;
    };
    const std::string source = ToBase64(AsBytes("x = 1"));
    // The two packages name each other, so the seed starts the search with a cycle.
    return Target{{field(1, source) + field(2, "b.lua") + field(2, "c/d") + field(3, source) + "\xff" + field(2, "a") +
                   field(3, source)},
                  run};
});

}  // namespace
}  // namespace torvane::fuzz
