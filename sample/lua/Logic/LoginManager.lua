-- Signs the player in: as a guest, or on a phone through WeChat. Android's secure store remembers the account, so that
-- only the first start asks; elsewhere there is no secure store, and each start asks again. Screens read
-- `LoginManager.uid`, and hear of the outcome from `signedIn` and `failed`.
local Signal = require "Logic/Signal"

local Platform = Ploxa.RuntimePlatform

LoginManager = { signedIn = Signal.new(), failed = Signal.new() }

-- A real server would find the account from the code. The sandbox lets anybody be any account.
local WECHAT_ACCOUNT, GUEST_ACCOUNT = "10001", "10002"

-- The host keeps the login history under this name in the secure store, and raises where nothing keeps it.
local HISTORY = "torvane_production_login_data_cache.txt"

local function remember(uid)
    local kept, failure = pcall(Util.SaveLoginData, Util.DataPath .. HISTORY, uid)
    if not kept then print("[Sample] the account is not remembered: " .. tostring(failure)) end
end

local function login(request, onDone)
    Util.SetHttpRequest(Util.GameApi .. "login", json.encode(request), function(reply)
        local account = json.decode(reply)
        Util.MediaUid, Util.MediaUploadToken = account.uid, account.mediaToken
        if onDone then onDone(account.uid) end
    end, function(reason)
        print("[Sample] the sign-in failed: " .. reason)
        LoginManager.failed:fire()
    end)
end

local function enter(request, how)
    login(request, function(uid)
        LoginManager.uid = uid
        remember(uid)
        print(("[Sample] account %s signed in %s"):format(uid, how))
        LoginManager.signedIn:fire(uid)
    end)
end

-- Whether there is a remembered account to sign in with.
function LoginManager.Resume()
    local remembered = Application.Platform == Platform.Android and Util.ReadSecureLoginData("history") or ""
    if remembered ~= "" then enter({ uid = remembered }, "from the secure store") end
    return remembered ~= ""
end

function LoginManager.SignInAsGuest() enter({ uid = GUEST_ACCOUNT }, "as a guest") end

function LoginManager.SignInThroughWeChat()
    if Application.Platform == Platform.IPhone then return Host.IOSManager.WeChatLogin() end
    Host.AndroidManager.GetInstance():WeChatLogin()
end

-- The host calls these two. The code is a secret: it goes to the server and nowhere else.
function LoginManager.OnWexinLogin(code) enter({ uid = WECHAT_ACCOUNT, code = code }, "through WeChat") end

function LoginManager.RequestMediaUploadToken()
    if LoginManager.uid then login { uid = LoginManager.uid } end
end

return LoginManager
