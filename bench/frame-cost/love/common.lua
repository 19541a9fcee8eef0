-- What both scenes of the reference engine share: a picture of the whole window and a line of text, and the count of
-- processor time and frames between the warm-up and the end, printed as the host prints its own.
local Frames, WarmUp = tonumber(os.getenv("FRAMES") or "300"), 60
local picture, font, counted, started = nil, nil, 0, nil

function Setup()
    local data = love.image.newImageData(1280, 720)
    data:mapPixel(function(x, y) return x / 1280, y / 720, 0.5, 1 end)
    picture = love.graphics.newImage(data)
    font = love.graphics.newFont(24)
end

function Background()
    love.graphics.draw(picture, 0, 0)
    love.graphics.setFont(font)
    love.graphics.print("Torvane frame cost, the same line in both", 40, 40)
end

-- Holds the frame rate to 30, as the host does.
local last = love.timer.getTime()
function Pace()
    local next = last + 1 / 30
    local now = love.timer.getTime()
    if next > now then love.timer.sleep(next - now) else next = now end
    last = next
end

function Count()
    counted = counted + 1
    if counted == WarmUp then started = { os.clock(), love.timer.getTime() } end
    if counted == WarmUp + Frames then
        local cpu, wall = os.clock() - started[1], love.timer.getTime() - started[2]
        print(string.format("frames %d cpu %.3f wall %.3f", Frames, cpu, wall))
        love.event.quit()
    end
end
