// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The GIF87a/GIF89a format's block bytes, flags and sizes: the reader, the writer, the test
// builders and the benchmarks all spell a block with these, so a constant never means two things.
namespace gif_format {

// What starts each block after the header.
inline constexpr std::uint8_t kExtensionIntroducer = 0x21;
inline constexpr std::uint8_t kImageSeparator = 0x2c;
inline constexpr std::uint8_t kTrailer = 0x3b;

// Extension labels, after the introducer.
inline constexpr std::uint8_t kGraphicControlLabel = 0xf9;
inline constexpr std::uint8_t kCommentLabel = 0xfe;
inline constexpr std::uint8_t kPlainTextLabel = 0x01;
inline constexpr std::uint8_t kApplicationLabel = 0xff;

// Header and logical screen descriptor, 13 bytes:
//   0  "GIF"  signature        3  "87a" or "89a"
//   6  u16    screen width     8  u16  screen height
//  10  u8     flags: kColourTableFlag, colour resolution (kColourResolutionMask), sort,
//             table size (kTableSizeMask)
//  11  u8     background colour index
//  12  u8     pixel aspect ratio
inline constexpr std::size_t kSignatureSize = 6;
inline constexpr std::size_t kScreenWidthOffset = 6;
inline constexpr std::size_t kScreenHeightOffset = 8;
inline constexpr std::size_t kScreenFlagsOffset = 10;
inline constexpr std::size_t kBackgroundIndexOffset = 11;
inline constexpr std::size_t kHeaderSize = 13;

// Image descriptor, 9 bytes after the separator:
//   0  u16  left   2  u16  top   4  u16  width   6  u16  height
//   8  u8   flags: kColourTableFlag, kInterlaceFlag, sort, table size (kTableSizeMask)
// then the local colour table when flagged, the LZW minimum code size (u8) and the image data
// sub-blocks.
inline constexpr std::size_t kImageLeftOffset = 0;
inline constexpr std::size_t kImageTopOffset = 2;
inline constexpr std::size_t kImageWidthOffset = 4;
inline constexpr std::size_t kImageHeightOffset = 6;
inline constexpr std::size_t kImageFlagsOffset = 8;
inline constexpr std::size_t kImageDescriptorSize = 9;

// Flags of the screen and image descriptors. A table of 2^(size + 1) colours, 3 bytes each.
inline constexpr std::uint8_t kColourTableFlag = 0x80;
inline constexpr std::uint8_t kInterlaceFlag = 0x40;
inline constexpr std::uint8_t kColourResolutionMask = 0x70;
inline constexpr std::uint8_t kTableSizeMask = 0x07;
inline constexpr std::size_t kColourTableEntrySize = 3;
inline constexpr std::size_t colourTableEntries(std::uint8_t flags) {
    return std::size_t(1) << ((flags & kTableSizeMask) + 1);
}

// Graphic control extension, after the label: a 4-byte sub-block
//   0  u8   4 (its size)
//   1  u8   flags: disposal method (kDisposalMask, shifted by kDisposalShift), user input,
//           kTransparentFlag
//   2  u16  delay in hundredths of a second
//   4  u8   transparent colour index
//   5  u8   0 (terminator)
inline constexpr std::size_t kGraphicControlSize = 4;
inline constexpr std::size_t kGraphicControlFlagsOffset = 1;
inline constexpr std::size_t kDelayOffset = 2;
inline constexpr std::size_t kTransparentIndexOffset = 4;
inline constexpr std::uint8_t kDisposalMask = 0x1c; // in place in the flags byte
inline constexpr int kDisposalShift = 2;
inline constexpr std::uint8_t kTransparentFlag = 0x01;
inline constexpr int disposalOf(std::uint8_t flags) {
    return (flags & kDisposalMask) >> kDisposalShift;
}
inline constexpr std::uint8_t disposalFlags(int disposal) {
    return std::uint8_t((disposal << kDisposalShift) & kDisposalMask);
}

// Disposal methods.
inline constexpr int kDisposalNone = 0;
inline constexpr int kDisposalKeep = 1;
inline constexpr int kDisposalRestoreBackground = 2;
inline constexpr int kDisposalRestorePrevious = 3;

// Application extension, after the label: an 11-byte identifier sub-block, then data sub-blocks.
// The loop count of "NETSCAPE2.0" / "ANIMEXTS1.0" comes first:
//   0  u8     11 (the identifier's size)
//   1  8 + 3  application identifier and authentication code
//  12  u8     3 (the loop sub-block's size)
//  13  u8     kLoopBlockId: a loop count follows
//  14  u16    loop count, 0 for ever
inline constexpr std::size_t kApplicationIdSize = 11;
inline constexpr std::size_t kLoopBlockSizeOffset = 1 + kApplicationIdSize;
inline constexpr std::size_t kLoopBlockSize = 3;
inline constexpr std::size_t kLoopBlockIdOffset = kLoopBlockSizeOffset + 1;
inline constexpr std::uint8_t kLoopBlockId = 1;
inline constexpr std::size_t kLoopCountOffset = kLoopBlockIdOffset + 1;
inline constexpr std::size_t kLoopExtensionSize = kLoopCountOffset + 2;

// LZW codes are at most 12 bits wide: a table of 4096 entries.
inline constexpr int kMaxCodeBits = 12;
inline constexpr int kMaxCodes = 1 << kMaxCodeBits;
// A data sub-block: a length byte, then up to 255 bytes; a length of 0 ends the blocks.
inline constexpr int kMaxSubBlockSize = 255;

} // namespace gif_format
