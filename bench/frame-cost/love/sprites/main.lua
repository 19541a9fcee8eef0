package.path = "../?.lua;" .. package.path
require "common"

local sprite, sprites = nil, {}

function love.load()
    Setup()
    local data = love.image.newImageData(24, 24)
    data:mapPixel(function(x, y) return 1, x / 24, y / 24, 1 end)
    sprite = love.graphics.newImage(data)
    for i = 1, 2000 do sprites[i] = { x = (i * 37) % 1280, y = (i * 91) % 720, dx = (i % 7) - 3, dy = (i % 5) - 2 } end
end

function love.update()
    Pace()
    for _, s in ipairs(sprites) do s.x, s.y = (s.x + s.dx) % 1280, (s.y + s.dy) % 720 end
    Count()
end

function love.draw()
    Background()
    for _, s in ipairs(sprites) do love.graphics.draw(sprite, s.x, s.y) end
end
