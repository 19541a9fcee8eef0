local Lobby = {}

function Lobby.Open(root)
    StartCoroutine(function()
        WaitForSeconds(0.5)
        print(("[Sample] %s open after %d frames"):format(root.Name, Time.FrameCount))
    end)
end

return Lobby
