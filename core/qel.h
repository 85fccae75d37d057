/*
 * qel.h - public interface of the command concentrator (qel.dll).
 *
 * Every request to a channel, and its reply, is one fixed 1116-byte Orvex
 * record. The same bytes travel through a channel module's Cmd entry point,
 * through the named pipe between processes and through the raw-record
 * export, so the layout below is a wire format: little-endian, packed,
 * fixed to the byte.
 *
 * Usable from C and C++.
 */
#ifndef QEL_H
#define QEL_H

#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* qel.dll's exports are the list in core/qel.def, and that list alone:
 * inside the library the declarations carry no attribute. */
#if defined(QEL_BUILDING_DLL)
#define QELAPI
#else
#define QELAPI __declspec(dllimport)
#endif

/* ------------------------------------------------------------------------
 * The record
 * ---------------------------------------------------------------------- */

#define ORVEX_MAGIC      0xFA250200u
#define ORVEX_SIZE       1116u
#define ORVEX_ID_LEN     9          /* 8 characters and a zero */
#define ORVEX_TEXT_OFFSET 76        /* the long text runs from arbID on */
#define ORVEX_TEXT_LEN   1040       /* bytes from offset 76 to the end */
#define ORVEX_FILENAME_LEN 1031

#pragma pack(push, 1)
typedef struct Orvex {
    uint64_t qwReserved[3];     /*   0: zero as built, never interpreted */
    uint32_t dwMagic;           /*  24: ORVEX_MAGIC */
    uint32_t dwSize;            /*  28: valid bytes from offset 0 */
    int32_t  dwChannel;         /*  32: core channel number, -1 as built */
    uint32_t ctCmd;             /*  36: command code; state in a GetState reply */
    uint32_t cfFlags;           /*  40: which optional fields are valid */
    int32_t  lSpeed;            /*  44: speed, 0x7FFFFFFF = not set */
    uint32_t dwVideoChannels;   /*  48: track masks, 0xFFFFFFFF = all */
    uint32_t dwAudioChannels;   /*  52 */
    uint32_t dwInfoChannels;    /*  56 */
    uint32_t dwCmdAlt;          /*  60: value code, ms time or other handle */
    int32_t  dwPosition;        /*  64: position or value, -1 = not set */
    int32_t  dwStart;           /*  68: in point, or a value's minimum */
    int32_t  dwEnd;             /*  72: out point, or a value's maximum */
    char     arbID[ORVEX_ID_LEN];            /*  76: clip id */
    char     szFileName[ORVEX_FILENAME_LEN]; /*  85: second text */
} Orvex;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(Orvex) == 1116, "Orvex is 1116 bytes");
static_assert(offsetof(Orvex, qwReserved) == 0, "qwReserved");
static_assert(offsetof(Orvex, dwMagic) == 24, "dwMagic");
static_assert(offsetof(Orvex, dwSize) == 28, "dwSize");
static_assert(offsetof(Orvex, dwChannel) == 32, "dwChannel");
static_assert(offsetof(Orvex, ctCmd) == 36, "ctCmd");
static_assert(offsetof(Orvex, cfFlags) == 40, "cfFlags");
static_assert(offsetof(Orvex, lSpeed) == 44, "lSpeed");
static_assert(offsetof(Orvex, dwVideoChannels) == 48, "dwVideoChannels");
static_assert(offsetof(Orvex, dwAudioChannels) == 52, "dwAudioChannels");
static_assert(offsetof(Orvex, dwInfoChannels) == 56, "dwInfoChannels");
static_assert(offsetof(Orvex, dwCmdAlt) == 60, "dwCmdAlt");
static_assert(offsetof(Orvex, dwPosition) == 64, "dwPosition");
static_assert(offsetof(Orvex, dwStart) == 68, "dwStart");
static_assert(offsetof(Orvex, dwEnd) == 72, "dwEnd");
static_assert(offsetof(Orvex, arbID) == 76, "arbID");
static_assert(offsetof(Orvex, szFileName) == 85, "szFileName");
#else
typedef char qel_orvex_size_check[(sizeof(Orvex) == 1116) ? 1 : -1];
typedef char qel_orvex_text_check[(offsetof(Orvex, arbID) == 76 &&
                                   offsetof(Orvex, szFileName) == 85) ? 1 : -1];
#endif

/* Not-set values */
#define qelSpeedNotSet   0x7FFFFFFF
#define qelMaskAll       0xFFFFFFFFu
#define qelNotSet        (-1)

