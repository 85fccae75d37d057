// FourCC, file-type and codec-bit tables of the media-file check and the
// video-format matching. FourCCs are plain unsigned 32-bit values: an AVI
// (low-byte-first) code and a QuickTime (high-byte-first) code of the same
// four characters are two different values.
#ifndef API_FOURCC_H
#define API_FOURCC_H

#include <stdint.h>

// File-type bit for the media library's format code. Sets *write false for
// the one format that leaves the caller's type alone.
uint32_t FileTypeByFormat(uint32_t format, uint32_t fourcc, bool *write);

// Whether a channel set to codecBit (value 731) with channelBits (722)
// plays a file of this FourCC and bit count unchanged. *hasRow false when
// the codec bit has no list at all.
bool CodecMatchAccepts(uint32_t codecBit, uint32_t channelBits, uint32_t fourcc, uint32_t fileBits,
                       bool *hasRow);

// The channel settings a FourCC calls for: keeps or replaces *type, sets
// *bits, and returns the codec bit.
uint32_t FourccCodecLookup(uint32_t fourcc, uint32_t *type, uint32_t *bits);

#endif
