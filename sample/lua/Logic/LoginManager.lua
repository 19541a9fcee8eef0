-- Signs the player in: through WeChat on a phone, and as a guest on a desktop. Android's secure store remembers the
-- account, so that only the first start asks. Screens read `LoginManager.uid`, or hear it from `LoginManager.signedIn`.
local Signal = require "Logic/Signal"

local Platform = Ploxa.RuntimePlatform

LoginManager = { signedIn = Signal.new() }

-- A real server would find the account from the code. The sandbox lets anybody be any account.
local WECHAT_ACCOUNT, GUEST_ACCOUNT = "10001", "10002"

local function login(request, onDone)
    Util.SetHttpRequest(Util.GameApi .. "login", json.encode(request), function(reply)
        local account = json.decode(reply)
        Util.MediaUid, Util.MediaUploadToken = account.uid, account.mediaToken
        if onDone then onDone(account.uid) end
    end, function(reason) print("[Sample] the sign-in failed: " .. reason) end)
end

local function enter(request, how)
    login(request, function(uid)
        LoginManager.uid = uid
        if Application.Platform == Platform.Android then Util.WriteSecureLoginData("history", uid) end
        print(("[Sample] signed in as %s %s"):format(uid, how))
        LoginManager.signedIn:fire(uid)
    end)
end

function LoginManager.SignIn()
    if Application.Platform == Platform.IPhone then return Host.IOSManager.WeChatLogin() end
    if Application.Platform ~= Platform.Android then return enter({ uid = GUEST_ACCOUNT }, "without a phone") end

    local remembered = Util.ReadSecureLoginData("history") or ""
    if remembered ~= "" then return enter({ uid = remembered }, "from the secure store") end
    Host.AndroidManager.GetInstance():WeChatLogin()
end

-- The host calls these two. The code is a secret: it goes to the server and nowhere else.
function LoginManager.OnWexinLogin(code) enter({ uid = WECHAT_ACCOUNT, code = code }, "through WeChat") end

function LoginManager.RequestMediaUploadToken()
    if LoginManager.uid then login { uid = LoginManager.uid } end
end

return LoginManager