/* ------------------------------------------------------------------------
 * Command codes (ctCmd); a GetState reply carries the state the same way
 * ---------------------------------------------------------------------- */
enum {
    ctStop = 0,
    ctPause = 1,
    ctPlay = 2,
    ctRecord = 3,
    ctRecordStop = 4,
    ctEject = 5,
    ctTransfer = 6,
    ctInsert = 7,
    ctBlank = 8,
    ctDelete = 9,
    ctTrim = 10,
    ctChanSelect = 11,
    ctGetState = 12,
    ctSetState = 13,
    ctGetValue = 14,
    ctSetValue = 15,
    ctValueSupport = 16,
    ctError = 17,
    ctTerminate = 18,
    ctAbort = 19,
    ctSwitchClip = 21
};

/* ------------------------------------------------------------------------
 * Flag bits (cfFlags); bits not listed pass through unchanged
 * ---------------------------------------------------------------------- */
#define cfDeferred     0x00000001u
#define cfAtMs         0x00000002u
#define cfAtMsAux      0x00000004u
#define cfSpeed        0x00000010u
#define cfChannels     0x00000020u
#define cfPosition     0x00000040u
#define cfPositionRel  0x00000080u
#define cfStart        0x00000100u
#define cfStartRel     0x00000200u
#define cfEnd          0x00000400u
#define cfEndRel       0x00000800u
#define cfClipAll      0x00001000u
#define cfClipID       0x00002000u
#define cfCmdAlt       0x00010000u
#define cfPlayAtSpeed  0x00020000u
#define cfTagDirect    0x00040000u
#define cfAbsoluteTC   0x00080000u
#define cfRipple       0x00200000u
#define cfLoop         0x00400000u
#define cfSilent       0x02000000u
#define cfToTape       0x10000000u

/* position test of the edit pairing */
#define cfPositionMask (cfPosition | cfStart | cfEnd)

/* ------------------------------------------------------------------------
 * Speed scale: 65520 is normal forward play
 * ---------------------------------------------------------------------- */
#define qelSpeedPlay   65520
#define qelSpeedFast   655200
#define qelSpeedMax    5896800

/* Timecode types (value code 8) */
#define tct24fps   1
#define tctNDF     2
#define tctDF      4
#define tctPAL     8
#define tct50      16
#define tct5994    32
#define tct60      64
#define tct100ths  68

/* Clip modes (value code 0x10001) */
#define VTRMode    0
#define ClipMode   1
#define SingleMode 2

/* ------------------------------------------------------------------------
 * Value codes named by more than one subsystem (dwCmdAlt of GetValue,
 * SetValue and ValueSupport). Codes of a single subsystem live with it.
 * ---------------------------------------------------------------------- */
#define gsTcType            8
#define gsMBOpen            157
#define gsMBCreate          158
#define gsMBClose           159
#define gsMBFileCount       160
#define gsMBFileName        161
#define gsMBFileRemove      162
#define gsMBFileAdd         163
#define gsMBTag             165
#define gsMBSetTag          166
#define gsMBDefaultTags     167
#define gsMBFileRename      168
#define gsMBReplayMark      169
#define gsMBName            170
#define gsMBDump            171
#define gsMBCheckRecord     172
#define gsVideoHeight       700
#define gsVideoWidth        701
#define gsVideoBits         722
#define gsFrameRate         724
#define gsFrameScale        725
#define gsVideoFileType     727
#define gsVideoCompression  731
#define gsEditReset         733
#define gsRecordDir         1004
#define gsRecordFilePath    1005
#define gsProcessText       64000
#define gsProcessValue      64001
#define gsClipMode          0x10001
#define gsLastChangeMs      0x10004
#define gsRecordFile        100004

/* ------------------------------------------------------------------------
 * Core result codes (returned, never stored in the record)
 * ---------------------------------------------------------------------- */
#define qelErrModuleInit    ((int32_t)0xE803F001u)
#define qelErrChannelRange  ((int32_t)0xE8031001u)
#define qelQuitReturned     ((int32_t)0x0A0A0A0Au)

/* Core channel numbers */
#define qelChannelIntFirst  0
#define qelChannelExtFirst  64
#define qelChannelNetFirst  128
#define qelChannelSlots     256
#define qelChannelSync      0x10000
#define qelChannelSync2     0x10001

