#pragma once

#include "formats/bitmapdecoding.h"
#include "formats/decodedimage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Cellwright::Isolation {

// The conversation with a decoder process, one file at a time:
//   caller  -> decoder: Decode, with the picture file (opened by the caller:
//                       the decoder opens nothing by name) and spare buffer
//                       files attached
//   decoder -> caller : DecodeAnswer
// When the pixels fit the spare buffers the decoder writes them there and the
// answer says so: one exchange per picture. Otherwise, and only when the
// answer's description wants pixels:
//   caller  -> decoder: WritePixels with the image's buffer files attached
//                       (or SkipPixels when the buffers could not be had)
//   decoder -> caller : PixelsWritten(ok)
enum class Request : quint8 { Decode = 1, WritePixels = 2, SkipPixels = 3 };

// Something the decoder's confinement forbids, which a decoder built for the
// tests tries before it decodes, to show that the attempt ends it. Other
// builds refuse a request that asks for one.
enum class Trespass : quint8
{
    None = 0,
    OpenFile,
    CreateSocket,
    Execute,
    Fork
};

struct DecodeRequest
{
    // The picture file's descriptor comes first among the attached ones;
    // none is attached when the caller could not open the file.
    bool pictureAttached = false;
    // Sizes of the attached spare buffers for pixels and palette; 0 when
    // none is attached. The pixel buffer comes first.
    qint64 sparePixelBytes = 0;
    qint64 sparePaletteBytes = 0;
    Trespass trespass = Trespass::None;
};

struct DecodeAnswer
{
    FileDecode::Outcome outcome = FileDecode::Outcome::Unread;
    bool formatDetected = false;
    int format = -1;
    unsigned width = 0;
    unsigned height = 0;
    PictureDescription description;
    // The pixels (and palette) are in the spare buffers of the request.
    bool pixelsInSpares = false;
    // What FreeImage said while decoding, for the caller to pass on.
    QStringList messages;
};

QByteArray encodeDecodeRequest(const DecodeRequest& request);
QByteArray encodeRequest(Request request);
// The request kind and, for Decode, what to decode.
std::optional<std::pair<Request, DecodeRequest>> parseRequest(const QByteArray& message);

QByteArray encodeAnswer(const DecodeAnswer& answer);
std::optional<DecodeAnswer> parseAnswer(const QByteArray& message);

QByteArray encodePixelsWritten(bool written);
bool parsePixelsWritten(const QByteArray& message);

} // namespace Cellwright::Isolation
