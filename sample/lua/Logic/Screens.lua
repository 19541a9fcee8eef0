-- Shows one screen at a time. A screen is a module under Logic/Screens with a function `Open(root)`, which builds it
-- below `root`, and optionally `Close()`. The root fills the canvas and is destroyed when the next screen opens.
local Ui = require "Logic/Ui"

local Screens = {}

-- What the lobby offers: { module = "Name", title = "...", note = "...", picture = "a sprite" }.
Screens.Menu = {
    { module = "Chat", title = "聊天", note = "表情、贴图与聊天记录", picture = "start/red-dragon" },
    { module = "Table", title = "牌桌", note = "翻牌、搓牌与特效", picture = "pk/0" },
    { module = "Friends", title = "好友", note = "语音、动图与邀请码", picture = "start/green-dragon" },
}

local current, root

function Screens.Open(name)
    local screen = require("Logic/Screens/" .. name)
    if current then
        if current.Close then current.Close() end
        SceneObject.Destroy(root)
    end
    current, root = screen, Ui.Node(CameraManager.Instance.BottomCanvas.SceneObject, name)
    screen.Open(root)
end

function Screens.AddBackButton(parent)
    Ui.Button(parent, "返回", { 190, -80, 200, 80, anchor = { 0, 1 } }, function() Screens.Open("Lobby") end)
end

return Screens