/* ------------------------------------------------------------------------
 * Fixed words shared with whatever sends the guarded requests. The
 * library reads site overrides of the guard words from the configuration
 * store; these are the defaults.
 * ---------------------------------------------------------------------- */

/* Terminate request (ctCmd 18): words in dwCmdAlt, dwPosition, dwStart,
 * the guard text from offset 76, the exit word in dwEnd. */
#define QEL_TERMINATE_GUARD1     0x51454C54u   /* "QELT" */
#define QEL_TERMINATE_GUARD2     0x45524D31u
#define QEL_TERMINATE_GUARD3     0x0DDBA11Eu
#define QEL_TERMINATE_GUARD_TEXT "QELTerminate"   /* exactly 12 characters */
#define QEL_TERMINATE_EXIT_WORD  0x45584954u   /* "EXIT": end the process */

/* System commands (SetValue, value code in dwCmdAlt) */
#define gsSysCloseApp   0x7FFF0000u
#define gsSysRestart    0x7FFF0001u
#define gsSysWipeDrive  0x7FFF0002u
#define gsSysInstall    0x7FFF0003u

#define QEL_CLOSEAPP_GUARD1      0x434C4F53u   /* dwPosition */
#define QEL_CLOSEAPP_GUARD2      0x45415050u   /* dwStart */
#define QEL_CLOSEAPP_GUARD3      0x57494E44u   /* dwEnd */
#define QEL_RESTART_GUARD1       0x52455354u   /* dwPosition */
#define QEL_RESTART_GUARD2       0x4152544Du   /* dwStart */
#define QEL_RESTART_SEL_SHUTDOWN 0x53485554u   /* dwEnd: shut down */
#define QEL_RESTART_SEL_REBOOT   0x5245424Fu   /* dwEnd: restart */
#define QEL_INSTALL_GUARD1       0x494E5354u   /* dwPosition */
#define QEL_INSTALL_GUARD2       0x414C4C21u   /* dwStart */
#define QEL_INSTALL_GUARD3       0x53455455u   /* dwEnd */

/* Wipe drive guards, shared with the channel module that serves it */
#define kWipeGuard1              0x57495045u
#define kWipeGuard2              0x44524956u

/* Named pipe: this prefix followed at once by the GUID in braces */
#define QEL_PIPE_PREFIX  "\\\\.\\pipe\\qelOrvex"
#define QEL_PIPE_GUID    "{6B1E0C52-3F7A-4D19-9E4B-2A8C5D7F0B31}"
#define QEL_PIPE_NAME    QEL_PIPE_PREFIX QEL_PIPE_GUID

/* ------------------------------------------------------------------------
 * Record functions
 * ---------------------------------------------------------------------- */

/* Fills the record: zero everywhere, magic, size 1116, channel -1, the
 * command, speed not set, all masks, dwCmdAlt 0xFFFFFFFF, positions -1.
 * A null pointer does nothing. */
QELAPI void InitCmdRecord(Orvex *record, uint32_t command);

/* Copies a clip id: 8 characters padded with spaces, control characters
 * (1-31) as spaces, then a zero. 0 on success, -1 for a null destination,
 * -2 for a null source; nothing is written on failure. */
QELAPI int32_t CopyClipName(char *destination, const char *source);

/* ------------------------------------------------------------------------
 * Lifecycle exports
 *
 * Order: qelInit (or qelInitInt), qelStart, qelOpen of each channel, qelCmd
 * and qelConfigure, qelClose, qelQuit at the end. qelOpen initialises and
 * starts the library itself when that was not done; in process its first
 * call also opens every channel (unless DisableOpenAllChannels is set),
 * which makes the library's folder the process's current folder for good
 * and prints "All channels opened, READY" on standard output. qelQuit
 * prints "Closing/Exiting.." and "QEL command concentrator sub-system
 * exited" there, qelInitInt its start banner and version line.
 *
 * Threads: qelInit, qelInitInt, qelStart and qelQuit on one thread, at the
 * start and the end, with no other thread's request running. qelOpen from
 * any thread (opens take turns); qelCmd, qelConfigure and qelClose from any
 * thread at once, unserialised. A pipe client makes one exchange at a time.
 *
 * A pipe client whose server ended the connection stays failed (qelCmd -1)
 * until qelQuit; the next qelOpen or request after it connects again, or
 * runs the modules in process when no server answers by then.
 * ---------------------------------------------------------------------- */

