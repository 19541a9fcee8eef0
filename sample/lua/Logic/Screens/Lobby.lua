-- A pager of notices, a door to each other screen, and a long list of rooms that grows as it is scrolled.
local Screens = require "Logic/Screens"
local Ui = require "Logic/Ui"

local Lobby = {}

local LEFT, LEFT_WIDTH, GAP = -390, 960, 30
local ROW_WIDTH, ROW_HEIGHT, ROOMS_PER_FETCH, ALL_ROOMS = 710, 118, 1000, 100000
local NOTICES = {
    { title = "周末麻将赛", note = "周六晚八点开桌\n前十名赢取金币", color = 0x8E2F2B, cards = { "start/green-dragon", "start/red-dragon" } },
    { title = "搓牌新玩法", note = "按住牌角慢慢掀开\n好牌值得等一等", color = 0x23508C, cards = { "pk/bigBack1", "pk/0" } },
    { title = "好友房免费", note = "叫上三位朋友\n本周不收房卡", color = 0x6B3F8C, cards = { "pk/11", "pk/25" } },
}
local GAMES = { { "红中麻将", "zhong" }, { "血战到底", "fa" }, { "东风场", "dong" }, { "金币场", "coin" } }
local Left = Ploxa.TextAnchor.MiddleLeft

local status, rooms

local function showConnection()
    status.Text = Network.connected and "<color=#7be0a8>●</color> 已连接" or "<color=#f0a35e>●</color> 连接中…"
end

