// The FourCC tables. Each list holds spans of values (lo to hi, both
// included); a single code is a span of one. Codes stand as their four
// characters in the byte order they are accepted in: a code accepted in both
// orders is listed once for each, as two values.
#include "fourcc.h"
#include <stddef.h>

// Holds the code lists and rules that turn a file's format into a file type, test it against a
// channel's codec setting, and choose the settings a channel needs for it. Lists are arrays of
// inclusive spans searched from the front. Several serve both the acceptance test and the settings
// lookup, so editing a shared list changes both answers. The lookup takes the first row that names
// the code and falls back to a catch-all row. The tables are constant, and results leave through
// return values and the caller's pointers.
struct FccSpan {
    uint32_t lo, hi;
};

// Low-byte-first (AVI, DirectShow): the first character in the least
// significant byte.
static constexpr uint32_t fccLowFirst(const char (&c)[5])
{
    // Going through uint8_t stops a character above 0x7F from sign-extending into the higher
    // bytes. The array reference of size 5 takes four characters plus the terminator, so a literal
    // of another length does not compile.
    return (uint32_t)(uint8_t)c[0] | (uint32_t)(uint8_t)c[1] << 8 | (uint32_t)(uint8_t)c[2] << 16 |
           (uint32_t)(uint8_t)c[3] << 24;
}

// High-byte-first (QuickTime types): the first character in the most
// significant byte.
static constexpr uint32_t fccHighFirst(const char (&c)[5])
{
    // For "dvcp" the bytes 64 76 63 70 keep their reading order, giving 0x64766370.
    return (uint32_t)(uint8_t)c[0] << 24 | (uint32_t)(uint8_t)c[1] << 16 | (uint32_t)(uint8_t)c[2] << 8 |
           (uint32_t)(uint8_t)c[3];
}

// These checks fix both byte orders at compile time; a swapped shift would otherwise build and
// simply stop codes from matching.
static_assert(fccLowFirst("dvsd") == 0x64737664u, "low-byte-first order");
static_assert(fccHighFirst("dvcp") == 0x64766370u, "high-byte-first order");

// Expands to a brace initialiser for one FccSpan with equal ends, so single codes and ranges go
// through the same comparison.
#define LO(c) {fccLowFirst(c), fccLowFirst(c)}
#define HI(c) {fccHighFirst(c), fccHighFirst(c)}
// A range works in this order because the last character is the lowest byte: "xd5a" to "xd5f" is
// exactly six values. Low-byte-first, the last character is the top byte, and such a span would
// also take in a huge number of unrelated values.
#define HI_SPAN(first, last) {fccHighFirst(first), fccHighFirst(last)}
// A code given by its value, not by characters.
#define NUM(v) {(uint32_t)(v), (uint32_t)(v)}

// The array length is deduced from the list, so adding an entry needs no count elsewhere. Both
// ends match, and the order of entries does not affect the result.
template <size_t N> static bool inList(const FccSpan (&list)[N], uint32_t v)
{
    for (const FccSpan &s : list)
        if (v >= s.lo && v <= s.hi)
            return true;
    return false;
}

// The DV codes of the file-type choice.
static const FccSpan kDvFourcc[] = {
    LO("dv50"), LO("DVH1"), LO("dv25"), LO("DVHD"), LO("CDVH"), LO("dvhd"), LO("dvsd"),
    HI("AVd1"), HI("AVdv"), HI("dv1n"), HI("dv1p"), HI("dv5n"), HI("dv5p"), HI("dvc "), HI("dvcp"),
    HI("dvfn"), HI("dvfp"), HI("dvh5"), HI("dvh6"), HI("dvhp"), HI("dvhq"), HI("dvpn"), HI("dvpp"),
};

