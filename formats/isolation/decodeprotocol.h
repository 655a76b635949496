#pragma once

#include "formats/bitmapdecoding.h"
#include "formats/decodedimage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Cellwright::Isolation {

// The conversation with a decoder process, one file at a time:
//   caller  -> decoder: Decode(path)
//   decoder -> caller : DecodeAnswer
// and, only when the answer's description wants pixels:
//   caller  -> decoder: WritePixels with the image's buffer files attached
//                       (or SkipPixels when the buffers could not be had)
//   decoder -> caller : PixelsWritten(ok)
enum class Request : quint8 { Decode = 1, WritePixels = 2, SkipPixels = 3 };

struct DecodeAnswer
{
    FileDecode::Outcome outcome = FileDecode::Outcome::Unread;
    bool formatDetected = false;
    int format = -1;
    unsigned width = 0;
    unsigned height = 0;
    PictureDescription description;
    // What FreeImage said while decoding, for the caller to pass on.
    QStringList messages;
};

QByteArray encodeDecodeRequest(const QString& path);
QByteArray encodeRequest(Request request);
// The request kind and, for Decode, the path.
std::optional<std::pair<Request, QString>> parseRequest(const QByteArray& message);

QByteArray encodeAnswer(const DecodeAnswer& answer);
std::optional<DecodeAnswer> parseAnswer(const QByteArray& message);

QByteArray encodePixelsWritten(bool written);
bool parsePixelsWritten(const QByteArray& message);

} // namespace Cellwright::Isolation
