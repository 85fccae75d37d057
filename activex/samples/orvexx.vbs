' Drives one channel of the recorder through the OrvexX control.
'   cscript //nologo orvexx.vbs [ProgID] [channel]
' Prints one line per step and a summary line at the end.
Option Explicit
Dim progId, channel, ctl, channels, speed, play, playState, seek, position, stopRc, stopState

progId = "VEDU.OrvexX"
channel = 0
If WScript.Arguments.Count > 0 Then progId = WScript.Arguments(0)
If WScript.Arguments.Count > 1 Then channel = CLng(WScript.Arguments(1))

Set ctl = CreateObject(progId)
channels = ctl.GetMaxChannels()
WScript.Echo "channels: " & channels
If ctl.SetCurChannel(channel) <> 0 Then Err.Raise 1, "orvexx.vbs", "channel " & channel & " is busy"
WScript.Echo "channel " & ctl.GetCurChannel() & ": " & ctl.GetCurChannelName() & _
             " (type " & ctl.GetCurChannelType() & ")"

speed = ctl.PercentageToQELSpeed(50.0)
play = ctl.PlayAtSpeed(speed, -1)
ctl.UpdateStatus
playState = ctl.GetCurState()
WScript.Echo "play at " & ctl.QELSpeedToPercentage(speed) & "%: " & play & ", " & playState

seek = ctl.Seek(250)
ctl.UpdateStatus
position = ctl.GetPosition()
WScript.Echo "seek 250: " & seek & ", at " & position

stopRc = ctl.Stop()
ctl.UpdateStatus
stopState = ctl.GetCurState()
WScript.Echo "stop: " & stopRc & ", " & stopState

WScript.Echo "SUMMARY progid=" & progId & " channel=" & ctl.GetCurChannel() & _
             " channels=" & channels & " speed=" & speed & " play=" & playState & _
             " position=" & position & " stop=" & stopState & " version=" & ctl.GetQELVersion()
Set ctl = Nothing
