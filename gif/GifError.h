// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <exception>

// Why a file is no readable GIF. The reader says only what went wrong and where; the host turns
// the kind into the message its users see.
enum class GifErrorKind {
    UnknownVersion,        // the signature is not "GIF" or the version neither 87a nor 89a
    UnrecognizedExtension, // an extension label other than graphic control, comment, plain text
                           // or application; offendingByte is the label
    TruncatedBlock,        // the data ends inside a descriptor, a local colour table or before a
                           // frame's code size
    StrayByte,             // offendingByte stands where a block must begin
    TooLarge,              // more to decode or compose than the codec's ceiling allows
};

class GifError : public std::exception {
public:
    GifError(GifErrorKind kind, std::uint8_t offendingByte = 0) noexcept
        : kind_(kind)
        , offendingByte_(offendingByte) {}
    GifErrorKind kind() const noexcept { return kind_; }
    std::uint8_t offendingByte() const noexcept { return offendingByte_; }
    const char* what() const noexcept override { return "GIF read error"; }

private:
    GifErrorKind kind_;
    std::uint8_t offendingByte_;
};

// The reader's own words for an error, as the picture view and the tools show them: "Unknown GIF
// version", "Unrecognized extension block: xx" (the label in lower-case hex), "Stream read error".
QString gifErrorMessage(const GifError& error);
