-- A card to peel or to rub open. Its screen and effects are the templates of one bundle.
local Ui = require "Logic/Ui"

local Table = {}

local bundle = "ui/table"
local screen, peelCard, poker

local function part(path) return screen.Transform:Find(path).SceneObject end

local function instantiate(template, parent)
    return SceneObject.Instantiate(Host.ResourceManager.GetSceneObjectTemplate(bundle, template), parent.Transform)
end

local function setHint(text) part("hint"):GetComponent(Ploxa.Text).Text = text end

local function celebrate()
    setHint("开牌了！再来一张？")
    part("sparks"):SetActive(true)
end

-- Clears the table for one of the two ways of opening a card, and draws the card.
local function deal(place, hint)
    for _, name in ipairs { "seat", "rub", "sparks" } do part(name):SetActive(name == place) end
    setHint(hint)
    return math.random(0, 51)
end

local function dealToPeel()
    local card = deal("seat", "按住牌的任意一边，向对面掀开")
    poker:Reset()
    poker.pokerFace:GetComponent(Ploxa.Image).Sprite = Ploxa.Resources.LoadSprite("pk/qsz" .. card)
    poker.Num1.Sprite = Ploxa.Resources.LoadSprite("pk/num" .. card)
    poker.Num2.Sprite = poker.Num1.Sprite
end

local function dealToRub()
    local card = deal("rub", "在屏幕上向任意方向长长地一搓")
    local rubCard = SceneObject.Find("UIEffectCamera/rub_card"):GetComponent(Host.CreatCard)
    rubCard:SetPuke("", "pk/qsz" .. card, "pk/" .. card)
    rubCard.onLuaFinishHandler = celebrate
end

function Table.Open(root)
    screen = instantiate("table", root)
    peelCard = instantiate("peel_card", part("seat"))
    poker = peelCard:GetComponentInChildren(Host.Poker)
    poker.onLuaFinishHandler = celebrate
    for _, edge in ipairs { "Left", "Right", "Top", "Bottom" } do
        local listener = EventTriggerListener.Get(peelCard.Transform:Find("edges/" .. edge).SceneObject)
        listener.onLuaDragBeginHandler = function() poker["OnMouseDrag" .. edge .. "Page"](poker) end
        listener.onLuaDragEndHandler = function() poker:OnMouseRelease() end
    end

    Ui.Button(screen, "翻牌", { -200, 70, 240, 96, anchor = { 1, 0.5 } }, dealToPeel)
    Ui.Button(screen, "搓牌", { -200, -70, 240, 96, anchor = { 1, 0.5 } }, dealToRub)
    dealToPeel()
end

-- Peels the card as a player would, and waits until the sparks fly.
function Table.Demonstrate()
    poker:DragPageToPoint(poker.EndBottomRight)
    poker:UpdateBookRTLToPoint(Vector3(-20, 0, 0))
    poker:ReleasePage()
    WaitForSeconds(1.4)
end

return Table
