-- Prepares the session that run_ardour_gui.py opens in Ardour's GUI, run by
-- ardour7-lua (the headless Lua session tool) on the dummy audio back end:
-- one stereo track with the VST 3 plug-in on it. Argument: the session
-- folder. Reports go to standard error, one a line: "DONE" at the end,
-- "FAIL <why>" on the way out. (Automation modes are set in the GUI: Ardour
-- never loads a lane in "Write" from a session file.)

local folder = arg[1]
local name = "drift"

local function say(line)
    io.stderr:write(line .. "\n")
    io.stderr:flush()
end

local function fail(why)
    say("FAIL " .. why)
    if Session ~= nil then
        close_session()
    end
    os.exit(1)
end

if create_session(folder, name, 48000) == nil then
    fail("no session")
end
local tracks = Session:new_audio_track(2, 2, nil, 1, "Drift", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true, false)
if tracks:size() ~= 1 then
    fail("no track")
end
local processor = ARDOUR.LuaAPI.new_plugin(Session, "Driftchamber", ARDOUR.PluginType.VST3, "")
if processor:isnil() then
    fail("Ardour finds no VST3 plug-in named Driftchamber")
end
if tracks:front():add_processor_by_index(processor, -1, nil, true) ~= 0 then
    fail("the plug-in is not inserted")
end
if Session:save_state("", false, false, false, false, false) ~= 0 then
    fail("the session is not saved")
end
close_session()
say("DONE")
