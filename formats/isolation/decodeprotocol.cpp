/*
 * Serialises the decoder conversation with QDataStream. Each request and answer starts with the
 * protocol version, and every parser reads fields in exactly the order its encoder writes them, so
 * a field must be added at the same place on both sides. Parsers return nullopt on a wrong
 * version, an out-of-range enum, a truncated stream or values that break the checks here. The
 * one-byte pixels-written reply carries no version.
 */
#include "formats/isolation/decodeprotocol.h"

#include <QDataStream>

namespace Cellwright::Isolation {

namespace {

constexpr quint32 kVersion = 3;

void writeType(QDataStream& out, const std::optional<Type>& type)
{
    // The integer is written as 0 even when the type is absent, so every optional type takes the
    // same room and the fields after it stay in place.
    out << type.has_value() << qint32(type ? static_cast<int>(*type) : 0);
}

std::optional<Type> readType(QDataStream& in)
{
    bool present = false;
    qint32 value = 0;
    in >> present >> value;
    // The value is read even when absent, which keeps the stream aligned. Absent, negative or past
    // CH1_U8 all give nullopt.
    if (!present || value < 0 || value > static_cast<int>(Type::CH1_U8))
        return std::nullopt;
    return static_cast<Type>(value);
}

} // namespace

QByteArray encodeDecodeRequest(const DecodeRequest& request)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kVersion << quint8(Request::Decode) << request.pictureAttached << request.sparePixelBytes
        << request.sparePaletteBytes << quint8(request.trespass);
    return message;
}

QByteArray encodeRequest(Request request)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    // Only version and kind go out, because WritePixels and SkipPixels carry nothing else.
    out << kVersion << quint8(request);
    return message;
}

std::optional<std::pair<Request, DecodeRequest>> parseRequest(const QByteArray& message)
{
    QDataStream in(message);
    quint32 version = 0;
    quint8 kind = 0;
    in >> version >> kind;
    if (version != kVersion || kind < quint8(Request::Decode) || kind > quint8(Request::SkipPixels))
        return std::nullopt;
    DecodeRequest request;
    quint8 trespass = 0;
    // Only Decode carries fields, and other kinds get a default DecodeRequest. The status check
    // below also refuses a Decode message that was cut short.
    if (Request(kind) == Request::Decode)
        in >> request.pictureAttached >> request.sparePixelBytes >> request.sparePaletteBytes >> trespass;
    if (in.status() != QDataStream::Ok || request.sparePixelBytes < 0 || request.sparePaletteBytes < 0 ||
        trespass > quint8(Trespass::Fork))
        return std::nullopt;
    request.trespass = Trespass(trespass);
    return std::make_pair(Request(kind), request);
}

QByteArray encodeAnswer(const DecodeAnswer& answer)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    const PictureDescription& picture = answer.description;
    out << kVersion << qint32(answer.outcome) << answer.formatDetected << qint32(answer.format)
        << quint32(answer.width) << quint32(answer.height) << answer.messages << answer.pixelsInSpares;
    out << picture.hasBitmap << quint16(picture.width) << quint16(picture.height);
    writeType(out, picture.sourceType);
    writeType(out, picture.storageType);
    out << picture.conversionFailed << picture.background.has_value();
    if (picture.background)
        out << (*picture.background)[0] << (*picture.background)[1] << (*picture.background)[2];
    out << picture.layout.has_value();
    if (picture.layout) {
        out << quint32(picture.layout->width) << quint32(picture.layout->height);
        writeType(out, picture.layout->type);
        out << qint64(picture.layout->pixelBytes) << qint64(picture.layout->paletteBytes);
    }
    return message;
}

std::optional<DecodeAnswer> parseAnswer(const QByteArray& message)
{
    QDataStream in(message);
    DecodeAnswer answer;
    PictureDescription& picture = answer.description;
    quint32 version = 0;
    qint32 outcome = 0, format = 0;
    quint32 width = 0, height = 0;
    in >> version >> outcome >> answer.formatDetected >> format >> width >> height >> answer.messages
        >> answer.pixelsInSpares;
    // Outcome must lie between 0 and Decoded. Format, width and height pass through unchecked.
    if (version != kVersion || outcome < 0 || outcome > qint32(FileDecode::Outcome::Decoded))
        return std::nullopt;
    answer.outcome = FileDecode::Outcome(outcome);
    answer.format = format;
    answer.width = width;
    answer.height = height;

    // The picture's size travels as 16-bit values, so a layout that must match it is at most 65535
    // on a side.
    quint16 pictureWidth = 0, pictureHeight = 0;
    bool hasBackground = false;
    in >> picture.hasBitmap >> pictureWidth >> pictureHeight;
    picture.width = pictureWidth;
    picture.height = pictureHeight;
    picture.sourceType = readType(in);
    picture.storageType = readType(in);
    in >> picture.conversionFailed >> hasBackground;
    if (hasBackground) {
        std::array<float, 3> colour{};
        in >> colour[0] >> colour[1] >> colour[2];
        picture.background = colour;
    }
    bool hasLayout = false;
    in >> hasLayout;
    if (hasLayout) {
        Image::BitmapLayout layout;
        quint32 layoutWidth = 0, layoutHeight = 0;
        qint64 pixelBytes = 0, paletteBytes = 0;
        in >> layoutWidth >> layoutHeight;
        const std::optional<Type> type = readType(in);
        in >> pixelBytes >> paletteBytes;
        // The decoder ran on untrusted input: take only a layout whose buffers
        // are exactly what its size and type need, within the picture limits.
        if (!type || isOversized(layoutWidth, layoutHeight) || layoutWidth != picture.width
            || layoutHeight != picture.height)
            return std::nullopt;
        // The pixel count is held in 64 bits so the products below cannot overflow. For a 2x3
        // picture, RGBA_U8 must give 24 pixel bytes and no palette, and INDEXED_U8 must give 6
        // pixel bytes and a 1024-byte palette.
        const long long pixels = static_cast<long long>(layoutWidth) * layoutHeight;
        const bool consistent = (*type == Type::RGBA_U8 && pixelBytes == pixels * 4 && paletteBytes == 0)
                                || (*type == Type::INDEXED_U8 && pixelBytes == pixels && paletteBytes == 256 * 4);
        if (!consistent)
            return std::nullopt;
        layout.width = layoutWidth;
        layout.height = layoutHeight;
        layout.type = *type;
        layout.pixelBytes = pixelBytes;
        layout.paletteBytes = paletteBytes;
        picture.layout = layout;
    }
    // This check comes last, so a message cut short anywhere, including inside the layout, is
    // refused.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return answer;
}

QByteArray encodePixelsWritten(bool written)
{
    return QByteArray(1, written ? '\1' : '\0');
}

bool parsePixelsWritten(const QByteArray& message)
{
    // An empty message, a longer one or any other byte means the pixels were not written.
    return message.size() == 1 && message.at(0) == '\1';
}

} // namespace Cellwright::Isolation
