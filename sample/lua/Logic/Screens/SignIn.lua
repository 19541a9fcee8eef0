-- Asks how to sign in, unless the phone remembers an account.
local LoginManager = require "Logic/LoginManager"
local Ui = require "Logic/Ui"

local SignIn = {}

-- As on the loading panel, whose place this screen takes.
local EMBLEM = {
    { "pk/0", -280, 184, 280, 20 }, { "pk/13", 280, 184, 280, -20 },
    { "start/green-dragon", 104, 224, 320, -7 }, { "start/red-dragon", -104, 224, 320, 7 },
}

local choices, status

local function show(text, mayChoose)
    status.Text = text
    choices:SetActive(mayChoose)
end

local function onFailed() show("登录失败，请重试", true) end

local function addChoice(caption, x, signIn)
    Ui.Button(choices, caption, { x, -330, 400, 112 }, function()
        -- The buttons stay, as the player may back out of WeChat.
        show("正在登录…", true)
        signIn()
    end)
end

function SignIn.Open(root)
    Ui.Backdrop(root)
    for _, piece in ipairs(EMBLEM) do
        local sprite, x, y, height, turn = unpack(piece)
        Ui.Picture(root, sprite, x, y, height).LocalEulerAngles = Vector3(0, 0, turn)
    end
    Ui.Label(root, "Torvane", { 0, -56, 1000, 170 }, 132, Ui.Gold).FontStyle = Ploxa.FontStyle.Bold
    status = Ui.Label(root, "", { 0, -168, 1000, 56 }, 36, Ui.Mint)

    choices = Ui.Node(root, "choices")
    local onPhone = Application.Platform ~= Ploxa.RuntimePlatform.Desktop
    if onPhone then addChoice("微信登录", -230, LoginManager.SignInThroughWeChat) end
    addChoice("游客登录", onPhone and 230 or 0, LoginManager.SignInAsGuest)

    LoginManager.failed:add(onFailed)
    if LoginManager.Resume() then show("欢迎回来，正在登录…", false) else show("登录后即可入座", true) end
end

function SignIn.Close() LoginManager.failed:remove(onFailed) end

return SignIn
