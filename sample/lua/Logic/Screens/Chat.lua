-- A conversation with an input box, emoji and stickers. A message is plain text in which "[name]" stands for a picture;
-- tags are made only when it is shown, so that nobody can send any.
local ChatHistory = require "Logic/ChatHistory"
local Ui = require "Logic/Ui"

local Resources = Host.ResourceManager

local Chat = {}

local TEMPLATES, PICTURES = "ui/chat", "ui/texture/app"
local EMOJI = { "smile", "laugh", "wink", "sad", "cry", "angry", "wow", "cool", "love", "sleep", "heart", "star" }
local STICKERS = { "zhong", "fa", "dong", "coin" }
local FONT_SIZE, MAX_WIDTH, MAX_PARTS, MARGIN, PADDING, AVATAR = 36, 860, 120, 28, 24, 84
local INK = Ui.Rgb(0x23302B)

local pictureSize = {}
for _, name in ipairs(EMOJI) do pictureSize[name] = 40 end
for _, name in ipairs(STICKERS) do pictureSize[name] = 64 end

local view, box, caret
local draft = {} -- a character or a picture's token each, so that a backspace takes a whole one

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
    message = Util.FilterKeyWordReplace(message, "*")
    ChatHistory.Add(sender, message)
    addBubble(sender, message)
end

local function showDraft()
    if #draft > 0 then box:ReplaceAllText((withQuads(table.concat(draft), 50))) else box:CleanAllText() end
    box.canInput = #draft < MAX_PARTS
    caret.SceneObject:SetActive(#draft > 0)
end

local function append(part)
    if #draft < MAX_PARTS then draft[#draft + 1] = part end
    showDraft()
end

local function backspace()
    draft[#draft] = nil
    showDraft()
end

local function send()
    local message = table.concat(draft)
    if message:find("%S") then say(ChatHistory.ME, message) end
    draft = {}
    showDraft()
end

-- The host calls this for the return key.
ChatPart = { OnSendKeyboardInter = send }

local function addBox(root)
    local field = Ui.Image(root, "field", { -130, -412, 1340, 88 }, "start/rounded", Ui.Rgb(0xFBF6E9)).SceneObject
    box = instantiate("box", field):GetComponent(Host.KeyBoard)
    box:InputWordsInit(append, backspace)
    EventTriggerListener.Get(field).onLuaClick = function() box:OpenKeyBoard() end

    -- The line slides left as far as keeps the caret in the box. Its marker is reported a quarter of its size late.
    local line = box.Transform:Find("line")
    caret = line:Find("caret")
    line:Find("text"):GetComponent(Host.RichText):InputDataInit(nil, function(x)
        caret.AnchoredPosition = Vector2(x - 55 / 4 + 3, 0)
        line.AnchoredPosition = Vector2(math.min(0, line.Rect.width - x), 0)
    end)
end

local function addPictureBar(root)
    local names = table.move(STICKERS, 1, #STICKERS, #EMOJI + 1, { unpack(EMOJI) })
    for i, name in ipairs(names) do
        local image = Ui.Image(root, name, { (i - (#names + 1) / 2) * 100, -316, 68, 68 })
        image.Sprite = Resources.GetSprite(PICTURES, name)
        Ui.OnClick(image.SceneObject, function() append("[" .. name .. "]") end)
    end
end

function Chat.Open(root)
    Ui.Backdrop(root)
    Ui.Label(root, "小梅", { 0, 460, 600, 80 }, 56, Ui.Gold).FontStyle = Ploxa.FontStyle.Bold
    view = Ui.ScrollView(root, "messages", { 0, 67, 1600, 660 }, Ui.Shade)
    view.Horizontal, view.Content.SizeDelta = false, Vector2(0, MARGIN)
    addPictureBar(root)
    addBox(root)
    Ui.Button(root, "发送", { 685, -414, 230, 92 }, send)

    draft = {}
    local history = ChatHistory.Load()
    for _, row in ipairs(history) do addBubble(row.fromPlayerUid, row.message) end
    if #history == 0 then
        say(ChatHistory.FRIEND, "晚上来打几圈？三缺一[smile]")
        say(ChatHistory.FRIEND, "上一把我差一张 [fa] 就和了[cry]")
    end
end

function Chat.Demonstrate()
    say(ChatHistory.ME, "马上到[cool] 这回不许说我是笨蛋[laugh][laugh]")
    say(ChatHistory.FRIEND, "好呀，老地方，8888 号房。输的人请夜宵，赢的人负责点菜，谁也不许半路溜走[wink]")
    say(ChatHistory.ME, "[zhong][zhong][zhong] 等着交 [coin] 吧")
    for _, part in ipairs { "一", "言", "为", "定", "[heart]", "[dong]" } do append(part) end
    WaitForSeconds(0.2)
end

return Chat
