// Drives one channel of the recorder through the OrvexX control.
//   cscript //nologo orvexx.js [ProgID] [channel]
// Prints one line per step and a summary line at the end.
var args = WScript.Arguments;
var progId = args.length > 0 ? args(0) : "VEDU.OrvexX";
var channel = args.length > 1 ? parseInt(args(1), 10) : 0;

var ctl = new ActiveXObject(progId);
var channels = ctl.GetMaxChannels();
WScript.Echo("channels: " + channels);
if (ctl.SetCurChannel(channel) != 0)
    throw new Error("channel " + channel + " is busy");
WScript.Echo("channel " + ctl.GetCurChannel() + ": " + ctl.GetCurChannelName() +
             " (type " + ctl.GetCurChannelType() + ")");

var speed = ctl.PercentageToQELSpeed(50.0);
var play = ctl.PlayAtSpeed(speed, -1);
ctl.UpdateStatus();
var playState = ctl.GetCurState();
WScript.Echo("play at " + ctl.QELSpeedToPercentage(speed) + "%: " + play + ", " + playState);

var seek = ctl.Seek(250);
ctl.UpdateStatus();
var position = ctl.GetPosition();
WScript.Echo("seek 250: " + seek + ", at " + position);

var stop = ctl.Stop();
ctl.UpdateStatus();
var stopState = ctl.GetCurState();
WScript.Echo("stop: " + stop + ", " + stopState);

WScript.Echo("SUMMARY progid=" + progId + " channel=" + ctl.GetCurChannel() +
             " channels=" + channels + " speed=" + speed + " play=" + playState +
             " position=" + position + " stop=" + stopState + " version=" + ctl.GetQELVersion());
