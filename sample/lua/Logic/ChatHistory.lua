-- The sample's one conversation, kept in the host's chat store.
local store = Host.SQLiteManager.Instance

local ChatHistory = { ME = 1, FRIEND = 2 }

local PRIVATE, PAGE = 1, 50
local answer, lastId

ChatManager = {}
function ChatManager.ReadChatFileCallBack(rows) answer = rows ~= "" and json.decode(rows) or {} end

-- The latest messages, oldest first, each with `fromPlayerUid` and `message`.
function ChatHistory.Load()
    answer, lastId = {}, 0
    store:SelectChat(("%d|%d|%d|0|%d|0"):format(ChatHistory.ME, PRIVATE, ChatHistory.FRIEND, PAGE))
    table.sort(answer, function(a, b) return a.messageUid < b.messageUid end)
    if #answer > 0 then lastId = math.tointeger(answer[#answer].messageUid) end
    return answer
end

function ChatHistory.Add(sender, message)
    lastId = lastId + 1
    store:InsertChat(json.encode {
        uid = ChatHistory.ME, messageType = PRIVATE, contentType = 0, messageUid = lastId, sayTime = os.time(),
        fromPlayerUid = sender, toUid = sender == ChatHistory.ME and ChatHistory.FRIEND or ChatHistory.ME,
        message = message, key = ("%d%d%d%d"):format(ChatHistory.ME, PRIVATE, lastId, sender),
    })
end

return ChatHistory
