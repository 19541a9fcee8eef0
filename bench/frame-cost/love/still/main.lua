package.path = "../?.lua;" .. package.path
require "common"

function love.load() Setup() end
function love.update() Pace() Count() end
function love.draw() Background() end
