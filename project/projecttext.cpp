/*
 * Scans the raw project JSON in one pass, without parsing it, to bound what parsing would cost. It
 * limits nesting depth, the numbers of containers and values (scaled by the frame limit), the
 * elements of the document's "frames" array, and the keys of each object, which must be distinct
 * and unescaped. It follows structure only: text that is not well formed comes back Readable, for
 * the real parser to reject.
 */
#include "project/projecttext.h"

#include "formats/jsonscan.h"

#include <string_view>
#include <vector>

namespace Cellwright::ProjectText {

namespace {

// A project nests four deep (document, frames, record, rectangle).
constexpr std::size_t kDeepest = 8;
// A record has ten keys, the layout eight.
constexpr std::size_t kMostKeys = 32;
// A record is seven objects holding some thirty values.
constexpr long long kContainersPerFrame = 8;
// Each frame allows some 40 values; values are counted by their commas.
constexpr long long kValuesPerFrame = 40;
// Room for the layout and the document's own values besides the frames. With 1000 frames: 64 + 8 ×
// 1000 = 8064 containers.
constexpr long long kDocumentAllowance = 64;

struct Level
{
    bool isObject = false;
    bool expectsKey = false;
    // The document's "frames" array.
    bool isFrames = false;
    // Where this object's keys start in the list of keys of open objects.
    std::size_t firstKey = 0;
    // Counted only for the "frames" array.
    long long separators = 0;
};

} // namespace

Shape shapeOf(const QByteArray& json, int mostFrames)
{
    const long long mostContainers = kDocumentAllowance + kContainersPerFrame * mostFrames;
    const long long mostValues = kDocumentAllowance + kValuesPerFrame * mostFrames;
    std::vector<Level> levels;
    std::vector<std::string_view> keys;
    std::string_view documentKey;
    long long containers = 0;
    long long values = 0;
    const char* const end = json.constData() + json.size();
    for (const char* at = json.constData(); at < end; ++at) {
        switch (*at) {
        case '{':
        case '[': {
            if (levels.size() == kDeepest || ++containers > mostContainers)
                return Shape::TooLarge;
            Level level;
            level.isObject = *at == '{';
            level.expectsKey = level.isObject;
            // The frames array is an array opened directly inside the root object right after its
            // key "frames".
            level.isFrames = !level.isObject && levels.size() == 1 && documentKey == "frames";
            level.firstKey = keys.size();
            levels.push_back(level);
            break;
        }
        case '}':
        case ']':
            // An unbalanced close stops the scan as Readable; the parser rejects it.
            if (levels.empty())
                return Shape::Readable;
            // Closing a level drops its keys, so duplicates are checked only among keys of the
            // same object.
            keys.resize(levels.back().firstKey);
            levels.pop_back();
            break;
        case ',': {
            if (levels.empty())
                return Shape::Readable;
            Level& level = levels.back();
            // n separators: n + 1 values.
            if (level.isFrames && ++level.separators >= mostFrames)
                return Shape::TooManyFrames;
            if (++values > mostValues)
                return Shape::TooLarge;
            level.expectsKey = level.isObject;
            break;
        }
        case '"': {
            // Every string is skipped whole, so that braces, brackets and commas inside it are not
            // counted. An unterminated string stops the scan as Readable.
            const char* const start = ++at;
            bool escaped = false;
            at = JsonScan::stringEnd(at, end, escaped);
            if (at >= end)
                return Shape::Readable;
            if (levels.empty() || !levels.back().expectsKey)
                break;
            Level& level = levels.back();
            level.expectsKey = false;
            const std::string_view key(start, std::size_t(at - start));
            // An escaped key is refused, since comparing raw bytes could miss a duplicate spelled
            // with an escape.
            if (escaped || keys.size() - level.firstKey == kMostKeys)
                return Shape::OddKeys;
            for (std::size_t k = level.firstKey; k < keys.size(); ++k) {
                if (keys[k] == key)
                    return Shape::OddKeys;
            }
            keys.push_back(key);
            if (levels.size() == 1)
                documentKey = key;
            break;
        }
        default:
            break;
        }
    }
    return Shape::Readable;
}

} // namespace Cellwright::ProjectText
