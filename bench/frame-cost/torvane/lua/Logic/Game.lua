-- A picture of the whole window and a line of text, and with SCENE=sprites 2,000 small pictures that move in every
-- frame. Prints the processor time and the frames between the warm-up and the end, then quits.
local V2 = Ploxa.Vector2
local Frames, WarmUp = tonumber(os.getenv("FRAMES") or "300"), 60
local counted, started, sprites = 0, nil, {}

local function Place(object, parent, x, y, width, height)
    local rect = object.Transform
    rect:SetParent(parent, false)
    rect.AnchorMin, rect.AnchorMax, rect.Pivot = V2(0, 0), V2(0, 0), V2(0, 0)
    rect.SizeDelta, rect.AnchoredPosition = V2(width, height), V2(x, y)
    return rect
end

local function Painted(width, height, paint)
    local texture = Ploxa.Texture2D(width, height)
    for y = 0, height - 1 do
        for x = 0, width - 1 do texture:SetPixel(x, y, paint(x, y)) end
    end
    return texture
end

Game = {}

function Game.OnInitOK()
    local parent = Ploxa.SceneObject.Find("Canvas/content_layer").Transform
    Host.Util.HideLoading()  -- as a game does once it has started
    local background = Ploxa.SceneObject("background")
    background:AddComponent(Ploxa.RawImage).Texture =
        Painted(1280, 720, function(x, y) return Ploxa.Color(x / 1280, 1 - y / 720, 0.5, 1) end)
    -- The canvas counts 1920 by 1080 units on any screen: 1.5 a pixel here.
    local whole = background.Transform
    whole:SetParent(parent, false)
    whole.AnchorMin, whole.AnchorMax, whole.SizeDelta = V2(0, 0), V2(1, 1), V2(0, 0)
    local line = Ploxa.SceneObject("line")
    local text = line:AddComponent(Ploxa.Text)
    text.Text, text.FontSize = "Torvane frame cost, the same line in both", 36
    Place(line, parent, 60, 960, 1200, 60)

    if os.getenv("SCENE") == "sprites" then
        local texture = Painted(24, 24, function(x, y) return Ploxa.Color(1, x / 24, 1 - y / 24, 1) end)
        local sprite = Ploxa.Sprite(texture, Ploxa.Rect(0, 0, 24, 24))
        for i = 1, 2000 do
            local object = Ploxa.SceneObject("sprite")
            object:AddComponent(Ploxa.Image).Sprite = sprite
            sprites[i] = { rect = Place(object, parent, 0, 0, 36, 36), x = (i * 37) % 1280 * 1.5,
                           y = (i * 91) % 720 * 1.5, dx = ((i % 7) - 3) * 1.5, dy = ((i % 5) - 2) * 1.5 }
        end
    end
    Scene = { Frame = Game.Frame }
end

function Game.Frame()
    for _, s in ipairs(sprites) do
        s.x, s.y = (s.x + s.dx) % 1920, (s.y + s.dy) % 1080
        s.rect.AnchoredPosition = V2(s.x, s.y)
    end
    counted = counted + 1
    if counted == WarmUp then started = { os.clock(), Ploxa.Time.RealtimeSinceStartup } end
    if counted == WarmUp + Frames then
        local cpu, wall = os.clock() - started[1], Ploxa.Time.RealtimeSinceStartup - started[2]
        print(string.format("frames %d cpu %.3f wall %.3f", Frames, cpu, wall))
        Ploxa.Application.Quit()
    end
end
