// qelPing: one ICMP echo to a dotted IPv4 address.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
#include <string.h>
#include "qel.h"
#include "koutil.h"
#include "scoped.h"

static const DWORD kPingDataSize = 32;

// Strict dotted notation: four decimal parts of 0-255. A host name or any
// other form is refused before anything is sent.
static bool parseDotted(const char *text, IPAddr *address)
{
    if (!text)
        return false;
    unsigned char parts[4];
    const char *p = text;
    for (int i = 0; i < 4; i++) {
        if (*p < '0' || *p > '9')
            return false;
        unsigned value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (unsigned)(*p - '0');
            if (++digits > 3 || value > 255)
                return false;
            p++;
        }
        parts[i] = (unsigned char)value;
        if (i < 3) {
            if (*p != '.')
                return false;
            p++;
        }
    }
    if (*p != 0)
        return false;
    memcpy(address, parts, 4); // network byte order
    return true;
}

extern "C" int32_t qelPing(const char *address, int32_t, uint32_t timeoutMs)
{
    IPAddr target;
    if (!parseDotted(address, &target))
        return 0;
    UniqueHandleOf<HANDLE, BOOL, IcmpCloseHandle, noneIsInvalid> icmp(IcmpCreateFile());
    if (!icmp)
        return 0;

    char *data = (char *)KOAlloc(kPingDataSize);
    DWORD replySize = sizeof(ICMP_ECHO_REPLY) + (kPingDataSize > 8 ? kPingDataSize : 8);
    char *reply = (char *)KOAlloc(replySize);
    int32_t result = 0;
    if (data && reply) {
        memset(data, 'S', kPingDataSize);
        IP_OPTION_INFORMATION options = {};
        options.Ttl = 30;
        options.Tos = 0;
        options.Flags = 0;
        options.OptionsSize = 0;
        options.OptionsData = NULL;
        DWORD count = IcmpSendEcho(icmp.get(), target, data, (WORD)kPingDataSize, &options, reply, replySize,
                                   timeoutMs);
        const ICMP_ECHO_REPLY *echo = (const ICMP_ECHO_REPLY *)reply;
        // only a successful echo from the address pinged counts
        if (count == 1 && echo->Status == IP_SUCCESS && echo->Address == target) {
            result = 1;
            const char *back = (const char *)echo->Data;
            WORD size = echo->DataSize;
            // more data than sent, or data outside the reply buffer, is no
            // echo of ours
            if (size > kPingDataSize ||
                (size > 0 && (back < reply || back + size > reply + replySize)))
                size = 0, result = 0;
            for (WORD i = 0; i < size; i++) {
                if (back[i] != 'S') {
                    result = 0;
                    break;
                }
            }
        }
    }
    KOFree(data);
    KOFree(reply);
    return result;
}
