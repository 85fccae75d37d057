// Reading a media file's headers: RIFF AVI and our text descriptor.
#include "fileward_internal.h"
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include <vector>
#include <string>

// AVI headers sit at the front of the file; the movie data that follows
// is never needed, so a bounded read suffices.
static const DWORD kHeaderReadLimit = 4u << 20;

static uint32_t le32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static uint16_t le16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }

// Packs four characters with the first in the lowest byte, which is how le32 sees them in a file;
// UYVY gives 0x59565955. The text must hold at least four characters.
static uint32_t fourccLow(const char *s)
{
    return (uint32_t)(uint8_t)s[0] | ((uint32_t)(uint8_t)s[1] << 8) |
           ((uint32_t)(uint8_t)s[2] << 16) | ((uint32_t)(uint8_t)s[3] << 24);
}

// The mirrored packing, first character in the highest byte, for the fourcc-be key; UYVY gives
// 0x55595659.
static uint32_t fourccHigh(const char *s)
{
    return ((uint32_t)(uint8_t)s[0] << 24) | ((uint32_t)(uint8_t)s[1] << 16) |
           ((uint32_t)(uint8_t)s[2] << 8) | (uint32_t)(uint8_t)s[3];
}

// Reads from the start of the file up to the limit: a 100 KB file whole, a 10 MB file only its
// first 4194304 bytes. fileSize still gets the full size.
static bool readFront(HANDLE h, std::vector<uint8_t> &out, uint64_t *fileSize)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size))
        return false;
    *fileSize = (uint64_t)size.QuadPart;
    DWORD want = size.QuadPart > kHeaderReadLimit ? kHeaderReadLimit : (DWORD)size.QuadPart;
    out.resize(want);
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(h, zero, NULL, FILE_BEGIN))
        return false;
    DWORD got = 0;
    // An empty file skips the read and succeeds with an empty vector, which both parsers then
    // reject.
    if (want && !ReadFile(h, out.data(), want, &got, NULL))
        return false;
    // A short read leaves got below want; shrink so the parsers see just the bytes that arrived.
    out.resize(got);
    return true;
}

// Carries what aviWalk has gathered through its recursion. A strh chunk fills pendingType and the
// timing fields, and the strf chunk after it uses them.
struct AviState {
    MediaFile *f;
    uint32_t pendingType;   // fccType of the last strh, 0 when none
    uint32_t scale, rate, length, start, handler;
    uint32_t videoStreams, audioStreams, otherStreams;
    bool haveVideo, haveAudio;
};

// Counts the pending stream by type and copies the format of the first video and the first audio
// stream. A stream whose format is too short is counted but leaves the place open for a later one.
static void aviStreamFormat(AviState &st, const uint8_t *p, uint32_t n)
{
    if (st.pendingType == fourccLow("vids")) {
        st.videoStreams++;
        if (!st.haveVideo && n >= 40) {
            MFVIDEOINFO &v = st.f->video;
            memcpy(&v.bmiHeader, p, 40);
            uint32_t extra = n - 40 < sizeof(v.bmiExtra) ? n - 40 : sizeof(v.bmiExtra);
            memcpy(v.bmiExtra, p + 40, extra);
            v.dwScale = st.scale;
            v.dwRate = st.rate;
            v.dwLength = st.length;
            v.dwStart = st.start;
            v.dwHandler = st.handler;
            st.haveVideo = true;
        }
    } else if (st.pendingType == fourccLow("auds")) {
        st.audioStreams++;
        if (!st.haveAudio && n >= 16) {
            MFAUDIOINFO &a = st.f->audio;
            a.wFormatTag = le16(p);
            a.nChannels = le16(p + 2);
            a.nSamplesPerSec = le32(p + 4);
            a.nAvgBytesPerSec = le32(p + 8);
            a.nBlockAlign = le16(p + 12);
            a.wBitsPerSample = le16(p + 14);
            a.dwScale = st.scale;
            a.dwRate = st.rate;
            a.dwLength = st.length;
            st.haveAudio = true;
        }
    } else if (st.pendingType) {
        st.otherStreams++;
    }
    // Cleared so that a second strf without its own strh isn't counted as another stream.
    st.pendingType = 0;
}

