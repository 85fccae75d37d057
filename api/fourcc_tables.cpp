// The FourCC tables. Each list holds spans of values (lo to hi, both
// included); a single code is a span of one.
#include "fourcc.h"
#include <stddef.h>

struct FccSpan {
    uint32_t lo, hi;
};

template <size_t N> static bool inList(const FccSpan (&list)[N], uint32_t v)
{
    for (const FccSpan &s : list)
        if (v >= s.lo && v <= s.hi)
            return true;
    return false;
}

static const FccSpan kDvFourcc[] = {
    {0x30357664u, 0x30357664u}, // L 'dv50'
    {0x31485644u, 0x31485644u}, // L 'DVH1'
    {0x35327664u, 0x35327664u}, // L 'dv25'
    {0x44485644u, 0x44485644u}, // L 'DVHD'
    {0x48564443u, 0x48564443u}, // L 'CDVH'
    {0x64687664u, 0x64687664u}, // L 'dvhd'
    {0x64737664u, 0x64737664u}, // L 'dvsd'
    {0x41566431u, 0x41566431u}, // H 'AVd1'
    {0x41566476u, 0x41566476u}, // H 'AVdv'
    {0x6476316Eu, 0x6476316Eu}, // H 'dv1n'
    {0x64763170u, 0x64763170u}, // H 'dv1p'
    {0x6476356Eu, 0x6476356Eu}, // H 'dv5n'
    {0x64763570u, 0x64763570u}, // H 'dv5p'
    {0x64766320u, 0x64766320u}, // H 'dvc '
    {0x64766370u, 0x64766370u}, // H 'dvcp'
    {0x6476666Eu, 0x6476666Eu}, // H 'dvfn'
    {0x64766670u, 0x64766670u}, // H 'dvfp'
    {0x64766835u, 0x64766835u}, // H 'dvh5'
    {0x64766836u, 0x64766836u}, // H 'dvh6'
    {0x64766870u, 0x64766870u}, // H 'dvhp'
    {0x64766871u, 0x64766871u}, // H 'dvhq'
    {0x6476706Eu, 0x6476706Eu}, // H 'dvpn'
    {0x64767070u, 0x64767070u}, // H 'dvpp'
};
static const FccSpan kGeneral[] = {
    {0x6770EA6Du, 0x6770EA6Du}, // 0x6770EA6D
    {0x6770EAEDu, 0x6770EAEDu}, // 0x6770EAED
    {0x20727661u, 0x20727661u}, // L 'avr '
    {0x30313276u, 0x30313276u}, // L 'v210'
    {0x3031446Du, 0x3031446Du}, // L 'mD10'
    {0x30323449u, 0x30323449u}, // L 'I420'
    {0x3033446Du, 0x3033446Du}, // L 'mD30'
    {0x3034446Du, 0x3034446Du}, // L 'mD40'
    {0x30357664u, 0x30357664u}, // L 'dv50'
    {0x3130374Du, 0x3130374Du}, // L 'M701'
    {0x3130676Du, 0x3130676Du}, // L 'mg01'
    {0x31485644u, 0x31485644u}, // L 'DVH1'
    {0x3163676Du, 0x3163676Du}, // L 'mgc1'
    {0x3176676Du, 0x3176676Du}, // L 'mgv1'
    {0x3230676Du, 0x3230676Du}, // L 'mg02'
    {0x32315659u, 0x32315659u}, // L 'YV12'
    {0x32413149u, 0x32413149u}, // L 'I1A2'
    {0x32413150u, 0x32413150u}, // L 'P1A2'
    {0x32413750u, 0x32413750u}, // L 'P7A2'
    {0x32567579u, 0x32567579u}, // L 'yuV2'
    {0x32595559u, 0x32595559u}, // L 'YUY2'
    {0x3263676Du, 0x3263676Du}, // L 'mgc2'
    {0x3267706Du, 0x3267706Du}, // L 'mpg2'
    {0x3276676Du, 0x3276676Du}, // L 'mgv2'
    {0x32767579u, 0x32767579u}, // L 'yuv2'
    {0x34363248u, 0x34363248u}, // L 'H264'
    {0x3532636Du, 0x3532636Du}, // L 'mc25'
    {0x35327664u, 0x35327664u}, // L 'dv25'
    {0x3532766Du, 0x3532766Du}, // L 'mv25'
    {0x3533636Du, 0x3533636Du}, // L 'mc35'
    {0x3533766Du, 0x3533766Du}, // L 'mv35'
    {0x35564443u, 0x35564443u}, // L 'CDV5'
    {0x3731636Du, 0x3731636Du}, // L 'mc17'
    {0x3731766Du, 0x3731766Du}, // L 'mv17'
    {0x43564443u, 0x43564443u}, // L 'CDVC'
    {0x43594448u, 0x43594448u}, // L 'HDYC'
    {0x44484643u, 0x44484643u}, // L 'CFHD'
    {0x44485644u, 0x44485644u}, // L 'DVHD'
    {0x4656444Du, 0x4656444Du}, // L 'MDVF'
    {0x4745504Au, 0x4745504Au}, // L 'JPEG'
    {0x474A6D49u, 0x474A6D49u}, // L 'ImJG'
    {0x47504A4Du, 0x47504A4Du}, // L 'MJPG'
    {0x47504A6Du, 0x47504A6Du}, // L 'mJPG'
    {0x48564443u, 0x48564443u}, // L 'CDVH'
    {0x4947504Du, 0x4947504Du}, // L 'MPGI'
    {0x4A4D5654u, 0x4A4D5654u}, // L 'TVMJ'
    {0x4E445641u, 0x4E445641u}, // L 'AVDN'
    {0x5047504Du, 0x5047504Du}, // L 'MPGP'
    {0x53454D4Du, 0x53454D4Du}, // L 'MMES'
    {0x55594A41u, 0x55594A41u}, // L 'AJYU'
    {0x56434443u, 0x56434443u}, // L 'CDCV'
    {0x5647324Au, 0x5647324Au}, // L 'J2GV'
    {0x564E5559u, 0x564E5559u}, // L 'YUNV'
    {0x564E5955u, 0x564E5955u}, // L 'UYNV'
    {0x56555949u, 0x56555949u}, // L 'IYUV'
    {0x59565955u, 0x59565955u}, // L 'UYVY'
    {0x5F47324Au, 0x5F47324Au}, // L 'J2G_'
    {0x61706A6Du, 0x61706A6Du}, // L 'mjpa'
    {0x64686663u, 0x64686663u}, // L 'cfhd'
    {0x64687664u, 0x64687664u}, // L 'dvhd'
    {0x64737664u, 0x64737664u}, // L 'dvsd'
    {0x664A4A41u, 0x664A4A41u}, // L 'AJJf'
    {0x6765706Du, 0x6765706Du}, // L 'mpeg'
    {0x67706A6Du, 0x67706A6Du}, // L 'mjpg'
    {0x6E525641u, 0x6E525641u}, // L 'AVRn'
    {0x6E727661u, 0x6E727661u}, // L 'avrn'
    {0x73656D6Du, 0x73656D6Du}, // L 'mmes'
    {0x76414A41u, 0x76414A41u}, // L 'AJAv'
    {0x7667706Du, 0x7667706Du}, // L 'mpgv'
    {0x76757963u, 0x76757963u}, // L 'cyuv'
    {0x33643038u, 0x33643038u}, // H '3d08'
    {0x33643130u, 0x33643130u}, // H '3d10'
    {0x3630314Eu, 0x3630314Eu}, // H '601N'
    {0x36303150u, 0x36303150u}, // H '601P'
    {0x41563130u, 0x41563130u}, // H 'AV10'
    {0x4156444Au, 0x4156444Au}, // H 'AVDJ'
    {0x4156526Eu, 0x4156526Eu}, // H 'AVRn'
    {0x41566430u, 0x41566430u}, // H 'AVd0'
    {0x41566432u, 0x41566439u}, // H 'AVd2' to AVd9
    {0x4156646Eu, 0x4156646Eu}, // H 'AVdn'
    {0x4156696Eu, 0x4156696Eu}, // H 'AVin'
    {0x43464844u, 0x43464844u}, // H 'CFHD'
    {0x48445334u, 0x48445334u}, // H 'HDS4'
    {0x48445352u, 0x48445352u}, // H 'HDSR'
    {0x48445943u, 0x48445943u}, // H 'HDYC'
    {0x496D4A47u, 0x496D4A47u}, // H 'ImJG'
    {0x55595659u, 0x55595659u}, // H 'UYVY'
    {0x59313067u, 0x59313067u}, // H 'Y10g'
    {0x61693132u, 0x61693132u}, // H 'ai12'
    {0x61693133u, 0x61693133u}, // H 'ai13'
    {0x61693135u, 0x61693135u}, // H 'ai15'
    {0x61693136u, 0x61693136u}, // H 'ai16'
    {0x61693170u, 0x61693170u}, // H 'ai1p'
    {0x61693171u, 0x61693171u}, // H 'ai1q'
    {0x61693532u, 0x61693532u}, // H 'ai52'
    {0x61693533u, 0x61693533u}, // H 'ai53'
    {0x61693535u, 0x61693535u}, // H 'ai55'
    {0x61693536u, 0x61693536u}, // H 'ai56'
    {0x61693570u, 0x61693570u}, // H 'ai5p'
    {0x61693571u, 0x61693571u}, // H 'ai5q'
    {0x61703468u, 0x61703468u}, // H 'ap4h'
    {0x61706368u, 0x61706368u}, // H 'apch'
    {0x6170636Eu, 0x6170636Eu}, // H 'apcn'
    {0x6170636Fu, 0x6170636Fu}, // H 'apco'
    {0x61706373u, 0x61706373u}, // H 'apcs'
    {0x61766331u, 0x61766331u}, // H 'avc1'
    {0x61767220u, 0x61767220u}, // H 'avr '
    {0x646D6231u, 0x646D6231u}, // H 'dmb1'
    {0x646E7868u, 0x646E7868u}, // H 'dnxh'
    {0x6B6F4E54u, 0x6B6F4E54u}, // H 'koNT'
    {0x6B6F5041u, 0x6B6F5041u}, // H 'koPA'
    {0x6B6F6E74u, 0x6B6F6E74u}, // H 'kont'
    {0x6B6F7061u, 0x6B6F7061u}, // H 'kopa'
    {0x6476316Eu, 0x6476316Eu}, // H 'dv1n'
    {0x64763170u, 0x64763170u}, // H 'dv1p'
    {0x6476356Eu, 0x6476356Eu}, // H 'dv5n'
    {0x64763570u, 0x64763570u}, // H 'dv5p'
    {0x64766320u, 0x64766320u}, // H 'dvc '
    {0x64766370u, 0x64766370u}, // H 'dvcp'
    {0x6476666Eu, 0x6476666Eu}, // H 'dvfn'
    {0x64766670u, 0x64766670u}, // H 'dvfp'
    {0x64766832u, 0x64766832u}, // H 'dvh2'
    {0x64766833u, 0x64766833u}, // H 'dvh3'
    {0x64766835u, 0x64766835u}, // H 'dvh5'
    {0x64766836u, 0x64766836u}, // H 'dvh6'
    {0x64766870u, 0x64766870u}, // H 'dvhp'
    {0x64766871u, 0x64766871u}, // H 'dvhq'
    {0x6476706Eu, 0x6476706Eu}, // H 'dvpn'
    {0x64767070u, 0x64767070u}, // H 'dvpp'
    {0x64767231u, 0x64767231u}, // H 'dvr1'
    {0x68647631u, 0x68647639u}, // H 'hdv1' to hdv9
    {0x68647661u, 0x68647661u}, // H 'hdva'
    {0x6A706567u, 0x6A706567u}, // H 'jpeg'
    {0x6D6A7061u, 0x6D6A7061u}, // H 'mjpa'
    {0x6D6A7062u, 0x6D6A7062u}, // H 'mjpb'
    {0x6D703476u, 0x6D703476u}, // H 'mp4v'
    {0x6D78336Eu, 0x6D78336Eu}, // H 'mx3n'
    {0x6D783370u, 0x6D783370u}, // H 'mx3p'
    {0x6D78346Eu, 0x6D78346Eu}, // H 'mx4n'
    {0x6D783470u, 0x6D783470u}, // H 'mx4p'
    {0x6D78356Eu, 0x6D78356Eu}, // H 'mx5n'
    {0x6D783570u, 0x6D783570u}, // H 'mx5p'
    {0x76323130u, 0x76323130u}, // H 'v210'
    {0x78643539u, 0x78643539u}, // H 'xd59'
    {0x78643561u, 0x78643566u}, // H 'xd5a' to xd5f
    {0x78647631u, 0x78647639u}, // H 'xdv1' to xdv9
    {0x78647661u, 0x78647666u}, // H 'xdva' to xdvf
    {0x79755632u, 0x79755632u}, // H 'yuV2'
    {0x79757632u, 0x79757632u}, // H 'yuv2'
};
static const FccSpan kEightBit[] = {
    {0x6770EA6Du, 0x6770EA6Du}, // 0x6770EA6D
    {0x6770EAEDu, 0x6770EAEDu}, // 0x6770EAED
    {0x20727661u, 0x20727661u}, // L 'avr '
    {0x3031446Du, 0x3031446Du}, // L 'mD10'
    {0x3033446Du, 0x3033446Du}, // L 'mD30'
    {0x3034446Du, 0x3034446Du}, // L 'mD40'
    {0x3130676Du, 0x3130676Du}, // L 'mg01'
    {0x3163676Du, 0x3163676Du}, // L 'mgc1'
    {0x3176676Du, 0x3176676Du}, // L 'mgv1'
    {0x3230676Du, 0x3230676Du}, // L 'mg02'
    {0x32315659u, 0x32315659u}, // L 'YV12'
    {0x32413149u, 0x32413149u}, // L 'I1A2'
    {0x32413150u, 0x32413150u}, // L 'P1A2'
    {0x32413750u, 0x32413750u}, // L 'P7A2'
    {0x32567579u, 0x32567579u}, // L 'yuV2'
    {0x32595559u, 0x32595559u}, // L 'YUY2'
    {0x3263676Du, 0x3263676Du}, // L 'mgc2'
    {0x3267706Du, 0x3267706Du}, // L 'mpg2'
    {0x3276676Du, 0x3276676Du}, // L 'mgv2'
    {0x32767579u, 0x32767579u}, // L 'yuv2'
    {0x3532636Du, 0x3532636Du}, // L 'mc25'
    {0x3532766Du, 0x3532766Du}, // L 'mv25'
    {0x3533636Du, 0x3533636Du}, // L 'mc35'
    {0x3533766Du, 0x3533766Du}, // L 'mv35'
    {0x3731636Du, 0x3731636Du}, // L 'mc17'
    {0x3731766Du, 0x3731766Du}, // L 'mv17'
    {0x43594448u, 0x43594448u}, // L 'HDYC'
    {0x4745504Au, 0x4745504Au}, // L 'JPEG'
    {0x474A6D49u, 0x474A6D49u}, // L 'ImJG'
    {0x47504A4Du, 0x47504A4Du}, // L 'MJPG'
    {0x47504A6Du, 0x47504A6Du}, // L 'mJPG'
    {0x4947504Du, 0x4947504Du}, // L 'MPGI'
    {0x4A4D5654u, 0x4A4D5654u}, // L 'TVMJ'
    {0x5047504Du, 0x5047504Du}, // L 'MPGP'
    {0x53454D4Du, 0x53454D4Du}, // L 'MMES'
    {0x55594A41u, 0x55594A41u}, // L 'AJYU'
    {0x564E5559u, 0x564E5559u}, // L 'YUNV'
    {0x564E5955u, 0x564E5955u}, // L 'UYNV'
    {0x56555949u, 0x56555949u}, // L 'IYUV'
    {0x59565955u, 0x59565955u}, // L 'UYVY'
    {0x61706A6Du, 0x61706A6Du}, // L 'mjpa'
    {0x664A4A41u, 0x664A4A41u}, // L 'AJJf'
    {0x6765706Du, 0x6765706Du}, // L 'mpeg'
    {0x67706A6Du, 0x67706A6Du}, // L 'mjpg'
    {0x6E525641u, 0x6E525641u}, // L 'AVRn'
    {0x6E727661u, 0x6E727661u}, // L 'avrn'
    {0x73656D6Du, 0x73656D6Du}, // L 'mmes'
    {0x76414A41u, 0x76414A41u}, // L 'AJAv'
    {0x7667706Du, 0x7667706Du}, // L 'mpgv'
    {0x76757963u, 0x76757963u}, // L 'cyuv'
    {0x3630314Eu, 0x3630314Eu}, // H '601N'
    {0x36303150u, 0x36303150u}, // H '601P'
    {0x4156444Au, 0x4156444Au}, // H 'AVDJ'
    {0x4156526Eu, 0x4156526Eu}, // H 'AVRn'
    {0x48445943u, 0x48445943u}, // H 'HDYC'
    {0x496D4A47u, 0x496D4A47u}, // H 'ImJG'
    {0x55595659u, 0x55595659u}, // H 'UYVY'
    {0x61766331u, 0x61766331u}, // H 'avc1'
    {0x61767220u, 0x61767220u}, // H 'avr '
    {0x646D6231u, 0x646D6231u}, // H 'dmb1'
    {0x6B6F4E54u, 0x6B6F4E54u}, // H 'koNT'
    {0x6B6F5041u, 0x6B6F5041u}, // H 'koPA'
    {0x6B6F6E74u, 0x6B6F6E74u}, // H 'kont'
    {0x6B6F7061u, 0x6B6F7061u}, // H 'kopa'
    {0x64767231u, 0x64767231u}, // H 'dvr1'
    {0x68647631u, 0x68647639u}, // H 'hdv1' to hdv9
    {0x68647661u, 0x68647661u}, // H 'hdva'
    {0x6A706567u, 0x6A706567u}, // H 'jpeg'
    {0x6D6A7061u, 0x6D6A7061u}, // H 'mjpa'
    {0x6D6A7062u, 0x6D6A7062u}, // H 'mjpb'
    {0x6D703476u, 0x6D703476u}, // H 'mp4v'
    {0x6D78336Eu, 0x6D78336Eu}, // H 'mx3n'
    {0x6D783370u, 0x6D783370u}, // H 'mx3p'
    {0x6D78346Eu, 0x6D78346Eu}, // H 'mx4n'
    {0x6D783470u, 0x6D783470u}, // H 'mx4p'
    {0x6D78356Eu, 0x6D78356Eu}, // H 'mx5n'
    {0x6D783570u, 0x6D783570u}, // H 'mx5p'
    {0x78643539u, 0x78643539u}, // H 'xd59'
    {0x78643561u, 0x78643566u}, // H 'xd5a' to xd5f
    {0x78647631u, 0x78647639u}, // H 'xdv1' to xdv9
    {0x78647661u, 0x78647666u}, // H 'xdva' to xdvf
    {0x79755632u, 0x79755632u}, // H 'yuV2'
    {0x79757632u, 0x79757632u}, // H 'yuv2'
};
// channel codec 0x2: low-byte-first 'RGGB', 'GRBG', 'GBRG', 'BGGR', 'rggb', 'grbg
static const FccSpan kMatch_0x2[] = {
    {0x42474752u, 0x42474752u}, // L 'RGGB'
    {0x47425247u, 0x47425247u}, // L 'GRBG'
    {0x47524247u, 0x47524247u}, // L 'GBRG'
    {0x52474742u, 0x52474742u}, // L 'BGGR'
    {0x62676772u, 0x62676772u}, // L 'rggb'
    {0x67627267u, 0x67627267u}, // L 'grbg'
    {0x67726267u, 0x67726267u}, // L 'gbrg'
    {0x72676762u, 0x72676762u}, // L 'bggr'
    {0x6B326973u, 0x6B326973u}, // L 'si2k'
};
// channel codec 0x4, 0x80: the general list G
// channel codec 0x8: low-byte-first 'MJ2C', 'J22K', 'J24K', 'J2GV', 'J2G_'; high-
static const FccSpan kMatch_0x8[] = {
    {0x43324A4Du, 0x43324A4Du}, // L 'MJ2C'
    {0x4B32324Au, 0x4B32324Au}, // L 'J22K'
    {0x4B34324Au, 0x4B34324Au}, // L 'J24K'
    {0x5647324Au, 0x5647324Au}, // L 'J2GV'
    {0x5F47324Au, 0x5F47324Au}, // L 'J2G_'
    {0x6D6A7032u, 0x6D6A7032u}, // H 'mjp2'
};
// channel codec 0x10, 0x1000: low-byte-first 'CFHD', 'cfhd'; high-byte-first 'CFHD'
static const FccSpan kMatch_0x10[] = {
    {0x44484643u, 0x44484643u}, // L 'CFHD'
    {0x64686663u, 0x64686663u}, // L 'cfhd'
    {0x43464844u, 0x43464844u}, // H 'CFHD'
};
// channel codec 0x20: FourCC 0 with a video-record bit count of 24 or 32; any othe
// channel codec 0x40: high-byte-first 'HDS4', 'HDSR'
static const FccSpan kMatch_0x40[] = {
    {0x48445334u, 0x48445334u}, // H 'HDS4'
    {0x48445352u, 0x48445352u}, // H 'HDSR'
};
// channel codec 0x100: low-byte-first 'dv25', 'CDCV', 'dvsd'; high-byte-first 'dvc 
static const FccSpan kMatch_0x100[] = {
    {0x35327664u, 0x35327664u}, // L 'dv25'
    {0x56434443u, 0x56434443u}, // L 'CDCV'
    {0x64737664u, 0x64737664u}, // L 'dvsd'
    {0x64766320u, 0x64766320u}, // H 'dvc '
    {0x64766370u, 0x64766370u}, // H 'dvcp'
    {0x6476666Eu, 0x6476666Eu}, // H 'dvfn'
    {0x64766670u, 0x64766670u}, // H 'dvfp'
    {0x6476706Eu, 0x6476706Eu}, // H 'dvpn'
    {0x64767070u, 0x64767070u}, // H 'dvpp'
};
// channel codec 0x200, 0x800: low-byte-first 'dv50', 'dv25', 'CDV5', 'DVHD', 'MDVF', 'CDVH
static const FccSpan kMatch_0x200[] = {
    {0x30357664u, 0x30357664u}, // L 'dv50'
    {0x35327664u, 0x35327664u}, // L 'dv25'
    {0x35564443u, 0x35564443u}, // L 'CDV5'
    {0x44485644u, 0x44485644u}, // L 'DVHD'
    {0x4656444Du, 0x4656444Du}, // L 'MDVF'
    {0x48564443u, 0x48564443u}, // L 'CDVH'
    {0x56434443u, 0x56434443u}, // L 'CDCV'
    {0x64687664u, 0x64687664u}, // L 'dvhd'
    {0x64737664u, 0x64737664u}, // L 'dvsd'
    {0x41566431u, 0x41566431u}, // H 'AVd1'
    {0x41566476u, 0x41566476u}, // H 'AVdv'
    {0x6476356Eu, 0x6476356Eu}, // H 'dv5n'
    {0x64763570u, 0x64763570u}, // H 'dv5p'
    {0x64766320u, 0x64766320u}, // H 'dvc '
    {0x64766370u, 0x64766370u}, // H 'dvcp'
    {0x6476666Eu, 0x6476666Eu}, // H 'dvfn'
    {0x64766670u, 0x64766670u}, // H 'dvfp'
    {0x64766832u, 0x64766832u}, // H 'dvh2'
    {0x64766833u, 0x64766833u}, // H 'dvh3'
    {0x64766835u, 0x64766835u}, // H 'dvh5'
    {0x64766836u, 0x64766836u}, // H 'dvh6'
    {0x64766870u, 0x64766870u}, // H 'dvhp'
    {0x64766871u, 0x64766871u}, // H 'dvhq'
    {0x6476706Eu, 0x6476706Eu}, // H 'dvpn'
    {0x64767070u, 0x64767070u}, // H 'dvpp'
};
// channel codec 0x400: as 0x200 without low-byte-first 'dv50', 'CDV5' and high-byte
static const FccSpan kMatch_0x400_removed[] = {
    {0x30357664u, 0x30357664u}, // L 'dv50'
    {0x35564443u, 0x35564443u}, // L 'CDV5'
    {0x41566476u, 0x41566476u}, // H 'AVdv'
    {0x6476356Eu, 0x6476356Eu}, // H 'dv5n'
    {0x64763570u, 0x64763570u}, // H 'dv5p'
};
// channel codec 0x2000: low-byte-first 'v210', 'I1A2', 'P1A2', 'P7A2', 'yuV2', 'yuv2
static const FccSpan kMatch_0x2000[] = {
    {0x30313276u, 0x30313276u}, // L 'v210'
    {0x32413149u, 0x32413149u}, // L 'I1A2'
    {0x32413150u, 0x32413150u}, // L 'P1A2'
    {0x32413750u, 0x32413750u}, // L 'P7A2'
    {0x32567579u, 0x32567579u}, // L 'yuV2'
    {0x32767579u, 0x32767579u}, // L 'yuv2'
    {0x43594448u, 0x43594448u}, // L 'HDYC'
    {0x59565955u, 0x59565955u}, // L 'UYVY'
    {0x4156696Eu, 0x4156696Eu}, // H 'AVin'
    {0x43464844u, 0x43464844u}, // H 'CFHD'
    {0x48445943u, 0x48445943u}, // H 'HDYC'
    {0x61693132u, 0x61693132u}, // H 'ai12'
    {0x61693133u, 0x61693133u}, // H 'ai13'
    {0x61693135u, 0x61693135u}, // H 'ai15'
    {0x61693136u, 0x61693136u}, // H 'ai16'
    {0x61693170u, 0x61693170u}, // H 'ai1p'
    {0x61693171u, 0x61693171u}, // H 'ai1q'
    {0x61693532u, 0x61693532u}, // H 'ai52'
    {0x61693533u, 0x61693533u}, // H 'ai53'
    {0x61693535u, 0x61693535u}, // H 'ai55'
    {0x61693536u, 0x61693536u}, // H 'ai56'
    {0x61693570u, 0x61693570u}, // H 'ai5p'
    {0x61693571u, 0x61693571u}, // H 'ai5q'
    {0x76323130u, 0x76323130u}, // H 'v210'
    {0x79755632u, 0x79755632u}, // H 'yuV2'
    {0x79757632u, 0x79757632u}, // H 'yuv2'
};
// channel codec 0x4000: the numbers 0, 3, 24
static const FccSpan kMatch_0x4000[] = {
    {0x00000000u, 0x00000000u}, // 0
    {0x00000003u, 0x00000003u}, // 3
    {0x00000018u, 0x00000018u}, // 24
};
// channel codec 0x8000: low-byte-first 'AVDN'; high-byte-first 'AV10', 'AVd0', 'AVd2
static const FccSpan kMatch_0x8000[] = {
    {0x4E445641u, 0x4E445641u}, // L 'AVDN'
    {0x41563130u, 0x41563130u}, // H 'AV10'
    {0x41566430u, 0x41566430u}, // H 'AVd0'
    {0x41566432u, 0x41566439u}, // H 'AVd2' to AVd9
    {0x4156646Eu, 0x4156646Eu}, // H 'AVdn'
    {0x646E7868u, 0x646E7868u}, // H 'dnxh'
};
// channel codec 0x10000: high-byte-first 'AVin', 'ai12', 'ai13', 'ai15', 'ai16', 'ai1
static const FccSpan kMatch_0x10000[] = {
    {0x4156696Eu, 0x4156696Eu}, // H 'AVin'
    {0x61693132u, 0x61693132u}, // H 'ai12'
    {0x61693133u, 0x61693133u}, // H 'ai13'
    {0x61693135u, 0x61693135u}, // H 'ai15'
    {0x61693136u, 0x61693136u}, // H 'ai16'
    {0x61693170u, 0x61693170u}, // H 'ai1p'
    {0x61693171u, 0x61693171u}, // H 'ai1q'
    {0x61693532u, 0x61693532u}, // H 'ai52'
    {0x61693533u, 0x61693533u}, // H 'ai53'
    {0x61693535u, 0x61693535u}, // H 'ai55'
    {0x61693536u, 0x61693536u}, // H 'ai56'
    {0x61693570u, 0x61693570u}, // H 'ai5p'
    {0x61693571u, 0x61693571u}, // H 'ai5q'
};
// channel codec 0x20000: high-byte-first 'ap4h', 'apch', 'apcn', 'apco', 'apcs'
static const FccSpan kMatch_0x20000[] = {
    {0x61703468u, 0x61703468u}, // H 'ap4h'
    {0x61706368u, 0x61706368u}, // H 'apch'
    {0x6170636Eu, 0x6170636Eu}, // H 'apcn'
    {0x6170636Fu, 0x6170636Fu}, // H 'apco'
    {0x61706373u, 0x61706373u}, // H 'apcs'
};
// channel codec 0x40000, 0x400000: the numbers 0, 3; high-byte-first 'BGRA'
static const FccSpan kMatch_0x40000[] = {
    {0x00000000u, 0x00000000u}, // 0
    {0x00000003u, 0x00000003u}, // 3
    {0x42475241u, 0x42475241u}, // H 'BGRA'
};
// channel codec 0x80000: low-byte-first 'v210', 'yuv2'; high-byte-first 'Y10g', 'v210
static const FccSpan kMatch_0x80000[] = {
    {0x30313276u, 0x30313276u}, // L 'v210'
    {0x32767579u, 0x32767579u}, // L 'yuv2'
    {0x59313067u, 0x59313067u}, // H 'Y10g'
    {0x76323130u, 0x76323130u}, // H 'v210'
    {0x79757632u, 0x79757632u}, // H 'yuv2'
};
// channel codec 0x100000: the numbers 0, 3, 32; high-byte-first 'BGRA'
static const FccSpan kMatch_0x100000[] = {
    {0x00000000u, 0x00000000u}, // 0
    {0x00000003u, 0x00000003u}, // 3
    {0x00000020u, 0x00000020u}, // 32
    {0x42475241u, 0x42475241u}, // H 'BGRA'
};
// channel codec 0x200000: the numbers 0, 3; high-byte-first 'BGRA', 'RGBA'
static const FccSpan kMatch_0x200000[] = {
    {0x00000000u, 0x00000000u}, // 0
    {0x00000003u, 0x00000003u}, // 3
    {0x42475241u, 0x42475241u}, // H 'BGRA'
    {0x52474241u, 0x52474241u}, // H 'RGBA'
};
// channel codec 0x800000: the numbers 0, 3, 32; low-byte-first 'CUVC'; high-byte-first
static const FccSpan kMatch_0x800000[] = {
    {0x00000000u, 0x00000000u}, // 0
    {0x00000003u, 0x00000003u}, // 3
    {0x00000020u, 0x00000020u}, // 32
    {0x43565543u, 0x43565543u}, // L 'CUVC'
    {0x42475241u, 0x42475241u}, // H 'BGRA'
};
// channel codec 0x1000000: bits 10: the 0x2000 row plus low-byte-first 'CFHD', 'cfhd' a
static const FccSpan kMatch_0x1000000_bits_10_extra[] = {
    {0x44484643u, 0x44484643u}, // L 'CFHD'
    {0x64686663u, 0x64686663u}, // L 'cfhd'
    {0x48445352u, 0x48445352u}, // H 'HDSR'
    {0x59313067u, 0x59313067u}, // H 'Y10g'
};
static const FccSpan kMatch_0x1000000_removed[] = {
    {0x5647324Au, 0x5647324Au}, // L 'J2GV'
    {0x5F47324Au, 0x5F47324Au}, // L 'J2G_'
};
// channel codec 0x2000000: bits 10: high-byte-first 'v21a'; any other bits: high-byte-f
static const FccSpan kMatch_0x2000000_bits_10[] = {
    {0x76323161u, 0x76323161u}, // H 'v21a'
};
static const FccSpan kMatch_0x2000000_any_other_bits[] = {
    {0x32767561u, 0x32767561u}, // H '2vua'
};
// channel codec 0x4000000: bits 10: high-byte-first 'y310'; any other bits: high-byte-f
static const FccSpan kMatch_0x4000000_bits_10[] = {
    {0x79333130u, 0x79333130u}, // H 'y310'
};
static const FccSpan kMatch_0x4000000_any_other_bits[] = {
    {0x79333038u, 0x79333038u}, // H 'y308'
};
// channel codec 0x8000000: bits 10: high-byte-first 'v410'; any other bits: high-byte-f
static const FccSpan kMatch_0x8000000_bits_10[] = {
    {0x76343130u, 0x76343130u}, // H 'v410'
};
static const FccSpan kMatch_0x8000000_any_other_bits[] = {
    {0x76343038u, 0x76343038u}, // H 'v408'
};
// channel codec 0x10000000: bits 10: high-byte-first '3d10', 'CFHD' and low-byte-first '
static const FccSpan kMatch_0x10000000_bits_10[] = {
    {0x33643130u, 0x33643130u}, // H '3d10'
    {0x43464844u, 0x43464844u}, // H 'CFHD'
    {0x44484643u, 0x44484643u}, // L 'CFHD'
    {0x64686663u, 0x64686663u}, // L 'cfhd'
};
static const FccSpan kMatch_0x10000000_bits_12[] = {
    {0x33644742u, 0x33644742u}, // H '3dGB'
};
static const FccSpan kMatch_0x10000000_bits_30[] = {
    {0x33643330u, 0x33643330u}, // H '3d30'
};
static const FccSpan kMatch_0x10000000_bits_32[] = {
    {0x33643332u, 0x33643332u}, // H '3d32'
};
static const FccSpan kMatch_0x10000000_any_other_bits[] = {
    {0x33643038u, 0x33643038u}, // H '3d08'
    {0x43464844u, 0x43464844u}, // H 'CFHD'
    {0x44484643u, 0x44484643u}, // L 'CFHD'
    {0x64686663u, 0x64686663u}, // L 'cfhd'
};
// channel codec 0x20000000: low-byte-first 'I420', 'yuv2', 'UYVY'; high-byte-first 'yuv2
static const FccSpan kMatch_0x20000000[] = {
    {0x30323449u, 0x30323449u}, // L 'I420'
    {0x32767579u, 0x32767579u}, // L 'yuv2'
    {0x59565955u, 0x59565955u}, // L 'UYVY'
    {0x79757632u, 0x79757632u}, // H 'yuv2'
};
// channel codec 0x40000000: low-byte-first 'L10R', 'L40R'; high-byte-first 'HDS4', 'L10R
static const FccSpan kMatch_0x40000000[] = {
    {0x5230314Cu, 0x5230314Cu}, // L 'L10R'
    {0x5230344Cu, 0x5230344Cu}, // L 'L40R'
    {0x48445334u, 0x48445334u}, // H 'HDS4'
    {0x4C313052u, 0x4C313052u}, // H 'L10R'
    {0x4C343052u, 0x4C343052u}, // H 'L40R'
    {0x52313067u, 0x52313067u}, // H 'R10g'
    {0x5231306Bu, 0x5231306Bu}, // H 'R10k'
    {0x72313067u, 0x72313067u}, // H 'r10g'
    {0x7231306Bu, 0x7231306Bu}, // H 'r10k'
};
// codec row 1: keep 2, 0x100000, 0x8000000; else 2; bits 12; codec 0x2
static const FccSpan kCodecRow1[] = {
    {0x42474752u, 0x42474752u}, // L 'RGGB'
    {0x47425247u, 0x47425247u}, // L 'GRBG'
    {0x47524247u, 0x47524247u}, // L 'GBRG'
    {0x52474742u, 0x52474742u}, // L 'BGGR'
    {0x62676772u, 0x62676772u}, // L 'rggb'
    {0x67627267u, 0x67627267u}, // L 'grbg'
    {0x67726267u, 0x67726267u}, // L 'gbrg'
    {0x72676762u, 0x72676762u}, // L 'bggr'
};
// codec row 2: keep 2, 0x200000, 0x800000; else 2; bits unchanged; codec 0x8
static const FccSpan kCodecRow2[] = {
    {0x43324A4Du, 0x43324A4Du}, // L 'MJ2C'
    {0x4B32324Au, 0x4B32324Au}, // L 'J22K'
    {0x4B34324Au, 0x4B34324Au}, // L 'J24K'
    {0x6D6A7032u, 0x6D6A7032u}, // H 'mjp2'
};
// codec row 3: keep 1, 2, 4, 8, 0x80, 0x100, 0x400000, 0x800000; else 2; bits 8; codec 0x8
static const FccSpan kCodecRow3[] = {
    {0x5647324Au, 0x5647324Au}, // L 'J2GV'
    {0x5F47324Au, 0x5F47324Au}, // L 'J2G_'
};
// codec row 4: keep 2, 0x20; else 0x20; bits 10; codec 0x40
static const FccSpan kCodecRow4[] = {
    {0x48445334u, 0x48445334u}, // H 'HDS4'
    {0x48445352u, 0x48445352u}, // H 'HDSR'
};
// codec row 5: keep 1, 2, 0x40000, 0x80000, 0x400000; else 2; bits 24; codec 0x100
static const FccSpan kCodecRow5[] = {
    {0x35327664u, 0x35327664u}, // L 'dv25'
    {0x56434443u, 0x56434443u}, // L 'CDCV'
    {0x6476706Eu, 0x6476706Eu}, // H 'dvpn'
    {0x64767070u, 0x64767070u}, // H 'dvpp'
};
// codec row 6: keep 1, 2, 0x40000, 0x80000, 0x400000; else 2; bits 24; codec 0x200
static const FccSpan kCodecRow6[] = {
    {0x30357664u, 0x30357664u}, // L 'dv50'
    {0x35564443u, 0x35564443u}, // L 'CDV5'
    {0x41566476u, 0x41566476u}, // H 'AVdv'
    {0x6476356Eu, 0x6476356Eu}, // H 'dv5n'
    {0x64763570u, 0x64763570u}, // H 'dv5p'
};
// codec row 7: keep 1, 2, 0x40000, 0x80000, 0x400000; else 2; bits 24; codec 0x400
static const FccSpan kCodecRow7[] = {
    {0x64737664u, 0x64737664u}, // L 'dvsd'
    {0x64766320u, 0x64766320u}, // H 'dvc '
    {0x64766370u, 0x64766370u}, // H 'dvcp'
    {0x6476666Eu, 0x6476666Eu}, // H 'dvfn'
    {0x64766670u, 0x64766670u}, // H 'dvfp'
};
// codec row 8: keep 1, 2, 0x40000, 0x80000, 0x400000; else 2; bits 24; codec 0x800
static const FccSpan kCodecRow8[] = {
    {0x44485644u, 0x44485644u}, // L 'DVHD'
    {0x4656444Du, 0x4656444Du}, // L 'MDVF'
    {0x48564443u, 0x48564443u}, // L 'CDVH'
    {0x64687664u, 0x64687664u}, // L 'dvhd'
    {0x41566431u, 0x41566431u}, // H 'AVd1'
    {0x64766832u, 0x64766832u}, // H 'dvh2'
    {0x64766833u, 0x64766833u}, // H 'dvh3'
    {0x64766835u, 0x64766835u}, // H 'dvh5'
    {0x64766836u, 0x64766836u}, // H 'dvh6'
    {0x64766870u, 0x64766870u}, // H 'dvhp'
    {0x64766871u, 0x64766871u}, // H 'dvhq'
};
// codec row 9: keep 1, 2, 0x4000; else 2; bits unchanged; codec 0x1000
static const FccSpan kCodecRow9[] = {
    {0x44484643u, 0x44484643u}, // L 'CFHD'
    {0x64686663u, 0x64686663u}, // L 'cfhd'
    {0x43464844u, 0x43464844u}, // H 'CFHD'
};
// codec row 10: keep 1, 2, 0x80, 0x100; else 2; bits 10; codec 0x2000
static const FccSpan kCodecRow10[] = {
    {0x30313276u, 0x30313276u}, // L 'v210'
    {0x76323130u, 0x76323130u}, // H 'v210'
};
// codec row 11: keep 2, 0x80, 0x80000; else 0x80000; bits 10 stays 10, anything else becomes 8; codec 0x8000
static const FccSpan kCodecRow11[] = {
    {0x4E445641u, 0x4E445641u}, // L 'AVDN'
    {0x41563130u, 0x41563130u}, // H 'AV10'
    {0x41566430u, 0x41566430u}, // H 'AVd0'
    {0x41566432u, 0x41566439u}, // H 'AVd2' to AVd9
    {0x4156646Eu, 0x4156646Eu}, // H 'AVdn'
    {0x646E7868u, 0x646E7868u}, // H 'dnxh'
};
// codec row 12: keep 2, 0x80, 0x2000, 0x400000; else 0x400000; bits 10; codec 0x10000
static const FccSpan kCodecRow12[] = {
    {0x4156696Eu, 0x4156696Eu}, // H 'AVin'
    {0x61693132u, 0x61693132u}, // H 'ai12'
    {0x61693133u, 0x61693133u}, // H 'ai13'
    {0x61693135u, 0x61693135u}, // H 'ai15'
    {0x61693136u, 0x61693136u}, // H 'ai16'
    {0x61693170u, 0x61693170u}, // H 'ai1p'
    {0x61693171u, 0x61693171u}, // H 'ai1q'
    {0x61693532u, 0x61693532u}, // H 'ai52'
    {0x61693533u, 0x61693533u}, // H 'ai53'
    {0x61693535u, 0x61693535u}, // H 'ai55'
    {0x61693536u, 0x61693536u}, // H 'ai56'
    {0x61693570u, 0x61693570u}, // H 'ai5p'
    {0x61693571u, 0x61693571u}, // H 'ai5q'
};
// codec row 13: keep 2; else 2; bits unchanged; codec 0x20000
static const FccSpan kCodecRow13[] = {
    {0x61703468u, 0x61703468u}, // H 'ap4h'
    {0x61706368u, 0x61706368u}, // H 'apch'
    {0x6170636Eu, 0x6170636Eu}, // H 'apcn'
    {0x6170636Fu, 0x6170636Fu}, // H 'apco'
    {0x61706373u, 0x61706373u}, // H 'apcs'
};
// codec row 14: keep 0x4000; else 0x4000; bits 10; codec 0x80000
static const FccSpan kCodecRow14[] = {
    {0x59313067u, 0x59313067u}, // H 'Y10g'
};
// codec row 15: keep 2, 0x80, 0x200; else 2; bits 24 stays 24 with codec bit 0x4000; anything else becomes 32 with codec bit 0x200000; codec 0x4000 or 0x200000
static const FccSpan kCodecRow15[] = {
    {0x00000003u, 0x00000003u}, // 3
    {0x00000018u, 0x00000018u}, // 24
    {0x52474241u, 0x52474241u}, // H 'RGBA'
};
// codec row 16: keep 1, 0x80, 0x400, 0x800; else 0x400; bits 24 stays 24 with codec bit 0x20; anything else becomes 32 with codec bit 0x800000; codec 0x20 or 0x800000
static const FccSpan kCodecRow16[] = {
    {0x00000000u, 0x00000000u}, // 0
    {0x42475241u, 0x42475241u}, // H 'BGRA'
    {0x32344247u, 0x32344247u}, // H '24BG'
};
// codec row 17: keep 1, 0x80, 0x400; else 0x400; bits 32; codec 0x800000
static const FccSpan kCodecRow17[] = {
    {0x00000020u, 0x00000020u}, // 32
};
// codec row 18: keep 1; else 1; bits 24 stays 24 with codec bit 0x20; anything else becomes 32 with codec bit 0x800000; codec 0x20 or 0x800000
static const FccSpan kCodecRow18[] = {
    {0x43565543u, 0x43565543u}, // L 'CUVC'
};
// codec row 19: keep 1, 2, 0x80; else 2; bits 8; codec 0x1000000
static const FccSpan kCodecRow19[] = {
    {0x30323449u, 0x30323449u}, // L 'I420'
};
// codec row 20: keep 1, 2, 4, 8, 0x10, 0x80, 0x100, 0x20000, 0x400000; else 2; bits 8; codec 0x1000000
static const FccSpan kCodecRow20[] = {
    {0x3130374Du, 0x3130374Du}, // L 'M701'
};
// codec row 21: keep 1, 2, 4, 8, 0x80, 0x100, 0x800000; else 2; bits 8; codec 0x1000000
// codec row 22: keep 1, 2, 0x80, 0x100; else 2; bits 8; codec 0x2000000
static const FccSpan kCodecRow22[] = {
    {0x32767561u, 0x32767561u}, // H '2vua'
};
// codec row 23: keep 1, 2, 0x80, 0x100; else 2; bits 10; codec 0x2000000
static const FccSpan kCodecRow23[] = {
    {0x76323161u, 0x76323161u}, // H 'v21a'
};
// codec row 24: keep 1, 2, 0x80, 0x100; else 2; bits 8; codec 0x4000000
static const FccSpan kCodecRow24[] = {
    {0x79333038u, 0x79333038u}, // H 'y308'
};
// codec row 25: keep 1, 2, 0x80, 0x100; else 2; bits 10; codec 0x4000000
static const FccSpan kCodecRow25[] = {
    {0x79333130u, 0x79333130u}, // H 'y310'
};
// codec row 26: keep 1, 2, 0x80, 0x100; else 2; bits 8; codec 0x8000000
static const FccSpan kCodecRow26[] = {
    {0x76343038u, 0x76343038u}, // H 'v408'
};
// codec row 27: keep 1, 2, 0x80, 0x100; else 2; bits 10; codec 0x8000000
static const FccSpan kCodecRow27[] = {
    {0x76343130u, 0x76343130u}, // H 'v410'
};
// codec row 28: keep 1, 2, 0x80, 0x100; else 2; bits 8; codec 0x10000000
static const FccSpan kCodecRow28[] = {
    {0x33643038u, 0x33643038u}, // H '3d08'
};
// codec row 29: keep 1, 2, 0x80, 0x100; else 2; bits 10; codec 0x10000000
static const FccSpan kCodecRow29[] = {
    {0x33643130u, 0x33643130u}, // H '3d10'
};
// codec row 30: keep 2, 0x80; else 2; bits 12; codec 0x10000000
static const FccSpan kCodecRow30[] = {
    {0x33644247u, 0x33644247u}, // H '3dBG'
    {0x33644742u, 0x33644742u}, // H '3dGB'
    {0x33644752u, 0x33644752u}, // H '3dGR'
    {0x33645247u, 0x33645247u}, // H '3dRG'
};
// codec row 31: keep 2, 0x80; else 2; bits 30; codec 0x10000000
static const FccSpan kCodecRow31[] = {
    {0x33643330u, 0x33643330u}, // H '3d30'
};
// codec row 32: keep 2, 0x80; else 2; bits 32; codec 0x10000000
static const FccSpan kCodecRow32[] = {
    {0x33643332u, 0x33643332u}, // H '3d32'
};
// codec row 33: keep 2, 0x4000; else 0x4000; bits 10; codec 0x40000000
static const FccSpan kCodecRow33[] = {
    {0x5230314Cu, 0x5230314Cu}, // L 'L10R'
    {0x5230344Cu, 0x5230344Cu}, // L 'L40R'
    {0x4C313052u, 0x4C313052u}, // H 'L10R'
    {0x4C343052u, 0x4C343052u}, // H 'L40R'
    {0x52313067u, 0x52313067u}, // H 'R10g'
    {0x5231306Bu, 0x5231306Bu}, // H 'R10k'
    {0x72313067u, 0x72313067u}, // H 'r10g'
    {0x7231306Bu, 0x7231306Bu}, // H 'r10k'
};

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
    case 73: case 110: case 127: case 134: case 135: case 163: case 167: case 172: case 186: case 192:
        return inList(kDvFourcc, fourcc) ? 0x40000 : 0x400000;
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
    switch (codecBit) {
    case 0x2: return inList(kMatch_0x2, fourcc);
    case 0x4: case 0x80: return inList(kGeneral, fourcc);
    case 0x8: return inList(kMatch_0x8, fourcc);
    case 0x10: case 0x1000: return inList(kMatch_0x10, fourcc);
    case 0x20: return fourcc == 0 && (fileBits == 24 || fileBits == 32);
    case 0x40: return inList(kMatch_0x40, fourcc);
    case 0x100: return inList(kMatch_0x100, fourcc);
    case 0x200: case 0x800: return inList(kMatch_0x200, fourcc);
    case 0x400: return inList(kMatch_0x200, fourcc) && !inList(kMatch_0x400_removed, fourcc);
    case 0x2000: return inList(kMatch_0x2000, fourcc);
    case 0x4000: return inList(kMatch_0x4000, fourcc);
    case 0x8000: return inList(kMatch_0x8000, fourcc);
    case 0x10000: return inList(kMatch_0x10000, fourcc);
    case 0x20000: return inList(kMatch_0x20000, fourcc);
    case 0x40000: case 0x400000: return inList(kMatch_0x40000, fourcc);
    case 0x80000: return inList(kMatch_0x80000, fourcc);
    case 0x100000: return inList(kMatch_0x100000, fourcc);
    case 0x200000: return inList(kMatch_0x200000, fourcc);
    case 0x800000: return inList(kMatch_0x800000, fourcc);
    case 0x1000000:
        if (channelBits == 10)
            return inList(kMatch_0x2000, fourcc) || inList(kMatch_0x1000000_bits_10_extra, fourcc);
        return inList(kGeneral, fourcc) && !inList(kMatch_0x1000000_removed, fourcc);
    case 0x2000000:
        return channelBits == 10 ? inList(kMatch_0x2000000_bits_10, fourcc)
                                 : inList(kMatch_0x2000000_any_other_bits, fourcc);
    case 0x4000000:
        return channelBits == 10 ? inList(kMatch_0x4000000_bits_10, fourcc)
                                 : inList(kMatch_0x4000000_any_other_bits, fourcc);
    case 0x8000000:
        return channelBits == 10 ? inList(kMatch_0x8000000_bits_10, fourcc)
                                 : inList(kMatch_0x8000000_any_other_bits, fourcc);
    case 0x10000000:
        switch (channelBits) {
        case 10: return inList(kMatch_0x10000000_bits_10, fourcc);
        case 12: return inList(kMatch_0x10000000_bits_12, fourcc);
        case 30: return inList(kMatch_0x10000000_bits_30, fourcc);
        case 32: return inList(kMatch_0x10000000_bits_32, fourcc);
        default: return inList(kMatch_0x10000000_any_other_bits, fourcc);
        }
    case 0x20000000: return inList(kMatch_0x20000000, fourcc);
    case 0x40000000: return inList(kMatch_0x40000000, fourcc);
    default:
        *hasRow = false;
        return false;
    }
}

