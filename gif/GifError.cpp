// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifError.h"

// Picks the text by the error's kind; the offending byte counts for an unrecognized extension
// alone.
QString gifErrorMessage(const GifError& error) {
    switch (error.kind()) {
    case GifErrorKind::UnknownVersion:
        return QStringLiteral("Unknown GIF version");
    case GifErrorKind::UnrecognizedExtension:
        // Pads to two digits, so label 0x05 reads "05".
        return QString::asprintf("Unrecognized extension block: %.2x", unsigned(error.offendingByte()));
    // Both kinds leave the switch for the fallback text below.
    case GifErrorKind::TruncatedBlock:
    case GifErrorKind::StrayByte:
        break;
    case GifErrorKind::TooLarge:
        return QStringLiteral("Picture too large to decode");
    }
    return QStringLiteral("Stream read error");
}
