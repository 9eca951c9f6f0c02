-- A Lua action hook of Ardour's GUI, installed by run_ardour_gui.py in the
-- test's own ui_scripts file: the body of the hook's factory, called with
-- its arguments table ({folder = <control folder>, index = <parameter>})
-- and giving back the callback Ardour runs on its signals. On the GUI's
-- tenth-of-a-second timer it carries out the words the test writes to
-- <folder>/command, one at a time, and reports each step as a line of
-- <folder>/status:
--
--   (on its own, once the session is up) "write <state>": the parameter's
--       automation of the track's plug-in set to "Write";
--   "roll"  -> "rolling": the transport rolls;
--   "stop"  -> "saved": the transport stopped and the session saved.
--
-- (Quitting is the test's, by Ctrl+Q: a hook that quits Ardour returns into
-- a Lua state that Ardour has freed on the way.)
--
-- Anything that goes wrong is a "FAIL <why>" line.

local args = ...
local folder, index = args["folder"], tonumber(args["index"])
local done, busy, failed = {}, false, false

local function say(line)
    local file = io.open(folder .. "/status", "a")
    if file ~= nil then
        file:write(line .. "\n")
        file:close()
    end
end

local function command()
    local file = io.open(folder .. "/command", "r")
    if file == nil then
        return nil
    end
    local word = file:read("l")
    file:close()
    return word
end

local function control()
    local route = Session:route_by_name("Drift")
    if route:isnil() then
        return nil
    end
    local processor = route:nth_plugin(0)
    if processor:isnil() then
        return nil
    end
    local c = processor:to_automatable():automation_control(
        Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index), false)
    if c:isnil() then
        return nil
    end
    return c
end

local function step()
    if done["write"] == nil then
        local c = control()
        if c == nil then
            return
        end
        c:set_automation_state(ARDOUR.AutoState.Write)
        done["write"] = true
        say("write " .. tostring(c:automation_state() == ARDOUR.AutoState.Write))
        return
    end
    local word = command()
    if word == "roll" and done["roll"] == nil then
        if not Session:transport_rolling() then
            Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
            return
        end
        done["roll"] = true
        say("rolling")
    elseif word == "stop" and done["stop"] == nil then
        if Session:transport_rolling() then
            Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
            return
        end
        done["stop"] = true
        if Session:save_state("", false, false, false, false, false) ~= 0 then
            say("FAIL the session is not saved")
        else
            say("saved")
        end
    end
end

return function(signal, ...)
    if signal ~= LuaSignal.LuaTimerDS or Session == nil or busy or failed then
        return
    end
    busy = true
    local ok, why = pcall(step)
    busy = false
    if not ok then
        failed = true
        say("FAIL " .. tostring(why))
    end
end