// The general list: codec bits 0x4, 0x80 and, less two codes, 0x1000000.
static const FccSpan kGeneral[] = {
    NUM(0x6770EA6D), NUM(0x6770EAED),
    LO("avr "), LO("v210"), LO("mD10"), LO("I420"), LO("mD30"), LO("mD40"), LO("dv50"), LO("M701"),
    LO("mg01"), LO("DVH1"), LO("mgc1"), LO("mgv1"), LO("mg02"), LO("YV12"), LO("I1A2"), LO("P1A2"),
    LO("P7A2"), LO("yuV2"), LO("YUY2"), LO("mgc2"), LO("mpg2"), LO("mgv2"), LO("yuv2"), LO("H264"),
    LO("mc25"), LO("dv25"), LO("mv25"), LO("mc35"), LO("mv35"), LO("CDV5"), LO("mc17"), LO("mv17"),
    LO("CDVC"), LO("HDYC"), LO("CFHD"), LO("DVHD"), LO("MDVF"), LO("JPEG"), LO("ImJG"), LO("MJPG"),
    LO("mJPG"), LO("CDVH"), LO("MPGI"), LO("TVMJ"), LO("AVDN"), LO("MPGP"), LO("MMES"), LO("AJYU"),
    LO("CDCV"), LO("J2GV"), LO("YUNV"), LO("UYNV"), LO("IYUV"), LO("UYVY"), LO("J2G_"), LO("mjpa"),
    LO("cfhd"), LO("dvhd"), LO("dvsd"), LO("AJJf"), LO("mpeg"), LO("mjpg"), LO("AVRn"), LO("avrn"),
    LO("mmes"), LO("AJAv"), LO("mpgv"), LO("cyuv"),
    HI("3d08"), HI("3d10"), HI("601N"), HI("601P"), HI("AV10"), HI("AVDJ"), HI("AVRn"), HI("AVd0"),
    HI_SPAN("AVd2", "AVd9"), HI("AVdn"), HI("AVin"), HI("CFHD"), HI("HDS4"), HI("HDSR"), HI("HDYC"),
    HI("ImJG"), HI("UYVY"), HI("Y10g"), HI("ai12"), HI("ai13"), HI("ai15"), HI("ai16"), HI("ai1p"),
    HI("ai1q"), HI("ai52"), HI("ai53"), HI("ai55"), HI("ai56"), HI("ai5p"), HI("ai5q"), HI("ap4h"),
    HI("apch"), HI("apcn"), HI("apco"), HI("apcs"), HI("avc1"), HI("avr "), HI("dmb1"), HI("dnxh"),
    HI("koNT"), HI("koPA"), HI("kont"), HI("kopa"), HI("dv1n"), HI("dv1p"), HI("dv5n"), HI("dv5p"),
    HI("dvc "), HI("dvcp"), HI("dvfn"), HI("dvfp"), HI("dvh2"), HI("dvh3"), HI("dvh5"), HI("dvh6"),
    HI("dvhp"), HI("dvhq"), HI("dvpn"), HI("dvpp"), HI("dvr1"), HI_SPAN("hdv1", "hdv9"), HI("hdva"),
    HI("jpeg"), HI("mjpa"), HI("mjpb"), HI("mp4v"), HI("mx3n"), HI("mx3p"), HI("mx4n"), HI("mx4p"),
    HI("mx5n"), HI("mx5p"), HI("v210"), HI("xd59"), HI_SPAN("xd5a", "xd5f"),
    HI_SPAN("xdv1", "xdv9"), HI_SPAN("xdva", "xdvf"), HI("yuV2"), HI("yuv2"),
};

