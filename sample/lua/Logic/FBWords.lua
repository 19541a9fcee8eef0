-- The words that the host's filter masks. It asks once, at start-up.
FBWords = {}

function FBWords.GetWords() return "笨蛋$外挂$idiot" end