// Walks the chunks of one list body; returns false on a malformed chunk.
static bool aviWalk(AviState &st, const uint8_t *p, uint32_t n, int depth)
{
    uint32_t pos = 0;
    while (pos + 8 <= n) {
        uint32_t id = le32(p + pos);
        uint32_t size = le32(p + pos + 4);
        const uint8_t *body = p + pos + 8;
        uint32_t room = n - pos - 8;
        if (id == fourccLow("LIST")) {
            // The size counts the four type bytes, so a smaller value is malformed; the check also
            // keeps the subtraction for inner from wrapping.
            if (size < 4)
                return false;
            if (room < 4)
                return true;        // the file ends inside the list's header
            uint32_t type = le32(body);
            if (type == fourccLow("movi"))
                return true;        // the headers are over
            // When the list claims more than the buffer holds, walk what is there: size 5000 with
            // room 1000 gives inner 996.
            uint32_t inner = (size > room ? room : size) - 4;
            // Depth starts at 0, so lists nested beyond four levels are stepped over and not
            // walked, which bounds the recursion.
            if (depth < 4 && !aviWalk(st, body + 4, inner, depth + 1))
                return false;
            if (size > room)
                return true;        // cut off by the read limit
        } else {
            // Other chunks that are cut short just end the walk, but a cut strh or strf would lose
            // a stream's description, so it fails the parse.
            if (size > room)
                return id != fourccLow("strh") && id != fourccLow("strf");
            if (id == fourccLow("strh") && size >= 36) {
                st.pendingType = le32(body);
                st.handler = le32(body + 4);
                st.scale = le32(body + 20);
                st.rate = le32(body + 24);
                st.start = le32(body + 28);
                st.length = le32(body + 32);
            } else if (id == fourccLow("strf")) {
                aviStreamFormat(st, body, size);
            } else if (id == fourccLow("avih") && size >= 40) {
                st.f->info.dwFrames = le32(body + 16);
            }
        }
        // RIFF pads odd chunks to an even length without counting the pad byte: size 7 advances
        // 16. The checks above keep size within room, so pos can't wrap.
        pos += 8 + size + (size & 1);
    }
    return true;
}

static bool parseAvi(MediaFile *f, const std::vector<uint8_t> &b)
{
    if (b.size() < 12 || le32(b.data()) != fourccLow("RIFF") || le32(b.data() + 8) != fourccLow("AVI "))
        return false;
    AviState st;
    memset(&st, 0, sizeof(st));
    st.f = f;
    if (!aviWalk(st, b.data() + 12, (uint32_t)b.size() - 12, 0))
        return false;
    if (!st.videoStreams && !st.audioStreams && !st.otherStreams && !f->info.dwFrames)
        return false;       // no hdrl at all
    f->info.dwFormat = MF_FORMAT_AVI;
    f->info.dwVideoStreams = st.videoStreams;
    f->info.dwAudioStreams = st.audioStreams;
    f->info.dwOtherStreams = st.otherStreams;
    if (!f->info.dwFrames)
        f->info.dwFrames = f->video.dwLength;
    return true;
}

// Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0, so 010 is 8. The whole text
// must be a number. The low 32 bits are kept, so -1080 becomes 0xFFFFFBC8 and turns back into
// -1080 when cast to LONG.
static bool parseNumber(const std::string &text, uint32_t *out)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    const char *s = text.c_str();
    long long v;
    if (s[0] == '-')
        v = strtoll(s, &end, 0);
    else
        v = (long long)strtoull(s, &end, 0);
    if (!end || *end)
        return false;
    *out = (uint32_t)v;
    return true;
}