// The 8-bit list: the codec row of 8-bit material.
static const FccSpan kEightBit[] = {
    NUM(0x6770EA6D), NUM(0x6770EAED),
    LO("avr "), LO("mD10"), LO("mD30"), LO("mD40"), LO("mg01"), LO("mgc1"), LO("mgv1"), LO("mg02"),
    LO("YV12"), LO("I1A2"), LO("P1A2"), LO("P7A2"), LO("yuV2"), LO("YUY2"), LO("mgc2"), LO("mpg2"),
    LO("mgv2"), LO("yuv2"), LO("mc25"), LO("mv25"), LO("mc35"), LO("mv35"), LO("mc17"), LO("mv17"),
    LO("HDYC"), LO("JPEG"), LO("ImJG"), LO("MJPG"), LO("mJPG"), LO("MPGI"), LO("TVMJ"), LO("MPGP"),
    LO("MMES"), LO("AJYU"), LO("YUNV"), LO("UYNV"), LO("IYUV"), LO("UYVY"), LO("mjpa"), LO("AJJf"),
    LO("mpeg"), LO("mjpg"), LO("AVRn"), LO("avrn"), LO("mmes"), LO("AJAv"), LO("mpgv"), LO("cyuv"),
    HI("601N"), HI("601P"), HI("AVDJ"), HI("AVRn"), HI("HDYC"), HI("ImJG"), HI("UYVY"), HI("avc1"),
    HI("avr "), HI("dmb1"), HI("koNT"), HI("koPA"), HI("kont"), HI("kopa"), HI("dvr1"),
    HI_SPAN("hdv1", "hdv9"), HI("hdva"), HI("jpeg"), HI("mjpa"), HI("mjpb"), HI("mp4v"), HI("mx3n"),
    HI("mx3p"), HI("mx4n"), HI("mx4p"), HI("mx5n"), HI("mx5p"), HI("xd59"), HI_SPAN("xd5a", "xd5f"),
    HI_SPAN("xdv1", "xdv9"), HI_SPAN("xdva", "xdvf"), HI("yuV2"), HI("yuv2"),
};

// Lists that a codec bit accepts and that its codec row also names.

static const FccSpan kJ2kGv[] = {
    LO("J2GV"), LO("J2G_"),
};

static const FccSpan kHds[] = {
    HI("HDS4"), HI("HDSR"),
};

// Besides its own row, this list is what codec bit 0x400 subtracts from the 0x200 list. A code
// added here is therefore refused by 0x400.
static const FccSpan kDv50[] = {
    LO("dv50"), LO("CDV5"),
    HI("AVdv"), HI("dv5n"), HI("dv5p"),
};

// Comparison is by exact value, so upper and lower case need separate entries; "cfhd" is listed
// low-byte-first but not high-byte-first.
static const FccSpan kCineform[] = {
    LO("CFHD"), LO("cfhd"),
    HI("CFHD"),
};

// The span starts at "AVd2" and "AVd0" stands alone because "AVd1" belongs to the DV codes, in
// kCodecRow8. Joining them into one span would make this list accept it too.
static const FccSpan kDnxhd[] = {
    LO("AVDN"),
    HI("AV10"), HI("AVd0"), HI_SPAN("AVd2", "AVd9"), HI("AVdn"), HI("dnxh"),
};

// kMatch_0x2000 repeats these codes, so a channel set to 0x2000 takes them as well; a code added
// here does not reach that list by itself.
static const FccSpan kAvcIntra[] = {
    HI("AVin"), HI("ai12"), HI("ai13"), HI("ai15"), HI("ai16"), HI("ai1p"), HI("ai1q"), HI("ai52"),
    HI("ai53"), HI("ai55"), HI("ai56"), HI("ai5p"), HI("ai5q"),
};

static const FccSpan kProRes[] = {
    HI("ap4h"), HI("apch"), HI("apcn"), HI("apco"), HI("apcs"),
};

// This list and kV21a share codec bit 0x2000000, and the bit count decides between them: 10
// selects kV21a, other depths this one. The y308/y310 and v408/v410 pairs work the same way.
static const FccSpan k2vua[] = {
    HI("2vua"),
};

static const FccSpan kV21a[] = {
    HI("v21a"),
};

static const FccSpan kY308[] = {
    HI("y308"),
};

static const FccSpan kY310[] = {
    HI("y310"),
};

static const FccSpan kV408[] = {
    HI("v408"),
};

static const FccSpan kV410[] = {
    HI("v410"),
};

static const FccSpan k3d30[] = {
    HI("3d30"),
};

