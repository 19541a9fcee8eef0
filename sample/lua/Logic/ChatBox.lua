-- Where a message is written. `ChatBox.Make(field, toRichText, onSend)` fills the object `field` and gives a box with the
-- methods `Draft`, `Append` and `Clear`.
local Ui = require "Logic/Ui"

local MAX_PARTS = 120

-- The host's box, which shows pictures among the letters.
local RichBox = class()

function RichBox:init(field, toRichText, onSend)
    local object = Host.ResourceManager.GetSceneObjectInstance("ui/chat", "box")
    object.Transform:SetParent(field.Transform, false)
    self.keys, self.toRichText = object:GetComponent(Host.KeyBoard), toRichText
    self.parts = {} -- a character or a picture's token each, so that a backspace takes a whole one

    self.keys:InputWordsInit(function(character) self:Append(character) end, function()
        self.parts[#self.parts] = nil
        self:show()
    end)
    EventTriggerListener.Get(field).onLuaClick = function() self.keys:OpenKeyBoard() end
    RichBox.onSend = onSend

    -- The line slides left as far as keeps the caret in the box. Its marker is reported a quarter of its size late.
    local line = object.Transform:Find("line")
    self.caret = line:Find("caret")
    line:Find("text"):GetComponent(Host.RichText):InputDataInit(nil, function(x)
        self.caret.AnchoredPosition = Vector2(x - 55 / 4 + 3, 0)
        line.AnchoredPosition = Vector2(math.min(0, line.Rect.width - x), 0)
    end)
end

function RichBox:show()
    if #self.parts > 0 then self.keys:ReplaceAllText(self.toRichText(self:Draft())) else self.keys:CleanAllText() end
    self.keys.canInput = #self.parts < MAX_PARTS
    self.caret.SceneObject:SetActive(#self.parts > 0)
end

function RichBox:Draft() return table.concat(self.parts) end

function RichBox:Append(part)
    if #self.parts < MAX_PARTS then table.insert(self.parts, part) end
    self:show()
end

function RichBox:Clear()
    self.parts = {}
    self:show()
end

-- The host calls this for the return key.
ChatPart = { OnSendKeyboardInter = function() RichBox.onSend() end }

-- On an iPhone the host's box takes no keys. An input field stands in, and shows a picture as its token.
local PlainBox = class()

function PlainBox:init(field, _, onSend)
    local function label(text, color)
        local made = Ui.Label(field, text, nil, 36, Ui.Rgb(color), Ploxa.TextAnchor.MiddleLeft)
        made.Transform.SizeDelta, made.SupportRichText = Vector2(-40, 0), false
        return made
    end
    self.input = field:AddComponent(Ploxa.InputField)
    self.input.TextComponent, self.input.Placeholder = label("", 0x23302B), label("说点什么，回车发送", 0x8D8A7C)
    self.input.CharacterLimit = MAX_PARTS
    self.input.OnEndEdit:AddListener(function()
        if Ploxa.Input.GetKeyDown(Ploxa.KeyCode.Return) then onSend() end
    end)
end

function PlainBox:Draft() return self.input.Text end
function PlainBox:Append(part) self.input.Text = self.input.Text .. part end
function PlainBox:Clear() self.input.Text = "" end

return { Make = (Application.Platform == Ploxa.RuntimePlatform.IPhone and PlainBox or RichBox).new }