/* Initialises the concentrator: a pipe client when a server answers the
 * probe, else loads and initialises the channel modules. 0, qelErrModuleInit
 * or -1. */
QELAPI int32_t qelInit(void);

/* As qelInit, without the external and serial-control modules; writes a
 * start banner first. */
QELAPI int32_t qelInitInt(void);

/* Starts the modules (in process); 0 in a pipe client. */
QELAPI int32_t qelStart(void);

/* Opens a core channel; -1 asks for the late start. The result is the
 * handle callers keep for qelCmd and qelClose. */
QELAPI int64_t qelOpen(int32_t channel);

/* Sends one record to an opened channel; the module answers in the record.
 * qelQuitReturned after an accepted terminate request. */
QELAPI int32_t qelCmd(int64_t channel, Orvex *record);

/* Opens the module's settings dialog for a core channel. */
QELAPI int32_t qelConfigure(int32_t channel, intptr_t config);

/* Closes an opened channel. */
QELAPI int32_t qelClose(int64_t channel);

/* Quits the concentrator (or closes the client pipe), saves the store. */
QELAPI int32_t qelQuit(void);

/* 1 when this process runs the channel modules, 0 for a pipe client. */
QELAPI int32_t qelIsInProcess(void);

QELAPI int32_t qelSaveRegistry(void);
QELAPI int32_t qelLoadRegistry(void);

/* Resets this program's configuration keys to their defaults. */
QELAPI int32_t vqelLoadDefaultRegistry(void);

/* ------------------------------------------------------------------------
 * Service mode and the pipe server
 * ---------------------------------------------------------------------- */

/* Value code the pipe server answers itself: GetValue gives dwPosition 1
 * (a pipe service answers); SetValue with dwPosition 0 stops the server,
 * any other value starts it. Never routed to a channel. */
#define gsPipeService 1100000u

/* Enters service mode, initialises and starts the channel modules and the
 * pipe server, which opens every channel it can. 0 on success, the
 * initialisation's or start's non-zero result, or -1 when the pipe server
 * could not start. Called by the hosting service, and by qelInit and
 * qelInitInt when EnableAppPipeServer is set. */
QELAPI int32_t __qelInitService(void);

/* Closes the metabase, stops the pipe server (its connections end, its
 * channels close) and quits the modules; the quit's result. Service mode
 * stays set until qelQuit. */
QELAPI int32_t __qelQuitService(void);

/* Hooks of the pipe's start and stop requests; both return 0. */
QELAPI int32_t qelStartService(void);
QELAPI int32_t qelStopService(void);

/* ------------------------------------------------------------------------
 * Router: value codes it serves itself and the host ping
 * ---------------------------------------------------------------------- */

/* Value codes (dwCmdAlt) */
#define gsSerialControl  1016       /* with cfCmdAlt: to the serial-control module */
#define gsGpiIn          0x10005    /* sync channel GPI input */
#define gsFrontEndApp    1100006    /* front-end application id, set and read */
#define gsUntrimmedText  1100013    /* keeps the blanks of the second text */

/* Front-end application ids (gsFrontEndApp); the close command closes the
 * first top-level window whose title begins with the named text. */
#define qelAppBrevant     1         /* "Brevant" */
#define qelAppBrevantVL   2         /* "BrevantVL" */
#define qelAppFrontPanel  4         /* "Korvane VTR Front Panel Interface" */
#define qelAppHalcyra     8         /* "Halcyra" */
#define qelAppMirelake    16        /* "MirelakeLIVE!": also enables the replay reset */
#define qelAppVossel      32        /* "Vossel" */

/* The guard words of the system commands are read, at each command, from
 * these "QEL\Config" settings (written back with the constants above when
 * missing): CloseAppGuard1-3, RestartGuard1-2, RestartShutdownWord,
 * RestartRebootWord, InstallGuard1-3. A command with wrong words answers
 * dwPosition -2 and still goes to the channel. */

/* Sends one ICMP echo of 32 bytes to a dotted IPv4 address (time to live
 * 30) and waits at most timeoutMs. 1 when exactly one successful echo came
 * back from that address with the data as sent, else 0; a host name or any
 * text that is not a dotted address gives 0 without sending anything. The
 * second argument is ignored. */
QELAPI int32_t qelPing(const char *address, int32_t unused, uint32_t timeoutMs);

#ifdef __cplusplus
}
#endif

#endif /* QEL_H */