static const FccSpan k3d32[] = {
    HI("3d32"),
};

// What each codec bit accepts, where no codec row names the same list.

static const FccSpan kMatch_0x2[] = {
    LO("RGGB"), LO("GRBG"), LO("GBRG"), LO("BGGR"), LO("rggb"), LO("grbg"), LO("gbrg"), LO("bggr"),
    LO("si2k"),
};

// Covers the codes of kCodecRow2 and kJ2kGv together, since both rows lead to codec bit 0x8.
static const FccSpan kMatch_0x8[] = {
    LO("MJ2C"), LO("J22K"), LO("J24K"), LO("J2GV"), LO("J2G_"),
    HI("mjp2"),
};

// The codes of kCodecRow5 and kCodecRow7 together, so a 0x100 channel also plays files for which
// the lookup would choose 0x400.
static const FccSpan kMatch_0x100[] = {
    LO("dv25"), LO("CDCV"), LO("dvsd"),
    HI("dvc "), HI("dvcp"), HI("dvfn"), HI("dvfp"), HI("dvpn"), HI("dvpp"),
};

// The union of the four DV rows: kCodecRow5, kDv50, kCodecRow7 and kCodecRow8. A code added to one
// of those rows must be added here too, or channels set to 0x200, 0x400 or 0x800 will refuse it.
static const FccSpan kMatch_0x200[] = {
    LO("dv50"), LO("dv25"), LO("CDV5"), LO("DVHD"), LO("MDVF"), LO("CDVH"), LO("CDCV"), LO("dvhd"),
    LO("dvsd"),
    HI("AVd1"), HI("AVdv"), HI("dv5n"), HI("dv5p"), HI("dvc "), HI("dvcp"), HI("dvfn"), HI("dvfp"),
    HI("dvh2"), HI("dvh3"), HI("dvh5"), HI("dvh6"), HI("dvhp"), HI("dvhq"), HI("dvpn"), HI("dvpp"),
};

// Used twice: for codec bit 0x2000 itself and as the main part of the 10-bit list of 0x1000000. A
// change here affects both.
static const FccSpan kMatch_0x2000[] = {
    LO("v210"), LO("I1A2"), LO("P1A2"), LO("P7A2"), LO("yuV2"), LO("yuv2"), LO("HDYC"), LO("UYVY"),
    HI("AVin"), HI("CFHD"), HI("HDYC"), HI("ai12"), HI("ai13"), HI("ai15"), HI("ai16"), HI("ai1p"),
    HI("ai1q"), HI("ai52"), HI("ai53"), HI("ai55"), HI("ai56"), HI("ai5p"), HI("ai5q"), HI("v210"),
    HI("yuV2"), HI("yuv2"),
};

// The value compared is the bitmap header's compression field, which may hold a small number
// instead of four characters. Here 0 is a value that matches, not an end mark.
static const FccSpan kMatch_0x4000[] = {
    NUM(0), NUM(3), NUM(24),
};

// Codec bits 0x40000 and 0x400000 share this list. No row of the settings lookup yields either
// bit, so a channel gets them some other way.
static const FccSpan kMatch_0x40000[] = {
    NUM(0), NUM(3),
    HI("BGRA"),
};

static const FccSpan kMatch_0x80000[] = {
    LO("v210"), LO("yuv2"),
    HI("Y10g"), HI("v210"), HI("yuv2"),
};

static const FccSpan kMatch_0x100000[] = {
    NUM(0), NUM(3), NUM(32),
    HI("BGRA"),
};

static const FccSpan kMatch_0x200000[] = {
    NUM(0), NUM(3),
    HI("BGRA"), HI("RGBA"),
};

static const FccSpan kMatch_0x800000[] = {
    NUM(0), NUM(3), NUM(32),
    LO("CUVC"),
    HI("BGRA"),
};

