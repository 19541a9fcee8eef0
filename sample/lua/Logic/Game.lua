-- What the host calls once everything stands, and when the app leaves or returns to the front.
local LoginManager = require "Logic/LoginManager"
local Screens = require "Logic/Screens"
require "Logic/FBWords"

Game = {}

function Game.OnInitOK()
    GameManager.Instance.CanCheck = true
    Util.HideLoading()
    print("[Sample] ready")
    Host.Version.ShowVersion(Application.Version)
    LoginManager.signedIn:add(function() Screens.Open("Lobby") end)
    Screens.Open("SignIn")
end

SessionLifecycleManager = {}

function SessionLifecycleManager.OnAppBackground() print("[Sample] in the background") end
function SessionLifecycleManager.OnAppForeground() print("[Sample] back in front") end
