Network = { Start = function() end, Unload = function() end, OnSocket = function() end }