// Keys may come in any order and a repeated key takes its last value; a value that can't be read
// rejects the whole file.
static bool parseDescriptor(MediaFile *f, const std::vector<uint8_t> &b)
{
    std::string text(b.begin(), b.end());
    static const char kHead[] = "FWDESC 1";
    if (text.compare(0, sizeof(kHead) - 1, kHead) != 0)
        return false;
    size_t nl = text.find('\n');
    std::string head = text.substr(0, nl);
    while (!head.empty() && (head.back() == '\r' || head.back() == ' '))
        head.pop_back();
    if (head != kHead)
        return false;
    uint32_t format = MF_FORMAT_DESCRIPTOR, video = 0, audio = 0, other = 0;
    MFVIDEOINFO &v = f->video;
    MFAUDIOINFO &a = f->audio;
    v.bmiHeader.biSize = 40;
    v.bmiHeader.biPlanes = 1;
    while (nl != std::string::npos) {
        size_t next = text.find('\n', nl + 1);
        std::string line = text.substr(nl + 1, next == std::string::npos ? std::string::npos : next - nl - 1);
        nl = next;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t sp = line.find_first_of(" \t=");
        if (line.empty() || line[0] == '#' || sp == std::string::npos)
            continue;
        std::string key = line.substr(0, sp);
        std::string val = line.substr(line.find_first_not_of(" \t=", sp) == std::string::npos
                                          ? line.size() : line.find_first_not_of(" \t=", sp));
        uint32_t n = 0;
        if (key == "fourcc" || key == "fourcc-be") {
            if (val.size() >= 2 && val.front() == '"' && val.back() == '"')
                val = val.substr(1, val.size() - 2);
            // Four characters count as a code only if they aren't a number: 2vuy is packed as
            // characters, 1234 stays the number 1234. The test for a leading 0 and a digit sends
            // 0100 to the number branch, where it is octal 64.
            if (val.size() == 4 && !(val[0] == '0' && isdigit((unsigned char)val[1])) &&
                !parseNumber(val, &n))
                n = key == "fourcc" ? fourccLow(val.c_str()) : fourccHigh(val.c_str());
            else if (!parseNumber(val, &n))
                return false;
            v.bmiHeader.biCompression = n;
            continue;
        }
        // Parsed before the key is looked at, so an unknown key is ignored but still needs a
        // numeric value.
        if (!parseNumber(val, &n))
            return false;
        if (key == "format") format = n;
        else if (key == "video") video = n;
        else if (key == "audio") audio = n;
        else if (key == "other") other = n;
        else if (key == "width") v.bmiHeader.biWidth = (LONG)n;
        else if (key == "height") v.bmiHeader.biHeight = (LONG)n;
        else if (key == "bits") v.bmiHeader.biBitCount = (WORD)n;
        else if (key == "rate") v.dwRate = n;
        else if (key == "scale") v.dwScale = n;
        else if (key == "frames") v.dwLength = n;
        else if (key == "samplerate") a.nSamplesPerSec = n;
        else if (key == "channels") a.nChannels = (uint16_t)n;
        else if (key == "samplebits") a.wBitsPerSample = (uint16_t)n;
    }
    // Derived after the loop because the keys come in any order. 2 channels of 16 bits at 48000
    // give block 4 and 192000 bytes a second; rate over scale is then the 48000 sample rate.
    if (audio) {
        a.wFormatTag = 1;
        a.nBlockAlign = (uint16_t)(a.nChannels * (a.wBitsPerSample / 8));
        a.nAvgBytesPerSec = a.nBlockAlign * a.nSamplesPerSec;
        a.dwScale = a.nBlockAlign;
        a.dwRate = a.nAvgBytesPerSec;
    }
    f->info.dwFormat = format;
    f->info.dwVideoStreams = video;
    f->info.dwAudioStreams = audio;
    f->info.dwOtherStreams = other;
    f->info.dwFrames = v.dwLength;
    return true;
}