// These are added to kMatch_0x2000, not used in its place, when a 0x1000000 channel runs at 10
// bits.
static const FccSpan kMatch_0x1000000_bits_10_extra[] = {
    LO("CFHD"), LO("cfhd"),
    HI("HDSR"), HI("Y10g"),
};

static const FccSpan kMatch_0x10000000_bits_10[] = {
    HI("3d10"), HI("CFHD"),
    LO("CFHD"), LO("cfhd"),
};

static const FccSpan kMatch_0x10000000_bits_12[] = {
    HI("3dGB"),
};

static const FccSpan kMatch_0x10000000_any_other_bits[] = {
    HI("3d08"), HI("CFHD"),
    LO("CFHD"), LO("cfhd"),
};

static const FccSpan kMatch_0x20000000[] = {
    LO("I420"), LO("yuv2"), LO("UYVY"),
    HI("yuv2"),
};

// The codes of kCodecRow33 plus "HDS4", whose own row kHds leads to 0x40 instead. A 0x40000000
// channel can thus play it without being switched.
static const FccSpan kMatch_0x40000000[] = {
    LO("L10R"), LO("L40R"),
    HI("HDS4"), HI("L10R"), HI("L40R"), HI("R10g"), HI("R10k"), HI("r10g"), HI("r10k"),
};

// The FourCCs of the codec rows that name a list of their own.

static const FccSpan kCodecRow1[] = {
    LO("RGGB"), LO("GRBG"), LO("GBRG"), LO("BGGR"), LO("rggb"), LO("grbg"), LO("gbrg"), LO("bggr"),
};

static const FccSpan kCodecRow2[] = {
    LO("MJ2C"), LO("J22K"), LO("J24K"),
    HI("mjp2"),
};

// The four DV rows keep the same file types and set 24 bits; they differ in the codec bit: 0x100
// for this one, then 0x200, 0x400 and 0x800.
static const FccSpan kCodecRow5[] = {
    LO("dv25"), LO("CDCV"),
    HI("dvpn"), HI("dvpp"),
};

static const FccSpan kCodecRow7[] = {
    LO("dvsd"),
    HI("dvc "), HI("dvcp"), HI("dvfn"), HI("dvfp"),
};

static const FccSpan kCodecRow8[] = {
    LO("DVHD"), LO("MDVF"), LO("CDVH"), LO("dvhd"),
    HI("AVd1"), HI("dvh2"), HI("dvh3"), HI("dvh5"), HI("dvh6"), HI("dvhp"), HI("dvhq"),
};

static const FccSpan kCodecRow10[] = {
    LO("v210"),
    HI("v210"),
};

static const FccSpan kCodecRow14[] = {
    HI("Y10g"),
};

static const FccSpan kCodecRow15[] = {
    NUM(3), NUM(24),
    HI("RGBA"),
};

// The depth splits this row: value 0 at 24 bits leads to codec 0x20, while at 16 or 32 bits it
// leads to 0x800000 with the depth set to 32.
static const FccSpan kCodecRow16[] = {
    NUM(0),
    HI("BGRA"), HI("24BG"),
};

static const FccSpan kCodecRow17[] = {
    NUM(32),
};

static const FccSpan kCodecRow18[] = {
    LO("CUVC"),
};

// Kept apart from the 8-bit list, though both give 8 bits and codec 0x1000000, because fewer file
// types are kept: type 4 becomes 2 here but stays 4 there.
static const FccSpan kCodecRow19[] = {
    LO("I420"),
};

static const FccSpan kCodecRow20[] = {
    LO("M701"),
};

static const FccSpan kCodecRow28[] = {
    HI("3d08"),
};

static const FccSpan kCodecRow29[] = {
    HI("3d10"),
};

static const FccSpan kCodecRow30[] = {
    HI("3dBG"), HI("3dGB"), HI("3dGR"), HI("3dRG"),
};

static const FccSpan kCodecRow33[] = {
    LO("L10R"), LO("L40R"),
    HI("L10R"), HI("L40R"), HI("R10g"), HI("R10k"), HI("r10g"), HI("r10k"),
};