local function addPager(root)
    local view = Ui.ScrollView(root, "notices", { LEFT, 110, LEFT_WIDTH, 400 })
    view.Vertical, view.Content.AnchorMax = false, Vector2(0, 1)
    local dots = Ui.Node(root, "dots", { LEFT, -62, 0, 0 })
    local group = dots:AddComponent(Ploxa.ToggleGroup)
    local pager = Host.PageViewEventTriggerListener.Get(view.SceneObject)

    for i, notice in ipairs(NOTICES) do
        local place = { (i - 0.5) * LEFT_WIDTH, 0, LEFT_WIDTH, 400, anchor = { 0, 0.5 } }
        local page = Ui.Image(view.Content.SceneObject, "page", place, "start/rounded", Ui.Rgb(notice.color)).SceneObject
        Ui.Label(page, notice.title, { -160, 80, 500, 100 }, 76, Ui.Gold, Left).FontStyle = Ploxa.FontStyle.Bold
        Ui.Label(page, notice.note, { -160, -45, 500, 130 }, 38, Ui.Cream, Left).LineSpacing = 1.2
        for k, card in ipairs(notice.cards) do
            Ui.Picture(page, card, 30 + 140 * k, 0, 280).LocalEulerAngles = Vector3(0, 0, 30 - 20 * k)
        end

        local dot = Ui.Image(dots, "dot", { (i - (#NOTICES + 1) / 2) * 36, 0, 18, 18 }, "start/rounded", Ui.Rgb(0xFFFFFF, 0.3))
        local toggle = dot.SceneObject:AddComponent(Ploxa.Toggle)
        toggle.Checkmark, toggle.Group = Ui.Image(dot.SceneObject, "lit", nil, "start/rounded", Ui.Gold), group
        toggle.TargetGraphic, toggle.Interactable = nil, false
    end
    pager.toggleList, pager.sensitivity = dots.Transform, 2
    pager:ReSetPage()
    pager:PageTo(0)
end

local function addDoors(root)
    local width = (LEFT_WIDTH + GAP) / math.max(#Screens.Menu, 1) - GAP
    for i, entry in ipairs(Screens.Menu) do
        local x = LEFT + (i - (#Screens.Menu + 1) / 2) * (width + GAP)
        local door = Ui.Image(root, entry.module, { x, -290, width, 340 }, "start/rounded", Ui.Shade).SceneObject
        Ui.Picture(door, entry.picture, 0, 58, 170)
        Ui.Label(door, entry.title, { 0, -68, width, 60 }, 44, Ui.Gold).FontStyle = Ploxa.FontStyle.Bold
        local note = Ui.Label(door, entry.note, { 0, -124, width - 24, 36 }, 26, Ui.Mint)
        note.BestFit, note.BestFitMaxSize = true, 26
        Ui.OnClick(door, function() Screens.Open(entry.module) end)
    end
end

local function makeRoomTemplate(parent)
    local row = Ui.Image(parent, "room", { 0, 0, ROW_WIDTH, ROW_HEIGHT }, "start/rounded", Ui.Rgb(0xFFFFFF, 0.08)).SceneObject
    Ui.Image(row, "icon", { -292, 0, 84, 84 })
    Ui.Label(row, "", { -25, 22, 420, 46 }, 36, Ui.Cream, Left).Name = "title"
    Ui.Label(row, "", { -25, -26, 420, 36 }, 26, Ui.Mint, Left).Name = "detail"
    local seat = Ui.Image(row, "seat", { 262, -2, 140, 68 }, "start/button").SceneObject
    Ui.Label(seat, "", { 0, 3, 140, 68 }, 28, Ui.Ink).FontStyle = Ploxa.FontStyle.Bold
    seat:AddComponent(Ploxa.Button)
    row:AddComponent(Host.UILoopItem).clickList = { seat }
    return row
end

local function addRooms(root)
    rooms = Ui.ScrollView(root, "rooms", { 495, -75, ROW_WIDTH + 40, 770 }, Ui.Shade)
    local list = rooms.SceneObject:AddComponent(Host.UILoopScroller)
    local fetched, booked = ROOMS_PER_FETCH, nil

    local function show(index, cell)
        local function part(path, type) return cell.Transform:Find(path):GetComponent(type) end
        local game, players = GAMES[index % #GAMES + 1], (index * 7 + index // 3) % 3 + (index == booked and 2 or 1)
        part("icon", Ploxa.Image).Sprite = Host.ResourceManager.GetSprite("ui/texture/app", game[2])
        part("title", Ploxa.Text).Text = ("%s <color=#f6dc94>%d</color> 号房"):format(game[1], index + 1)
        part("detail", Ploxa.Text).Text = ("底分 %d · %d/4 人"):format(10 * (index % 5 + 1), players)
        part("seat/label", Ploxa.Text).Text = index == booked and "已订" or "订座"
    end
    local function book(_, index)
        booked = index ~= booked and index or nil
        list:UpdateData(fetched, false)
    end
    local function fetchMore()
        if fetched == ALL_ROOMS then return end
        fetched = fetched + ROOMS_PER_FETCH
        list:UpdateData(fetched, false)
    end

    list.direction = Host.UILoopScroller.Direction.Vertical
    list:SetCell(makeRoomTemplate(rooms.SceneObject).Transform)
    list:SetPage(6, 1)
    list:SetBufferNo(3)
    list:SetInterval(0, 14)
    list:SetOneoff(20, -4)
    list:InitData(fetched, show, book, fetchMore)
end

local function addAccount(root)
    local avatar = Ui.Image(root, "avatar", { -822, 430, 96, 96 }, "start/rounded", Ui.Rgb(0xC8892B))
    Ui.Label(avatar.SceneObject, "我", nil, 46)
    Ui.Label(root, "ID " .. LoginManager.uid, { -604, 454, 300, 46 }, 36, Ui.Cream, Left)
    status = Ui.Label(root, "", { -604, 406, 300, 40 }, 28, Ui.Mint, Left)
end

function Lobby.Open(root)
    Ui.Backdrop(root)
    Ui.Label(root, "游戏大厅", { 0, 445, 900, 100 }, 76, Ui.Gold).FontStyle = Ploxa.FontStyle.Bold
    Ui.Label(root, Host.ResourceManager.GetText("configs/configs.assetbundle", "welcome"), { 0, 365, 1600, 46 }, 32, Ui.Mint)
    addPager(root)
    addDoors(root)
    addRooms(root)
    addAccount(root)

    showConnection()
    Network.events:add(showConnection)
end

function Lobby.Close() Network.events:remove(showConnection) end

return Lobby
