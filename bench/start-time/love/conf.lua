-- The window of the other engine's scene, as large as this program's: its default is 800 by 600.
function love.conf(t) t.window.width, t.window.height = 1280, 720 end