#undef LO
#undef HI
#undef HI_SPAN
#undef NUM

uint32_t FileTypeByFormat(uint32_t format, uint32_t fourcc, bool *write)
{
    *write = true;
    switch (format) {
    case 3: case 61: case 138:
        return 1;
    case 65: case 66: case 67: case 70: case 77:
        return 4;
    case 74:
        return 8;
    case 106:
        return 0x80;
    case 42: case 104:
        return 0x100;
    case 105:
        return 0x200;
    case 12: case 99:
        return 0x400;
    case 10: case 29: case 98:
        return 0x800;
    case 18: case 101:
        return 0x1000;
    case 75: case 103: case 111:
        return 0x4000;
    case 162:
        return 0x100000;
    case 166:
        return 0x200000;
    case 178: case 179: case 181: case 195:
        return 0x8000000;
    // These format codes do not settle the type alone, so the FourCC decides: with format 73,
    // low-byte-first "dvsd" gives 0x40000 and "mpeg" gives 0x400000.
    case 73: case 110: case 127: case 134: case 135: case 163: case 167: case 172: case 186: case 192:
        return inList(kDvFourcc, fourcc) ? 0x40000 : 0x400000;
    // The 0 returned here is not a file type; the caller must check *write before storing it.
    case 69:
        *write = false;
        return 0;
    default:
        return 2;
    }
}

bool CodecMatchAccepts(uint32_t codecBit, uint32_t channelBits, uint32_t fourcc, uint32_t fileBits,
                       bool *hasRow)
{
    *hasRow = true;
    // The setting is compared as one whole value, not tested bit by bit, so a combination such as
    // 0x6 matches no case and reports that there is no list.
    switch (codecBit) {
    case 0x2: return inList(kMatch_0x2, fourcc);
    case 0x4: case 0x80: return inList(kGeneral, fourcc);
    case 0x8: return inList(kMatch_0x8, fourcc);
    case 0x10: case 0x1000: return inList(kCineform, fourcc);
    // The one case that looks at the file's own bit count; the others go by FourCC, some also by
    // the channel's depth.
    case 0x20: return fourcc == 0 && (fileBits == 24 || fileBits == 32);
    case 0x40: return inList(kHds, fourcc);
    case 0x100: return inList(kMatch_0x100, fourcc);
    case 0x200: case 0x800: return inList(kMatch_0x200, fourcc);
    // "dvsd" passes both tests and is accepted; "dv50" is in the first list but is then ruled out
    // by the second.
    case 0x400: return inList(kMatch_0x200, fourcc) && !inList(kDv50, fourcc);
    case 0x2000: return inList(kMatch_0x2000, fourcc);
    case 0x4000: return inList(kMatch_0x4000, fourcc);
    case 0x8000: return inList(kDnxhd, fourcc);
    case 0x10000: return inList(kAvcIntra, fourcc);
    case 0x20000: return inList(kProRes, fourcc);
    case 0x40000: case 0x400000: return inList(kMatch_0x40000, fourcc);
    case 0x80000: return inList(kMatch_0x80000, fourcc);
    case 0x100000: return inList(kMatch_0x100000, fourcc);
    case 0x200000: return inList(kMatch_0x200000, fourcc);
    case 0x800000: return inList(kMatch_0x800000, fourcc);
    case 0x1000000:
        // At 10 bits the general list does not apply: "MJPG" is accepted at 8 bits but refused at
        // 10, while "v210" is accepted at both.
        if (channelBits == 10)
            return inList(kMatch_0x2000, fourcc) || inList(kMatch_0x1000000_bits_10_extra, fourcc);
        return inList(kGeneral, fourcc) && !inList(kJ2kGv, fourcc);
    case 0x2000000:
        return channelBits == 10 ? inList(kV21a, fourcc)
                                 : inList(k2vua, fourcc);
    case 0x4000000:
        return channelBits == 10 ? inList(kY310, fourcc)
                                 : inList(kY308, fourcc);
    case 0x8000000:
        return channelBits == 10 ? inList(kV410, fourcc)
                                 : inList(kV408, fourcc);
    case 0x10000000:
        // Depth picks the list here. Depths without a case of their own, 8 among them, share the
        // default, so a new depth needs its case added before that.
        switch (channelBits) {
        case 10: return inList(kMatch_0x10000000_bits_10, fourcc);
        case 12: return inList(kMatch_0x10000000_bits_12, fourcc);
        case 30: return inList(k3d30, fourcc);
        case 32: return inList(k3d32, fourcc);
        default: return inList(kMatch_0x10000000_any_other_bits, fourcc);
        }
    case 0x20000000: return inList(kMatch_0x20000000, fourcc);
    case 0x40000000: return inList(kMatch_0x40000000, fourcc);
    // Sets an unknown codec setting apart from a plain refusal: both return false, but the file
    // check answers -1 for the first and treats the second as a mismatch.
    default:
        *hasRow = false;
        return false;
    }
}

