-- A card to peel or to rub open. Its screen and effects are the templates of one bundle.
local Screens = require "Logic/Screens"
local Ui = require "Logic/Ui"

local Table = {}

local bundle = "ui/table"
-- The first card completes the hand.
local HAND, FIRST_CARD = { 9, 10, 11, 12 }, 0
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

-- Clears the table for one of the two ways of opening a card.
local function deal(place, hint)
    for _, name in ipairs { "seat", "rub", "sparks" } do part(name):SetActive(name == place) end
    setHint(hint)
end

local function draw()
    local card = math.random(0, 51 - #HAND)
    return card < HAND[1] and card or card + #HAND
end

local function dealToPeel(card)
    deal("seat", "按住牌的任意一边，向对面掀开")
    poker:Reset()
    poker.pokerFace:GetComponent(Ploxa.Image).Sprite = Ploxa.Resources.LoadSprite("pk/qsz" .. card)
    poker.Num1.Sprite = Ploxa.Resources.LoadSprite("pk/num" .. card)
    poker.Num2.Sprite = poker.Num1.Sprite
end

local function dealToRub(card)
    deal("rub", "在屏幕上向任意方向长长地一搓")
    local rubCard = SceneObject.Find("UIEffectCamera/rub_card"):GetComponent(Host.CreatCard)
    rubCard:SetPuke("", "pk/qsz" .. card, "pk/" .. card)
    rubCard.onLuaFinishHandler = celebrate
end

local function addHand()
    for i, card in ipairs(HAND) do
        local offset = i - (#HAND + 1) / 2
        local function lay(shift)
            local picture = Ui.Picture(part("hand"), "pk/" .. card, 52 * offset - shift, -6 * offset * offset - shift, 230)
            picture.LocalEulerAngles = Vector3(0, 0, -9 * offset)
            return picture:GetComponent(Ploxa.Image)
        end
        lay(4).Color = Ui.Rgb(0x000000, 0.25)
        lay(0)
    end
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

    addHand()
    Ui.Button(screen, "翻牌", { 620, -30, 240, 96 }, function() dealToPeel(draw()) end)
    Ui.Button(screen, "搓牌", { 620, -160, 240, 96 }, function() dealToRub(draw()) end)
    Screens.AddBackButton(screen)
    dealToPeel(FIRST_CARD)
end

return Table
