-- The entry module. The host calls Main once, and then requires Logic/Game and Logic/Network.

function Main()
    math.randomseed(os.time())
    print("[Sample] Main on " .. _VERSION)
end
