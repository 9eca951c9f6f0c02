-- One step of the Ardour session check, run by ardour7-lua (the headless
-- Lua session tool) on the dummy audio back end; run_ardour_session.py
-- drives it and compares what it prints. Arguments: the session folder, the
-- plug-in type ("VST3" or "LXVST"), the step ("create" or "reopen") and,
-- for "create", the parameter to set and its value.
--
-- Every report is one line on standard error (standard output is buffered
-- and lost if the tool crashes): "PARAM <stage> <index> <default> <value>
-- <name>", "SET <index> <value>", "DONE" at the end, "FAIL <why>" on the
-- way out.

local folder, kind, step, setIndex, setValue = arg[1], arg[2], arg[3], tonumber(arg[4]), tonumber(arg[5])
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

local types = {VST3 = ARDOUR.PluginType.VST3, LXVST = ARDOUR.PluginType.LXVST}
if types[kind] == nil then
    fail("unknown plug-in type " .. tostring(kind))
end

-- Every control input of the inserted plug-in: its descriptor's default
-- ("normal") and the value Ardour holds for it.
local function report(stage, insert)
    local plugin = insert:plugin(0)
    for i = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_is_input(i) and plugin:parameter_is_control(i) then
            local _, d = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
            local descriptor = d[2]
            local value = ARDOUR.LuaAPI.get_plugin_insert_param(insert, i, false)
            say(string.format("PARAM %s %d %.9g %.9g %s", stage, i, descriptor.normal, value, descriptor.label))
        end
    end
end

-- Rolls the transport for about seconds of audio, then stops it.
local function play(seconds)
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    local waited = 0
    while not Session:transport_rolling() and waited < 100 do
        ARDOUR.LuaAPI.usleep(100000)
        waited = waited + 1
    end
    if not Session:transport_rolling() then
        fail("the transport does not roll")
    end
    ARDOUR.LuaAPI.usleep(math.floor(seconds * 1000000))
    Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    waited = 0
    while Session:transport_rolling() and waited < 100 do
        ARDOUR.LuaAPI.usleep(100000)
        waited = waited + 1
    end
end

local function save(snapshot)
    if Session:save_state(snapshot, false, false, false, false, false) ~= 0 then
        fail("the session is not saved")
    end
end

-- Ardour finds VST 2 modules only in its own folders, unless told where.
local lxvst = os.getenv("DRIFT_LXVST_PATH")
if lxvst ~= nil and lxvst ~= "" then
    ARDOUR.config():set_plugin_path_lxvst(lxvst)
end

if step == "create" then
    if create_session(folder, name, 48000) == nil then
        fail("no session")
    end
    local tracks = Session:new_audio_track(2, 2, nil, 1, "Drift", ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true, false)
    if tracks:size() ~= 1 then
        fail("no track")
    end
    local track = tracks:front()
    local processor = ARDOUR.LuaAPI.new_plugin(Session, "Driftchamber", types[kind], "")
    if processor:isnil() then
        fail("Ardour finds no " .. kind .. " plug-in named Driftchamber")
    end
    if track:add_processor_by_index(processor, -1, nil, true) ~= 0 then
        fail("the plug-in is not inserted")
    end
    local insert = processor:to_insert()
    report("insert", insert)
    play(1.0)
    report("played", insert)
    if not ARDOUR.LuaAPI.set_processor_param(processor, setIndex, setValue) then
        fail("the parameter is not set")
    end
    say(string.format("SET %d %.9g", setIndex, setValue))
    play(0.5)
    report("set", insert)
    save("")
elseif step == "reopen" then
    if load_session(folder, name) == nil then
        fail("the saved session does not open")
    end
    local track = Session:route_by_name("Drift")
    if track:isnil() then
        fail("the track is gone")
    end
    local processor = track:nth_plugin(0)
    if processor:isnil() then
        fail("the plug-in is gone")
    end
    local insert = processor:to_insert()
    report("reopened", insert)
    play(0.5)
    report("replayed", insert)
    -- The state as this instance gives it back, beside the first save.
    save("reopened")
else
    fail("unknown step " .. tostring(step))
end
close_session()
say("DONE")
