#include "project/framepaste.h"

#include "project/framekeys.h"

#include "core/limits.h"
#include "formats/jsonscan.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Cellwright::FramePaste {

namespace {

const QString& nameKey = FrameKeys::name;
const QString& colorCodeKey = FrameKeys::colorCode;
const QString& objIDKey = FrameKeys::objID;
const QString& imageSizeKey = FrameKeys::imageSize;
const QString& addRectKey = FrameKeys::addRect;
const QString& durationKey = FrameKeys::duration;
const QString rectangleKeys[] = {FrameKeys::frameRect, FrameKeys::sheetRect, FrameKeys::clipRect, FrameKeys::trimRect};
constexpr int kFrameFields = 9; // without the optional addRect and duration

// A value a side or position may take: -1 stands for "the whole picture"
// where that is allowed.
std::optional<double> coordinate(const QJsonValue& value, bool minusOneAllowed)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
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
    int known = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (isDerivedEdge(it.key())) {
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
    if (object.size() != 2 || !width || !height)
        return std::nullopt;
    return QSizeF(*width, *height);
}

std::optional<int> identity(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < INT32_MIN || number > INT32_MAX)
        return std::nullopt;
    return int(number);
}

// A frame's duration: a whole number of milliseconds the movie formats can keep.
std::optional<int> durationOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < 1 || number > Limits::longestFrameDurationMs)
        return std::nullopt;
    return int(number);
}

// The frame a record describes, in the form the frame model stores.
std::optional<QVariantMap> frameOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject record = value.toObject();
    const bool hasAddRect = record.contains(addRectKey);
    const bool hasDuration = record.contains(durationKey);
    if (record.size() != kFrameFields + (hasAddRect ? 1 : 0) + (hasDuration ? 1 : 0))
        return std::nullopt;
    const std::optional<int> duration = hasDuration ? durationOf(record.value(durationKey)) : 0;
    if (!duration)
        return std::nullopt;

    const QJsonValue name = record.value(nameKey);
    const QJsonValue colorCode = record.value(colorCodeKey);
    const QJsonValue source = record.value(imageFrameKey);
    const std::optional<int> id = identity(record.value(objIDKey));
    const std::optional<QSizeF> imageSize = size(record.value(imageSizeKey));
    if (!name.isString() || !colorCode.isString() || !source.isString() || !id || !imageSize)
        return std::nullopt;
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
    for (const QString& key : rectangleKeys) {
        const std::optional<QRectF> rect = rectangle(record.value(key), false);
        if (!rect)
            return std::nullopt;
        frame.insert(key, *rect);
    }
    if (hasAddRect) {
        const std::optional<QRectF> rect = rectangle(record.value(addRectKey), true);
        if (!rect)
            return std::nullopt;
        frame.insert(addRectKey, *rect);
    }
    if (*duration > 0)
        frame.insert(durationKey, *duration);
    return frame;
}

