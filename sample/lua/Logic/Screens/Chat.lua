-- A conversation with an input box, emoji and stickers. A message is plain text in which "[name]" stands for a picture;
-- tags are made only when it is shown, so that nobody can send any.
local ChatBox = require "Logic/ChatBox"
local ChatHistory = require "Logic/ChatHistory"
local Screens = require "Logic/Screens"
local Ui = require "Logic/Ui"

local Resources = Host.ResourceManager

local Chat = {}

local TEMPLATES, PICTURES = "ui/chat", "ui/texture/app"
local EMOJI = { "smile", "laugh", "wink", "sad", "cry", "angry", "wow", "cool", "love", "sleep", "heart", "star" }
local STICKERS = { "zhong", "fa", "dong", "coin" }
local FONT_SIZE, MAX_WIDTH, MARGIN, PADDING, AVATAR = 36, 860, 28, 24, 84
local INK = Ui.Rgb(0x23302B)
-- The sandbox's gateway only echoes, so the friend's answers are made here.
local ANSWERS = {
    "好呀，老地方，8888 号房。输的人请夜宵，赢的人负责点菜，谁也不许半路溜走[wink]",
    "那就等着收你的 [coin] 啦",
    "牌都码好了，就差你[laugh]",
}

local pictureSize = {}
for _, name in ipairs(EMOJI) do pictureSize[name] = 40 end
for _, name in ipairs(STICKERS) do pictureSize[name] = 64 end

local view, box
local delivered = 0

local function escape(message) return (message:gsub("<", "＜")) end

-- The message with quad tags for its pictures, none larger than `limit`, and the size of the largest.
local function withQuads(message, limit)
    local largest = 0
    local text = escape(message):gsub("%[(%a+)%]", function(name)
        if not pictureSize[name] then return end
        largest = math.max(largest, pictureSize[name])
        return ("<quad name=%s size=%d width=1 />"):format(name, math.min(pictureSize[name], limit))
    end)
    return text, largest
end

local function instantiate(template, parent)
    local object = Resources.GetSceneObjectInstance(TEMPLATES, template)
    object.Transform:SetParent(parent.Transform, false)
    return object
end

-- Emoji alone need no child images: the emoji label draws them with its letters.
local function addLabel(bubble, message)
    local quads, largest = withQuads(message, math.maxinteger)
    local hasSticker = largest > pictureSize[EMOJI[1]]
    local label = instantiate(hasSticker and "sticker_label" or "emoji_label", bubble):GetComponent(Ploxa.Text)
    label.FontSize, label.Color = FONT_SIZE, INK

    -- That label breaks its lines before it closes them up, so it is measured by what it will look like.
    label.Text = hasSticker and quads or escape(message):gsub("%[(%a+)%]", function(name) return pictureSize[name] and "口" end)
    local width = math.ceil(label.PreferredWidth)
    if width <= MAX_WIDTH then label.HorizontalOverflow = Ploxa.HorizontalWrap.Overflow end
    if not hasSticker then label.Text = escape(message) end

    label.Transform.SizeDelta = Vector2(math.min(width, MAX_WIDTH), 0)
    label.Transform.SizeDelta = Vector2(math.min(width, MAX_WIDTH), label.PreferredHeight)
    return label.Transform.SizeDelta
end

local function addBubble(sender, message)
    local content, mine = view.Content, sender == ChatHistory.ME
    local side, corner, top = mine and -1 or 1, { mine and 1 or 0, 1 }, content.SizeDelta.y

    local place = { side * (MARGIN + AVATAR / 2), -top - AVATAR / 2, AVATAR, AVATAR, anchor = corner }
    local avatar = Ui.Image(content.SceneObject, "avatar", place, "start/rounded", Ui.Rgb(mine and 0xC8892B or 0xC2566B))
    Ui.Label(avatar.SceneObject, mine and "我" or "梅", nil, 40)

    place = { side * (MARGIN + AVATAR + 16), -top, 0, 0, anchor = corner }
    local bubble = Ui.Image(content.SceneObject, "bubble", place, "start/rounded", Ui.Rgb(mine and 0xBDEBB0 or 0xFBF6E9))
    local size = addLabel(bubble.SceneObject, message)
    local height = math.max(size.y + 1.5 * PADDING, AVATAR)
    bubble.Transform.Pivot, bubble.Transform.SizeDelta = Vector2(unpack(corner)), Vector2(size.x + 2 * PADDING, height)

    content.SizeDelta = Vector2(0, top + height + MARGIN)
    view.VerticalNormalizedPosition = 0
end

local function say(sender, message)
    ChatHistory.Add(sender, message)
    if view then addBubble(sender, message) end
end

local function onDelivered(reply)
    if not reply then return end
    delivered = delivered + 1
    print(("[Sample] the gateway took message %d"):format(delivered))
    say(ChatHistory.FRIEND, ANSWERS[(delivered - 1) % #ANSWERS + 1])
end

-- While there is no connection the draft stays in the box.
local function send()
    local message = Util.FilterKeyWordReplace(box:Draft(), "*")
    if not message:find("%S") or not Network.Request(Network.Commands.Chat, { text = message }, onDelivered) then return end
    say(ChatHistory.ME, message)
    box:Clear()
end

local function addPictureBar(root)
    local names = table.move(STICKERS, 1, #STICKERS, #EMOJI + 1, { unpack(EMOJI) })
    for i, name in ipairs(names) do
        local image = Ui.Image(root, name, { (i - (#names + 1) / 2) * 100, -316, 68, 68 })
        image.Sprite = Resources.GetSprite(PICTURES, name)
        Ui.OnClick(image.SceneObject, function() box:Append("[" .. name .. "]") end)
    end
end

function Chat.Open(root)
    Ui.Backdrop(root)
    Ui.Label(root, "小梅", { 0, 460, 600, 80 }, 56, Ui.Gold).FontStyle = Ploxa.FontStyle.Bold
    view = Ui.ScrollView(root, "messages", { 0, 67, 1600, 660 }, Ui.Shade)
    view.Horizontal, view.Content.SizeDelta = false, Vector2(0, MARGIN)
    addPictureBar(root)
    local field = Ui.Image(root, "field", { -130, -412, 1340, 88 }, "start/rounded", Ui.Rgb(0xFBF6E9)).SceneObject
    box = ChatBox.Make(field, function(draft) return (withQuads(draft, 50)) end, send)
    Ui.Button(root, "发送", { 685, -414, 230, 92 }, send)
    Screens.AddBackButton(root)

    local history = ChatHistory.Load()
    for _, row in ipairs(history) do addBubble(row.fromPlayerUid, row.message) end
    if #history == 0 then
        say(ChatHistory.FRIEND, "晚上来打几圈？三缺一[smile]")
        say(ChatHistory.FRIEND, "上一把我差一张 [fa] 就和了[cry]")
    end
end

function Chat.Close() view = nil end

return Chat
