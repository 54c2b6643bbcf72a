#include "GifError.h"

QString gifErrorMessage(const GifError& error) {
    switch (error.kind()) {
    case GifErrorKind::UnknownVersion:
        return QStringLiteral("Unknown GIF version");
    case GifErrorKind::UnrecognizedExtension:
        return QString::asprintf("Unrecognized extension block: %.2x", unsigned(error.offendingByte()));
    case GifErrorKind::TruncatedBlock:
    case GifErrorKind::StrayByte:
        break;
    case GifErrorKind::TooLarge:
        return QStringLiteral("Picture too large: more than 4096 × 4096 pixels to decode");
    }
    return QStringLiteral("Stream read error");
}