namespace {
// Says what happens to the caller's bit count: set to the row's depth, left alone, reduced to 10
// or 8, or reduced to 24 or 32 with the codec chosen to suit.
enum BitsRule { kBitsFixed, kBitsUnchanged, kBitsDnx, kBitsRgb };

struct CodecRow {
    const FccSpan *codes;
    size_t count;
    uint32_t keep[9];       // zero-terminated; no file type is 0
    uint32_t defaultType;
    BitsRule rule;
    uint32_t bits;          // kBitsFixed: the depth
    uint32_t codec;         // kBitsRgb: the codec bit for 24
    uint32_t codecOther;    // kBitsRgb: the codec bit for any other count
};
}

// Fills two fields, pointer and count, from one name. The sizeof division needs a real array; with
// a pointer the count would be wrong.
#define ROW(list) list, sizeof(list) / sizeof(list[0])


// Values follow the field order of CodecRow. In the kDv50 row, file type 1 is kept but type 4
// becomes 2, the depth becomes 24 and codec 0x200 is returned. A code placed in two rows takes the
// settings of the earlier one.
static const CodecRow kCodecRows[] = {
    {ROW(kCodecRow1), {2, 0x100000, 0x8000000}, 2, kBitsFixed, 12, 0x2, 0},
    {ROW(kCodecRow2), {2, 0x200000, 0x800000}, 2, kBitsUnchanged, 0, 0x8, 0},
    {ROW(kJ2kGv), {1, 2, 4, 8, 0x80, 0x100, 0x400000, 0x800000}, 2, kBitsFixed, 8, 0x8, 0},
    {ROW(kHds), {2, 0x20}, 0x20, kBitsFixed, 10, 0x40, 0},
    {ROW(kCodecRow5), {1, 2, 0x40000, 0x80000, 0x400000}, 2, kBitsFixed, 24, 0x100, 0},
    {ROW(kDv50), {1, 2, 0x40000, 0x80000, 0x400000}, 2, kBitsFixed, 24, 0x200, 0},
    {ROW(kCodecRow7), {1, 2, 0x40000, 0x80000, 0x400000}, 2, kBitsFixed, 24, 0x400, 0},
    {ROW(kCodecRow8), {1, 2, 0x40000, 0x80000, 0x400000}, 2, kBitsFixed, 24, 0x800, 0},
    {ROW(kCineform), {1, 2, 0x4000}, 2, kBitsUnchanged, 0, 0x1000, 0},
    {ROW(kCodecRow10), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 10, 0x2000, 0},
    {ROW(kDnxhd), {2, 0x80, 0x80000}, 0x80000, kBitsDnx, 0, 0x8000, 0},
    {ROW(kAvcIntra), {2, 0x80, 0x2000, 0x400000}, 0x400000, kBitsFixed, 10, 0x10000, 0},
    {ROW(kProRes), {2}, 2, kBitsUnchanged, 0, 0x20000, 0},
    {ROW(kCodecRow14), {0x4000}, 0x4000, kBitsFixed, 10, 0x80000, 0},
    {ROW(kCodecRow15), {2, 0x80, 0x200}, 2, kBitsRgb, 0, 0x4000, 0x200000},
    {ROW(kCodecRow16), {1, 0x80, 0x400, 0x800}, 0x400, kBitsRgb, 0, 0x20, 0x800000},
    {ROW(kCodecRow17), {1, 0x80, 0x400}, 0x400, kBitsFixed, 32, 0x800000, 0},
    {ROW(kCodecRow18), {1}, 1, kBitsRgb, 0, 0x20, 0x800000},
    {ROW(kCodecRow19), {1, 2, 0x80}, 2, kBitsFixed, 8, 0x1000000, 0},
    {ROW(kCodecRow20), {1, 2, 4, 8, 0x10, 0x80, 0x100, 0x20000, 0x400000}, 2, kBitsFixed, 8, 0x1000000, 0},
    {ROW(kEightBit), {1, 2, 4, 8, 0x80, 0x100, 0x800000}, 2, kBitsFixed, 8, 0x1000000, 0},
    {ROW(k2vua), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 8, 0x2000000, 0},
    {ROW(kV21a), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 10, 0x2000000, 0},
    {ROW(kY308), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 8, 0x4000000, 0},
    {ROW(kY310), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 10, 0x4000000, 0},
    {ROW(kV408), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 8, 0x8000000, 0},
    {ROW(kV410), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 10, 0x8000000, 0},
    {ROW(kCodecRow28), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 8, 0x10000000, 0},
    {ROW(kCodecRow29), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 10, 0x10000000, 0},
    {ROW(kCodecRow30), {2, 0x80}, 2, kBitsFixed, 12, 0x10000000, 0},
    {ROW(k3d30), {2, 0x80}, 2, kBitsFixed, 30, 0x10000000, 0},
    {ROW(k3d32), {2, 0x80}, 2, kBitsFixed, 32, 0x10000000, 0},
    {ROW(kCodecRow33), {2, 0x4000}, 0x4000, kBitsFixed, 10, 0x40000000, 0},
};

