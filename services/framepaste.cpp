/*
 * Reads frames pasted as JSON text and turns each record into the map the frame model stores, and
 * checks that a frame's source names a plain local file. framesFromText() parses an array and
 * hands each element to frameOf(). frameOf() accepts a record only with exactly the expected keys:
 * string name, color code and source, a whole-number id, a size, four rectangles and an optional
 * addRect. A record that fails any check is counted as skipped rather than failing the paste.
 * localFileOf() serves both pasting and folderToOpen(), so both accept the same sources.
 */
#include "services/framepaste.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>

#include <cmath>
#include <cstdint>

namespace Cellwright::FramePaste {

namespace {

const QString nameKey = QStringLiteral("name");
const QString colorCodeKey = QStringLiteral("colorCode");
const QString imageFrameKey = QStringLiteral("imageFrame");
const QString objIDKey = QStringLiteral("objID");
const QString imageSizeKey = QStringLiteral("imageSize");
const QString addRectKey = QStringLiteral("addRect");
// All four rectangles are required, and none of them may use -1; only addRect may.
const QString rectangleKeys[] = {QStringLiteral("frameRect"), QStringLiteral("imageSheetClippingRect"),
                                 QStringLiteral("imageClippingRect"), QStringLiteral("imageTrimRect")};
// Records are checked by exact key count, so any unknown extra key rejects the frame: 9 keys, or
// 10 with addRect.
constexpr int kFrameFields = 9; // without the optional addRect

// A value a side or position may take: -1 stands for "the whole picture"
// where that is allowed.
std::optional<double> coordinate(const QJsonValue& value, bool minusOneAllowed)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    // For example, 12.5 passes; -1 passes only where it is allowed; -0.5 and anything above
    // kLargestSide fail.
    if ((number >= 0 && number <= kLargestSide) || (minusOneAllowed && number == -1))
        return number;
    return std::nullopt;
}

// Keys a rectangle carries besides its four values when the script engine
// wrote it; they repeat what the four say and are not read.
bool isDerivedEdge(const QString& key)
{
    return key == QLatin1String("left") || key == QLatin1String("right") || key == QLatin1String("top") ||
           key == QLatin1String("bottom");
}

std::optional<QRectF> rectangle(const QJsonValue& value, bool wholePictureAllowed)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // `known` counts every key other than the derived edges. {x, y, width, height, left} has known
    // 4 and passes when left is a finite number, while {x, y, width, height, z} has known 5 and
    // fails.
    int known = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (isDerivedEdge(it.key())) {
            // The edges are never used, yet a non-number or non-finite edge still rejects the
            // whole rectangle.
            if (!it.value().isDouble() || !std::isfinite(it.value().toDouble()))
                return std::nullopt;
        } else {
            ++known;
        }
    }
    const auto x = coordinate(object.value(QLatin1String("x")), false);
    const auto y = coordinate(object.value(QLatin1String("y")), false);
    const auto width = coordinate(object.value(QLatin1String("width")), wholePictureAllowed);
    const auto height = coordinate(object.value(QLatin1String("height")), wholePictureAllowed);
    if (known != 4 || !x || !y || !width || !height)
        return std::nullopt;
    return QRectF(*x, *y, *width, *height);
}

std::optional<QSizeF> size(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto width = coordinate(object.value(QLatin1String("width")), false);
    const auto height = coordinate(object.value(QLatin1String("height")), false);
    // Exactly these two keys are allowed, so a size with anything extra is rejected.
    if (object.size() != 2 || !width || !height)
        return std::nullopt;
    return QSizeF(*width, *height);
}

std::optional<int> identity(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Only whole numbers in the signed 32-bit range pass: 3.0 passes, while 3.5 and 2147483648
    // fail.
    if (!std::isfinite(number) || number != std::floor(number) || number < INT32_MIN || number > INT32_MAX)
        return std::nullopt;
    return int(number);
}

// The frame a record describes, in the form the frame model stores.
std::optional<QVariantMap> frameOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject record = value.toObject();
    // addRect is the only optional key, and its presence raises the expected count by one.
    const bool hasAddRect = record.contains(addRectKey);
    if (record.size() != kFrameFields + (hasAddRect ? 1 : 0))
        return std::nullopt;

    const QJsonValue name = record.value(nameKey);
    const QJsonValue colorCode = record.value(colorCodeKey);
    const QJsonValue source = record.value(imageFrameKey);
    const std::optional<int> id = identity(record.value(objIDKey));
    const std::optional<QSizeF> imageSize = size(record.value(imageSizeKey));
    if (!name.isString() || !colorCode.isString() || !source.isString() || !id || !imageSize)
        return std::nullopt;
    // The source must pass localFileOf(), and it is then stored as a URL rebuilt with
    // QUrl::fromLocalFile rather than kept as pasted.
    const std::optional<QString> path = localFileOf(source.toString());
    if (!path)
        return std::nullopt;

    QVariantMap frame{
        {nameKey, name.toString()},
        {colorCodeKey, colorCode.toString()},
        {imageFrameKey, QUrl::fromLocalFile(*path).toString()},
        {objIDKey, *id},
        {imageSizeKey, *imageSize},
    };
    // Any single bad rectangle rejects the whole frame.
    for (const QString& key : rectangleKeys) {
        const std::optional<QRectF> rect = rectangle(record.value(key), false);
        if (!rect)
            return std::nullopt;
        frame.insert(key, *rect);
    }
    if (hasAddRect) {
        // Only addRect may carry -1 as its width or height.
        const std::optional<QRectF> rect = rectangle(record.value(addRectKey), true);
        if (!rect)
            return std::nullopt;
        frame.insert(addRectKey, *rect);
    }
    return frame;
}

} // namespace

QVariantMap framesFromText(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Text that is not a JSON array gives valid false, no frames and 0 skipped; any array, even an
    // empty one, gives valid true.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {{QStringLiteral("valid"), false}, {QStringLiteral("frames"), QVariantList()}, {QStringLiteral("skipped"), 0}};

    const QJsonArray records = document.array();
    QVariantList frames;
    frames.reserve(records.size());
    int skipped = 0;
    // Frames keep the array's order, and skipped counts every record that was dropped.
    for (const QJsonValue& record : records) {
        if (std::optional<QVariantMap> frame = frameOf(record))
            frames.append(std::move(*frame));
        else
            ++skipped;
    }
    return {{QStringLiteral("valid"), true}, {QStringLiteral("frames"), frames}, {QStringLiteral("skipped"), skipped}};
}

std::optional<QString> localFileOf(const QString& frameSource)
{
    // StrictMode makes malformed text an invalid URL instead of having it corrected.
    const QUrl url(frameSource, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty() || url.port() != -1 ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString path = url.toLocalFile();
    // A file, not a folder, and nothing a path cannot hold. A path that starts
    // with two slashes ("file:////server/share") names a network share: made
    // into a URL again it would carry the server as its host.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QStringLiteral("//")) ||
        path.endsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return std::nullopt;
    return path;
}

QUrl folderToOpen(const QString& frameSource)
{
    const std::optional<QString> path = localFileOf(frameSource);
    if (!path)
        return {};
    // The file itself need not exist, but its folder must exist and be a directory; otherwise the
    // result is an empty URL.
    const QFileInfo folder(QFileInfo(*path).absolutePath());
    if (!folder.isDir())
        return {};
    return QUrl::fromLocalFile(folder.absoluteFilePath());
}

} // namespace Cellwright::FramePaste
