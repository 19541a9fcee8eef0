-- A restless player of the sample, with scripts that keep failing. Names, texts and addresses differ from visit to
-- visit, so that a cache without a bound shows. Every error that is meant holds the word "planned".
local Screens = require "Logic/Screens"
local Ui = require "Logic/Ui"

local android, store, files = Host.AndroidManager.GetInstance(), Host.SQLiteManager.Instance, Host.ChatDataManager.Instence
local Timers, Tweens = Host.TimerManager, Host.LuaTweenManager
local WEB = "https://sandbox.torvane.test"

Player = {}

local visit, unanswered = 0, {}

local function fail() error("planned failure " .. visit) end

-- A handler that has to be called before the player moves on.
local function expect(what, andThen)
    unanswered[what] = true
    return function(...)
        unanswered[what] = nil
        if andThen then andThen(...) end
    end
end

local function never(what)
    return function(reason) Util.LogError(("%s: %s"):format(what, reason)) end
end

function Player.Unanswered() return next(unanswered) or "" end

local function animate(root)
    local card = Ui.Image(root, "card" .. visit, { 0, 0, 100, 140 }, "pk/" .. visit % 4).Transform
    Ui.Label(card.SceneObject, ("<color=#f6dc94>%06d</color> 局"):format(visit), nil, 30)
    Tweens.MoveX(card, 300, 0.3, expect("tween", fail))
    Tweens.DoLocalScale(card, Vector3(2, 2, 2), 600, never "a tween outlived its screen")
    EventTriggerListener.Get(card.SceneObject).onLuaClick = function() return card end
    Timers.AddLuaDelayHandler(expect "timer", 0.2, 2)
    Timers.RemoveHandler(Timers.AddLuaHandler(never "a removed timer fired"))
    StopCoroutine(StartCoroutine(function() WaitForSeconds(600) end))
end

local function failEverywhere()
    Timers.AddLuaHandler(expect("failing timer", fail))
    StartCoroutine(function()
        Yield()
        fail()
    end)
    local function once()
        FrameLoop.update:remove(once)
        fail()
    end
    FrameLoop.update:add(once)
    assert(not pcall(Host.ByteBuffer.ReadInt, "no buffer"))
    assert(not pcall(require, "Logic/Missing" .. visit))
    Util.CallMethod("Missing" .. visit, "Function")
end

local function exchangePackets()
    if not Network.connected then return end
    for i = 1, 8 do
        local text = (visit .. " "):rep(i * i * 8) -- the longer ones come back compressed
        Network.Request(Network.Commands.Chat, { text = text }, expect("packet " .. i, function(reply)
            assert(reply.text == text)
            if i == 8 then fail() end
        end))
    end
end

local function chat()
    local row = { uid = 5, messageType = 1, messageUid = visit, fromPlayerUid = 9, toUid = 5, sayTime = visit,
                  message = Util.FilterKeyWordReplace("idiot " .. visit, "*"), key = "key" .. visit }
    assert(store:TryInsertChat(json.encode(row)))
    store:UpdateOrInsertValues(json.encode { uid = 5, type = 1, id = 9, time = visit, content = row.message })
    store:UpdateChatRead("5|1|9|" .. visit)
    store:SelectChat("5|1|9|0|20|0")
    store:SelectChatNews("5|0|20|0")
    store:Select("select count(*) + " .. visit .. " from chat")

    files:SetUid(LoginManager.uid)
    files:CreatDirectory()
    files:WriteMessage("9", json.encode(row))
    files:WriteMessageByName("draft" .. visit, row.message)
    assert(files:GetChatContentByName("draft" .. visit):find(row.message, 1, true))
end

local function request()
    Util.SetHttpRequest(Util.GameApi .. "login", '{"uid":"7"}', expect("post", fail), never "post")
    Util.SetHttpGet(WEB .. "/cut/planned" .. visit, never "cut get", expect "cut get")
end

local function transfer()
    local name = ("%s/images/%d.png"):format(LoginManager.uid, visit)
    local path = Application.PersistentDataPath .. "/picture.png"
    local file = assert(io.open(path, "wb"))
    file:write(Host.QRCodeManager.GenerateQRImage3(name, 64, 64, Ui.Cream, Ui.Ink):EncodeToPNG())
    file:close()
    Host.ImageUploadManager.Instance:UploadFile(Util.FilePath, path, name, expect("upload", function()
        android:GetOthersIcon(WEB .. "/files/" .. name, expect("icon", assert))
    end), never "upload")
end

local function watchSticker(root)
    local sticker, playing = root:GetComponentInChildren(Host.AnimatedGifTexture), expect "sticker"
    StartCoroutine(function()
        while sticker.state ~= Host.GifState.PLAYING do Yield() end
        playing()
    end)
end

-- What there is to do on each screen.
local play = {}

function play.Lobby(root)
    root.Transform:Find("rooms"):GetComponent(Ploxa.ScrollView).Velocity = Vector2(0, 9000)
    WaitForSeconds(0.6)
end

function play.Chat(root)
    for _, picture in ipairs { "zhong", "cool" } do
        EventTriggerListener.Get(root.Transform:Find(picture).SceneObject).onLuaClick()
    end
    WaitForSeconds(0.2)
end

function play.Table(root)
    local poker = root:GetComponentInChildren(Host.Poker)
    poker:DragPageToPoint(poker.EndBottomRight)
    poker:UpdateBookRTLToPoint(Vector3(-20, 0, 0))
    poker:ReleasePage()
    WaitForSeconds(1.4)
end

function play.Friends(root)
    for _, button in ipairs { "语音/收听语音", "语音/朗读邀请" } do
        EventTriggerListener.Get(root.Transform:Find(button).SceneObject).onLuaClick()
    end
    WaitForSeconds(1.5)
end

local errands = { Chat = request, Table = transfer, Friends = watchSticker }

function Player.Visit(name)
    visit = visit + 1
    math.randomseed(1) -- the same cards in each round, whose pictures stay loaded
    Screens.Open(name)
    local root, done = CameraManager.Instance.BottomCanvas.Transform:Find(name).SceneObject, expect "play"
    StartCoroutine(function()
        play[name](root)
        done()
    end)
    animate(root)
    failEverywhere()
    exchangePackets()
    chat()
    if errands[name] then errands[name](root) end
end

-- What the player keeps on purpose is no leak.
function Player.Rest()
    store:ExecuteQuery("delete from chat")
    collectgarbage() -- the first pass only runs the finalisers
    Util.ClearMemory()
end