// Tries AVI first, then the descriptor. The name and size are filled in even when neither parser
// accepts the file, so callers go by valid.
void mfParse(MediaFile *f)
{
    if (f->parsed)
        return;
    // Set before the read, so a failed read is not tried again.
    f->parsed = true;
    std::vector<uint8_t> front;
    uint64_t size = 0;
    if (!readFront(f->file.get(), front, &size))
        return;
    memset(&f->info, 0, sizeof(f->info));
    memset(&f->video, 0, sizeof(f->video));
    memset(&f->audio, 0, sizeof(f->audio));
    f->valid = parseAvi(f, front);
    if (!f->valid) {
        // parseAvi may have filled part of the records before it gave up, and parseDescriptor
        // relies on zeros for keys that are missing.
        memset(&f->info, 0, sizeof(f->info));
        memset(&f->video, 0, sizeof(f->video));
        memset(&f->audio, 0, sizeof(f->audio));
        f->valid = parseDescriptor(f, front);
    }
    f->info.qwFileSize = size;
    strcpy(f->info.szName, f->path);
    f->video.dwFormat = f->info.dwFormat;
}

// The questions take the address of the caller's handle variable; a caller
// that passes the handle itself is understood too (it names an open file,
// which no address of a variable does).
static MediaFile *fileOf(MFHANDLE *handle)
{
    // Tried first so that a handle passed directly is never dereferenced.
    if (MediaFile *direct = mfLookup((MFHANDLE)handle))
        return direct;
    return handle ? mfLookup(*handle) : nullptr;
}

extern "C" int32_t mfChannels(MFHANDLE *handle, uint32_t *video, uint32_t *audio, uint32_t *other)
{
    MediaFile *f = fileOf(handle);
    if (!f)
        return -1;
    mfParse(f);
    if (!f->valid)
        return -1;
    if (video)
        *video = f->info.dwVideoStreams;
    if (audio)
        *audio = f->info.dwAudioStreams;
    if (other)
        *other = f->info.dwOtherStreams;
    return 0;
}

// Returns -1 for an unknown handle, a stream below 1 or an unreadable file, and 1 when the asked
// stream isn't described. The check for 1 comes before the copies, so the outputs are then
// untouched. Asking with file alone gives 0 for stream 2 too.
extern "C" int32_t mfGetFileInfo(MFHANDLE *handle, int32_t stream, MFFILEINFO *file,
                                 MFVIDEOINFO *video, MFAUDIOINFO *audio, void *reserved)
{
    (void)reserved;
    MediaFile *f = fileOf(handle);
    if (!f || stream < 1)
        return -1;
    mfParse(f);
    if (!f->valid)
        return -1;
    // Only the first stream of each kind is described.
    if ((video && (stream > 1 || !f->info.dwVideoStreams)) ||
        (audio && (stream > 1 || !f->info.dwAudioStreams)))
        return 1;
    if (file)
        *file = f->info;
    if (video)
        *video = f->video;
    if (audio)
        *audio = f->audio;
    return 0;
}

// Takes the last four characters of a name, in upper or lower case; jpeg and tiff stand without a
// dot because it falls outside those four.
extern "C" int32_t mfIsStillExtension(const char *lastFour)
{
    static const char *const kStill[] = {".bmp", ".jpg", "jpeg", ".png", ".tga", ".tif",
                                         "tiff", ".dpx", ".exr", ".gif", ".cin", ".sgi"};
    if (!lastFour)
        return 0;
    char e[5];
    for (int i = 0; i < 4; i++) {
        if (!lastFour[i])
            return 0;
        e[i] = (char)tolower((unsigned char)lastFour[i]);
    }
    e[4] = 0;
    for (const char *s : kStill)
        if (strcmp(e, s) == 0)
            return 1;
    return 0;
}
