-- What friends send each other: voice clips, an animated sticker and an invitation as a QR code.
local Screens = require "Logic/Screens"
local Ui = require "Logic/Ui"

local Friends = {}

-- The sandbox stands in for the speech service too, and knows only these keys.
local SANDBOX = "https://sandbox.torvane.test"
local API_KEY, SECRET_KEY = "sandbox-speech-key", "sandbox-speech-secret"
local INVITATION = "来打麻将：红中麻将 520131 号房"

local status, voice, speaker, sticker, recording

local function say(text)
    if status then status.Text = text end
end

-- The phone's player calls this at the end of a clip.
ChatPartPaizhuo = {}
function ChatPartPaizhuo.VoicePlayEndBack()
    print("[Sample] a voice clip was played")
    say("语音播放完毕")
end

local function addCard(root, x, title)
    local card = Ui.Image(root, title, { x, -50, 540, 740 }, "start/rounded", Ui.Shade).SceneObject
    Ui.Label(card, title, { 0, 295, 500, 70 }, 48, Ui.Gold).FontStyle = Ploxa.FontStyle.Bold
    return card
end

local function addCaption(card, text) return Ui.Label(card, text, { 0, -280, 500, 90 }, 30, Ui.Mint) end

local function listen()
    say(Application.Platform == Ploxa.RuntimePlatform.Desktop and "语音只能在手机上播放" or "收听好友的语音…")
    voice:SaveFromServerPCM(SANDBOX .. "/made/greeting.pcm")
end

local function toggleRecording()
    recording = not recording
    say(recording and "正在录音，再按一次结束" or "录音结束")
    if recording then voice:OnClickStartButton() else voice:OnClickStopButton() end
end

local function speak() speaker:OnClickSynthesisButton("三缺一，快来") end

local function addVoice(card)
    local settings, chat = Host.SpeechSettings, Host.ChatDataManager.Instence
    settings.TokenUrl = SANDBOX .. "/speech/token"
    settings.RecognitionUrl = SANDBOX .. "/speech/recognize"
    settings.SynthesisUrl = SANDBOX .. "/speech/synthesize"
    chat:SetUid(LoginManager.uid)

    voice, speaker, recording = chat:AddComponentAsrVoice(card), card:AddComponent(Host.TtsVoice), false
    for _, component in ipairs { voice, speaker } do component.APIKey, component.SecretKey = API_KEY, SECRET_KEY end
    voice:BaiduVoiceInit(function(text) say("已保存：" .. text) end)

    Ui.Button(card, "收听语音", { 0, 150, 380, 100 }, listen)
    Ui.Button(card, "录一段话", { 0, 10, 380, 100 }, toggleRecording)
    Ui.Button(card, "朗读邀请", { 0, -130, 380, 100 }, speak)
    status = addCaption(card, "好友发来一段语音")
end

local function addSticker(card)
    local object = Ui.Node(card, "sticker", { 0, 20, 0, 0 })
    object:AddComponent(Ploxa.RawImage)
    object.Transform.LocalScale = Vector3(1.5, 1.5, 1)
    sticker = object:AddComponent(Host.AnimatedGifTexture)
    sticker:StartGif(SANDBOX .. "/made/die.gif")
    Ui.OnClick(object, function()
        if sticker.state == Host.GifState.PAUSE then sticker:Resume() else sticker:Pause() end
    end)
    addCaption(card, "点一下骰子让它停住")
end

local function addInvitation(card)
    local paper = Ui.Image(card, "paper", { 0, 10, 440, 440 }, "start/rounded", Ui.Cream).SceneObject
    local code = Host.QRCodeManager.GenerateQRImage3(INVITATION, 390, 390, Ui.Cream, Ui.Rgb(0x04201C))
    Ui.Node(paper, "code", { 0, 0, code.Width, code.Height }):AddComponent(Ploxa.RawImage).Texture = code
    -- The caption is what a friend's scanner will read.
    Host.QRCodeManager.DecodeQRByLua(code, function(_, text) addCaption(card, text) end)
end

function Friends.Open(root)
    Ui.Backdrop(root)
    Ui.Label(root, "好友", { 0, 445, 900, 100 }, 76, Ui.Gold).FontStyle = Ploxa.FontStyle.Bold
    addVoice(addCard(root, -580, "语音"))
    addSticker(addCard(root, 0, "动态贴图"))
    addInvitation(addCard(root, 580, "邀请码"))
    Screens.AddBackButton(root)
end

function Friends.Close() status = nil end

return Friends