namespace {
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

#define ROW(list) list, sizeof(list) / sizeof(list[0])


static const CodecRow kCodecRows[] = {
    {ROW(kCodecRow1), {2, 0x100000, 0x8000000}, 2, kBitsFixed, 12, 0x2, 0},
    {ROW(kCodecRow2), {2, 0x200000, 0x800000}, 2, kBitsUnchanged, 0, 0x8, 0},
    {ROW(kCodecRow3), {1, 2, 4, 8, 0x80, 0x100, 0x400000, 0x800000}, 2, kBitsFixed, 8, 0x8, 0},
    {ROW(kCodecRow4), {2, 0x20}, 0x20, kBitsFixed, 10, 0x40, 0},
    {ROW(kCodecRow5), {1, 2, 0x40000, 0x80000, 0x400000}, 2, kBitsFixed, 24, 0x100, 0},
    {ROW(kCodecRow6), {1, 2, 0x40000, 0x80000, 0x400000}, 2, kBitsFixed, 24, 0x200, 0},
    {ROW(kCodecRow7), {1, 2, 0x40000, 0x80000, 0x400000}, 2, kBitsFixed, 24, 0x400, 0},
    {ROW(kCodecRow8), {1, 2, 0x40000, 0x80000, 0x400000}, 2, kBitsFixed, 24, 0x800, 0},
    {ROW(kCodecRow9), {1, 2, 0x4000}, 2, kBitsUnchanged, 0, 0x1000, 0},
    {ROW(kCodecRow10), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 10, 0x2000, 0},
    {ROW(kCodecRow11), {2, 0x80, 0x80000}, 0x80000, kBitsDnx, 0, 0x8000, 0},
    {ROW(kCodecRow12), {2, 0x80, 0x2000, 0x400000}, 0x400000, kBitsFixed, 10, 0x10000, 0},
    {ROW(kCodecRow13), {2}, 2, kBitsUnchanged, 0, 0x20000, 0},
    {ROW(kCodecRow14), {0x4000}, 0x4000, kBitsFixed, 10, 0x80000, 0},
    {ROW(kCodecRow15), {2, 0x80, 0x200}, 2, kBitsRgb, 0, 0x4000, 0x200000},
    {ROW(kCodecRow16), {1, 0x80, 0x400, 0x800}, 0x400, kBitsRgb, 0, 0x20, 0x800000},
    {ROW(kCodecRow17), {1, 0x80, 0x400}, 0x400, kBitsFixed, 32, 0x800000, 0},
    {ROW(kCodecRow18), {1}, 1, kBitsRgb, 0, 0x20, 0x800000},
    {ROW(kCodecRow19), {1, 2, 0x80}, 2, kBitsFixed, 8, 0x1000000, 0},
    {ROW(kCodecRow20), {1, 2, 4, 8, 0x10, 0x80, 0x100, 0x20000, 0x400000}, 2, kBitsFixed, 8, 0x1000000, 0},
    {ROW(kEightBit), {1, 2, 4, 8, 0x80, 0x100, 0x800000}, 2, kBitsFixed, 8, 0x1000000, 0},
    {ROW(kCodecRow22), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 8, 0x2000000, 0},
    {ROW(kCodecRow23), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 10, 0x2000000, 0},
    {ROW(kCodecRow24), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 8, 0x4000000, 0},
    {ROW(kCodecRow25), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 10, 0x4000000, 0},
    {ROW(kCodecRow26), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 8, 0x8000000, 0},
    {ROW(kCodecRow27), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 10, 0x8000000, 0},
    {ROW(kCodecRow28), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 8, 0x10000000, 0},
    {ROW(kCodecRow29), {1, 2, 0x80, 0x100}, 2, kBitsFixed, 10, 0x10000000, 0},
    {ROW(kCodecRow30), {2, 0x80}, 2, kBitsFixed, 12, 0x10000000, 0},
    {ROW(kCodecRow31), {2, 0x80}, 2, kBitsFixed, 30, 0x10000000, 0},
    {ROW(kCodecRow32), {2, 0x80}, 2, kBitsFixed, 32, 0x10000000, 0},
    {ROW(kCodecRow33), {2, 0x4000}, 0x4000, kBitsFixed, 10, 0x40000000, 0},
};

// Any FourCC no row names.
static const CodecRow kOtherRow = {nullptr, 0, {1, 2, 0x80, 0x100}, 2, kBitsUnchanged, 0, 0x1000000, 0};

uint32_t FourccCodecLookup(uint32_t fourcc, uint32_t *type, uint32_t *bits)
{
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
    for (int i = 0; i < 9 && row->keep[i]; i++)
        keep = keep || *type == row->keep[i];
    if (!keep)
        *type = row->defaultType;
    switch (row->rule) {
    case kBitsFixed:
        *bits = row->bits;
        return row->codec;
    case kBitsUnchanged:
        return row->codec;
    case kBitsDnx:
        *bits = *bits == 10 ? 10 : 8;
        return row->codec;
    case kBitsRgb:
    default:
        if (*bits == 24)
            return row->codec;
        *bits = 32;
        return row->codecOther;
    }
}
