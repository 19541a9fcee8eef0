-- The side-by-side scenes of bench/frame-cost: SCENE=still or SCENE=sprites, FRAMES counted after a warm-up.
function Main() end
