-- Builds the sample's controls. The canvas is at least 1920 by 1080 units. A `box` is { x, y, width, height } around the
-- parent's middle, or around its `anchor`, such as { 0, 1 } for the upper left corner; no box fills the parent.
local Ui = {}

local function rgb(code, alpha) return Color((code >> 16) / 255, (code >> 8 & 255) / 255, (code & 255) / 255, alpha or 1) end

Ui.Rgb = rgb
Ui.Gold, Ui.Cream, Ui.Mint, Ui.Ink = rgb(0xF6DC94), rgb(0xF4ECD6), rgb(0xB9DCCD), rgb(0x5A3607)
Ui.Shade = rgb(0x04201C, 0.6)

function Ui.Node(parent, name, box)
    local object = SceneObject(name)
    object.Layer = parent.Layer
    local rect = object:AddComponent(Ploxa.RectTransform)
    rect:SetParent(parent.Transform, false)
    if box then
        local anchor = box.anchor and Vector2(unpack(box.anchor)) or Vector2(0.5, 0.5)
        rect.AnchorMin, rect.AnchorMax = anchor, anchor
        rect.AnchoredPosition, rect.SizeDelta = Vector2(box[1], box[2]), Vector2(box[3], box[4])
    else
        rect.AnchorMin, rect.AnchorMax, rect.SizeDelta = Vector2(0, 0), Vector2(1, 1), Vector2(0, 0)
    end
    return object
end

-- `sprite` is one of the packaged ones, such as "start/rounded" or "pk/0".
function Ui.Image(parent, name, box, sprite, color)
    local image = Ui.Node(parent, name, box):AddComponent(Ploxa.Image)
    if sprite then image.Sprite, image.Type = Ploxa.Resources.LoadSprite(sprite), Ploxa.ImageType.Sliced end
    if color then image.Color = color end
    return image
end

-- A sprite in its own proportions. Gives its transform.
function Ui.Picture(parent, sprite, x, y, height)
    local picture = Ui.Image(parent, "picture", { x, y, 0, 0 }, sprite)
    local size = picture.Sprite.Rect
    picture.Transform.SizeDelta = Vector2(height * size.width / size.height, height)
    return picture.Transform
end

function Ui.Label(parent, text, box, size, color, alignment)
    local label = Ui.Node(parent, "label", box):AddComponent(Ploxa.Text)
    label.Text, label.FontSize, label.Color = text, size, color or Ui.Cream
    label.Alignment, label.RaycastTarget = alignment or Ploxa.TextAnchor.MiddleCenter, false
    return label
end

function Ui.OnClick(object, handler)
    object:AddComponent(Ploxa.Button)
    EventTriggerListener.Get(object).onLuaClick = handler
end

function Ui.Button(parent, caption, box, onClick)
    local object = Ui.Image(parent, caption, box, "start/button").SceneObject
    Ui.Label(object, caption, { 0, 3, box[3], box[4] }, box[4] * 2 // 5, Ui.Ink).FontStyle = Ploxa.FontStyle.Bold
    Ui.OnClick(object, onClick)
    return object
end

-- With the children Viewport and Viewport/Content. The content hangs from the top, as wide as the view and without height.
function Ui.ScrollView(parent, name, box, color)
    local object = color and Ui.Image(parent, name, box, "start/rounded", color).SceneObject or Ui.Node(parent, name, box)
    local viewport = Ui.Node(object, "Viewport")
    viewport:AddComponent(Ploxa.RectMask)
    -- What scrolls keeps clear of a background's round corners.
    if color then viewport.Transform.SizeDelta = Vector2(0, -24) end
    local view, content = object:AddComponent(Ploxa.ScrollView), Ui.Node(viewport, "Content").Transform
    content.AnchorMin, content.Pivot = Vector2(0, 1), Vector2(0, 1)
    view.Viewport, view.Content = viewport.Transform, content
    return view
end

function Ui.Backdrop(root) return Ui.Image(root, "backdrop", nil, "start/backdrop") end

return Ui