// Qt 5.15's JSON parser loses the earlier value of a key given twice in one
// object when that value is an array or object: a clipboard made of such
// keys would leak what it holds on every paste. Copy never writes a key twice
// nor escapes one, so text that does either is not read at all. A lenient
// scan of the structure: anything it cannot follow is left to the parser.
bool givesEveryKeyOnce(const QByteArray& json)
{
    struct Level
    {
        bool isObject;
        bool expectsKey;
        // Where this object's first keys start in `fewKeys`; the rest go to a set.
        size_t firstKey;
        std::unique_ptr<std::unordered_set<std::string_view>> moreKeys;
    };
    // Linear search is faster for the few keys a frame record has; a set
    // keeps an object of thousands of keys from taking quadratic time.
    constexpr size_t kFewKeys = 16;
    constexpr size_t kDeepest = 512;
    std::vector<Level> levels;
    std::vector<std::string_view> fewKeys;
    const char* const end = json.constData() + json.size();
    for (const char* at = json.constData(); at < end; ++at) {
        switch (*at) {
        case '{':
        case '[':
            // Frames nest three deep; the parser itself refuses far less than this.
            if (levels.size() == kDeepest)
                return false;
            levels.push_back(Level{*at == '{', *at == '{', fewKeys.size(), nullptr});
            break;
        case '}':
        case ']':
            if (levels.empty())
                return true; // not JSON: the parser says so
            fewKeys.resize(levels.back().firstKey);
            levels.pop_back();
            break;
        case ',':
            if (!levels.empty() && levels.back().isObject)
                levels.back().expectsKey = true;
            break;
        case '"': {
            const char* const start = ++at;
            bool escaped = false;
            at = JsonScan::stringEnd(at, end, escaped);
            if (at >= end)
                return true; // a string that never ends: the parser refuses it
            if (levels.empty() || !levels.back().isObject || !levels.back().expectsKey)
                break;
            Level& level = levels.back();
            level.expectsKey = false;
            if (escaped)
                return false;
            const std::string_view key(start, size_t(at - start));
            const auto first = fewKeys.begin() + std::ptrdiff_t(level.firstKey);
            if (std::find(first, fewKeys.end(), key) != fewKeys.end())
                return false;
            if (fewKeys.size() - level.firstKey < kFewKeys) {
                fewKeys.push_back(key);
            } else {
                if (!level.moreKeys)
                    level.moreKeys = std::make_unique<std::unordered_set<std::string_view>>();
                if (!level.moreKeys->insert(key).second)
                    return false;
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

} // namespace

QVariantMap framesFromText(const QString& text, int most)
{
    const QByteArray json = text.toUtf8();
    QJsonParseError error{};
    const QJsonDocument document = givesEveryKeyOnce(json) ? QJsonDocument::fromJson(json, &error) : QJsonDocument();
    if (document.isNull() || error.error != QJsonParseError::NoError || !document.isArray())
        return {{QStringLiteral("valid"), false},
                {QStringLiteral("frames"), QVariantList()},
                {QStringLiteral("skipped"), 0},
                {QStringLiteral("leftOut"), 0}};

    const QJsonArray records = document.array();
    QVariantList frames;
    frames.reserve(std::min(records.size(), std::max(most, 0)));
    int skipped = 0;
    int read = 0;
    // Each frame read costs far more than its text: past `most`, records are only counted.
    for (; read < records.size() && frames.size() < most; ++read) {
        if (std::optional<QVariantMap> frame = frameFromRecord(records.at(read)))
            frames.append(std::move(*frame));
        else
            ++skipped;
    }
    return {{QStringLiteral("valid"), true},
            {QStringLiteral("frames"), frames},
            {QStringLiteral("skipped"), skipped},
            {QStringLiteral("leftOut"), records.size() - read}};
}

std::optional<QVariantMap> frameFromRecord(const QJsonValue& record)
{
    return frameOf(record);
}

namespace {

QRectF rectangleValue(const QVariant& value)
{
    if (value.userType() == QMetaType::QRectF || value.userType() == QMetaType::QRect)
        return value.toRectF();
    const QVariantMap numbers = value.toMap();
    return {numbers.value(QStringLiteral("x")).toReal(), numbers.value(QStringLiteral("y")).toReal(),
            numbers.value(QStringLiteral("width")).toReal(), numbers.value(QStringLiteral("height")).toReal()};
}

QSizeF sizeValue(const QVariant& value)
{
    if (value.userType() == QMetaType::QSizeF || value.userType() == QMetaType::QSize)
        return value.toSizeF();
    const QVariantMap numbers = value.toMap();
    return {numbers.value(QStringLiteral("width")).toReal(), numbers.value(QStringLiteral("height")).toReal()};
}

} // namespace

QJsonObject recordFromFrame(const QVariantMap& frame, bool withSource)
{
    const auto rectangleJson = [](const QRectF& rect) {
        return QJsonObject{{QStringLiteral("x"), rect.x()},
                           {QStringLiteral("y"), rect.y()},
                           {QStringLiteral("width"), rect.width()},
                           {QStringLiteral("height"), rect.height()}};
    };
    const QSizeF imageSize = sizeValue(frame.value(imageSizeKey));
    QJsonObject record{
        {nameKey, frame.value(nameKey).toString()},
        {colorCodeKey, frame.value(colorCodeKey).toString()},
        {objIDKey, frame.value(objIDKey).toInt()},
        {imageSizeKey, QJsonObject{{QStringLiteral("width"), imageSize.width()},
                                   {QStringLiteral("height"), imageSize.height()}}},
    };
    if (withSource)
        record.insert(imageFrameKey, frame.value(imageFrameKey).toString());
    for (const QString& key : rectangleKeys)
        record.insert(key, rectangleJson(rectangleValue(frame.value(key))));
    // A frame still waiting for its picture's size keeps what it asked for.
    const QVariant addRect = frame.value(addRectKey);
    if (addRect.isValid() && !addRect.isNull())
        record.insert(addRectKey, rectangleJson(rectangleValue(addRect)));
    // The document's frame rate needs no key: records without one read as before.
    const int duration = frame.value(durationKey).toInt();
    if (duration > 0)
        record.insert(durationKey, duration);
    return record;
}

QString textFromFrames(const QVariantList& frames)
{
    QJsonArray records;
    for (const QVariant& frame : frames)
        records.append(recordFromFrame(frame.toMap(), true));
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

std::optional<QString> localFileOf(const QString& frameSource)
{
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
    const QFileInfo folder(QFileInfo(*path).absolutePath());
    if (!folder.isDir())
        return {};
    return QUrl::fromLocalFile(folder.absoluteFilePath());
}

} // namespace Cellwright::FramePaste
