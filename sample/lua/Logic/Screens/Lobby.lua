-- The first screen: a greeting from a bundle, the state of the connection, and a door to each other screen.
local Screens = require "Logic/Screens"
local Ui = require "Logic/Ui"

local Lobby = {}

local DOOR_WIDTH, DOOR_GAP = 380, 48
local status

local function showConnection()
    status.Text = Network.connected and "<color=#7be0a8>●</color> 已连接" or "<color=#f0a35e>●</color> 连接中…"
end

local function addDoor(root, entry, x)
    local door = Ui.Image(root, entry.module, { x, -50, DOOR_WIDTH, 540 }, "start/rounded", Ui.Rgb(0x04201C, 0.6)).SceneObject
    local picture = Ui.Image(door, "picture", { 0, 80, 0, 0 }, entry.picture)
    local size = picture.Sprite.Rect
    picture.Transform.SizeDelta = Vector2(280 * size.width / size.height, 280)
    Ui.Label(door, entry.title, { 0, -130, DOOR_WIDTH, 70 }, 52, Ui.Gold).FontStyle = Ploxa.FontStyle.Bold
    Ui.Label(door, entry.note, { 0, -200, DOOR_WIDTH, 50 }, 28, Ui.Mint)
    Ui.OnClick(door, function() Screens.Open(entry.module) end)
end

function Lobby.Open(root)
    Ui.Backdrop(root)
    Ui.Label(root, "游戏大厅", { 0, 400, 900, 110 }, 84, Ui.Gold).FontStyle = Ploxa.FontStyle.Bold
    Ui.Label(root, Host.ResourceManager.GetText("configs/configs.assetbundle", "welcome"), { 0, 300, 1600, 50 }, 34, Ui.Mint)

    for i, entry in ipairs(Screens.Menu) do addDoor(root, entry, (i - (#Screens.Menu + 1) / 2) * (DOOR_WIDTH + DOOR_GAP)) end

    status = Ui.Label(root, "", { 300, 44, 400, 40, anchor = { 0, 0 } }, 28, Ui.Mint, Ploxa.TextAnchor.MiddleLeft)
    showConnection()
    Network.events:add(showConnection)
    Host.Version.ShowVersion(Application.Version)
end

function Lobby.Close() Network.events:remove(showConnection) end

return Lobby
