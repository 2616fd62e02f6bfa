-- Artificial intelligence of the robots.
--
-- The game calls GeneralAICallback for a robot now and then with:
--   message     a text the game passes along (unused here)
--   robot       the robot's index
--   pathPoint   the index of the path point it is heading for, -1 without a path
--   pointCount  the number of points on its path, 0 without a path
--   target      the index of its target, -1 without one
--   angle       degrees from the robot's forward direction to its waypoint
--
-- The game offers these functions:
--   LogMessage(value)                 prints a line on the console
--   ReturnControllerState(steering, throttle, handBrake, reverse, vehicle)
--                                     drives the robot's vehicle (throttle -1 is full ahead)
--   PickRandomLocationOnMap()         calls SetRandPosition(x, y, z) with the ground under the camera
--   SetWaypoint(x, z, robot)          sends the robot along a path to (x, z)
--   SetTarget(...)                    reserved

-- How far around the camera a new destination may lie, in world units.
local WanderRadius = 400

-- Steering reaches full lock at this many degrees off course.
local FullLockAngle = 45

-- The destination SetRandPosition last chose.
DestinationX = 0
DestinationZ = 0

function SetRandPosition(x, y, z)
    DestinationX = x + math.random(-WanderRadius, WanderRadius)
    DestinationZ = z + math.random(-WanderRadius, WanderRadius)
    return 0
end

local function Clamp(value, low, high)
    if value < low then return low end
    if value > high then return high end
    return value
end

function GeneralAICallback(message, robot, pathPoint, pointCount, target, angle)
    if pathPoint < 0 or pathPoint >= pointCount then
        -- No path, or the end of it reached: stand still and choose where to go next.
        PickRandomLocationOnMap()
        SetWaypoint(DestinationX, DestinationZ, robot)
        ReturnControllerState(0, 0, true, false, robot)
        return 0
    end

    -- Wrap the angle into -180 .. 180 and steer towards the waypoint,
    -- slowing down in sharp turns.
    local offCourse = math.fmod(angle + 540, 360) - 180
    local steering = Clamp(offCourse / FullLockAngle, -1, 1)
    local throttle = -1 + 0.6 * math.abs(steering)
    ReturnControllerState(steering, throttle, false, false, robot)
    return 0
end
