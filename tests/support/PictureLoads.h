// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Exceptions.h"
#include "GIFImage.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// What loading a picture is expected to raise: nothing, the reader's EInvalidGraphicOperation or
// the stream's EReadError.
enum class Raises { Nothing, InvalidGraphic, ReadError };
Q_DECLARE_METATYPE(Raises)

// Loads the bytes and tells what was raised, with its message.
inline Raises loadRaises(TGIFImage& image, const QByteArray& bytes, QString& message) {
    try {
        image.LoadFromData(bytes);
    } catch (const EReadError& error) {
        message = error.Message();
        return Raises::ReadError;
    } catch (const EInvalidGraphicOperation& error) {
        message = error.Message();
        return Raises::InvalidGraphic;
    }
    return Raises::Nothing;
}