// Any FourCC no row names.
static const CodecRow kOtherRow = {nullptr, 0, {1, 2, 0x80, 0x100}, 2, kBitsUnchanged, 0, 0x1000000, 0};

uint32_t FourccCodecLookup(uint32_t fourcc, uint32_t *type, uint32_t *bits)
{
    // Starting from the catch-all row means row is valid even when the search finds nothing, so
    // the code below needs no null check.
    const CodecRow *row = &kOtherRow;
    for (const CodecRow &r : kCodecRows) {
        bool hit = false;
        for (size_t i = 0; i < r.count && !hit; i++)
            hit = fourcc >= r.codes[i].lo && fourcc <= r.codes[i].hi;
        if (hit) {
            row = &r;
            break;
        }
    }
    bool keep = false;
    // The bound of 9 matters as well as the zero: the kCodecRow20 row fills all nine slots and has
    // no terminator, so stopping at zero alone would read on into defaultType.
    for (int i = 0; i < 9 && row->keep[i]; i++)
        keep = keep || *type == row->keep[i];
    if (!keep)
        *type = row->defaultType;
    switch (row->rule) {
    case kBitsFixed:
        *bits = row->bits;
        return row->codec;
    // *bits is not written on this path, so the caller must have put the file's depth there
    // beforehand.
    case kBitsUnchanged:
        return row->codec;
    // A depth of 10 stays; others, including 0 and 12, become 8.
    case kBitsDnx:
        *bits = *bits == 10 ? 10 : 8;
        return row->codec;
    case kBitsRgb:
    default:
        // The incoming depth is read here before it is replaced: 24 stays as it is and selects
        // codec, while 16 or 0 becomes 32 and selects codecOther.
        if (*bits == 24)
            return row->codec;
        *bits = 32;
        return row->codecOther;
    }
}
