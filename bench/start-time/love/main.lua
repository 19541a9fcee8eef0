-- The reference engine's start: a picture of the whole window and a line of text, then three frames and the end.
local picture, font, frames = nil, nil, 0

function love.load()
    local data = love.image.newImageData(1280, 720)
    data:mapPixel(function(x, y) return x / 1280, y / 720, 0.5, 1 end)
    picture = love.graphics.newImage(data)
    font = love.graphics.newFont(24)
end

function love.draw()
    love.graphics.draw(picture, 0, 0)
    love.graphics.setFont(font)
    love.graphics.print("Torvane start time, the same line in both", 40, 40)
end

function love.update()
    frames = frames + 1
    if frames == 3 then love.event.quit() end
end
