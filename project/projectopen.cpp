/*
 * Opens a project archive into the map the frame model takes. `open` reaches the file through
 * InputFile and ProjectArchiveReader, vets the raw JSON text with ProjectText::shapeOf before
 * parsing it, then reads the layout and each frame record in order. StoredPictures places embedded
 * pictures and checks their limits as it goes. It takes them out only after every record has
 * passed, and removes what it wrote if the open is refused after that. ReferencedPictures resolves
 * pictures named by path and gathers the ones it cannot find. Every refusal returns an Opened
 * whose only filled field is `error`.
 */
#include "project/projectfile.h"

#include "core/keys.h"
#include "formats/bitmapdecoding.h"
#include "formats/inputfile.h"
#include "project/picturecheck.h"
#include "project/projectarchive.h"
#include "project/projectkeys.h"
#include "project/projecttext.h"
#include "project/framepaste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSizeF>
#include <QStorageInfo>
#include <QUrl>

#include <cmath>
#include <variant>
#include <vector>

namespace Cellwright::ProjectFile {

using namespace Keys;

namespace {

// Only a JSON number counts, so the string "5" fails here. Both bounds are inclusive.
bool isNumberIn(const QJsonValue& value, double lowest, double highest)
{
    return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() >= lowest &&
           value.toDouble() <= highest;
}

// A name that stays a file inside the folder it is put in.
bool isPlainFileName(const QString& name)
{
    // Refuses names that would leave the folder (".", "..", either platform's separator) or cut a
    // path short (NUL). The 255 limit counts UTF-8 bytes, not characters.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           name.toUtf8().size() <= 255;
}

// The document stays empty; callers tell a refusal by the non-empty `error`.
Opened refused(const QString& reason)
{
    Opened opened;
    opened.error = reason;
    return opened;
}

// For example, damaged("no version") reads "It is damaged or it is not a Cellwright project (no
// version)"; an empty detail adds no parentheses.
Opened damaged(const QString& detail)
{
    return refused(text("It is damaged or it is not a Cellwright project") +
                   (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QStringLiteral(")")));
}

// Why a project file could not be opened, told without waiting on it.
QString problemOf(const InputFile& file)
{
    // The named problems get fixed words; any other takes InputFile's own reason with its final
    // full stop dropped, to match the other reasons here, which end without one.
    switch (file.problem()) {
    case InputFile::Problem::Missing:
        return text("There is no such file");
    case InputFile::Problem::Denied:
        return text("It cannot be read: permission denied");
    case InputFile::Problem::Folder:
        return text("It is a folder, not a project file");
    case InputFile::Problem::NotRegular:
        return text("It is not a project file but %1").arg(file.specialKind());
    default: {
        QString reason = file.reason();
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        return reason;
    }
    }
}

// The layout as the frame model takes it, each number range-checked before
// anything computes with it.
std::optional<QString> readLayout(const QJsonObject& layoutObject, QVariantMap& document)
{
    // Columns must be a whole number. The 1e18 bound lets any whole count through, so that a large
    // one gets the clear "at most" message instead of "damaged": 70000 columns gives "Its layout
    // has 70000 columns; a project may have at most 65535". Once it is at most kMostColumns, toInt
    // cannot overflow.
    for (const QString& key : layoutNumbers) {
        const QJsonValue value = layoutObject.value(key);
        if (key == columns) {
            if (!isNumberIn(value, 0, 1e18) || value.toDouble() != std::floor(value.toDouble()))
                return damaged(text("no valid columns")).error;
            if (value.toDouble() > kMostColumns)
                return text("Its layout has %1 columns; a project may have at most %2")
                    .arg(value.toDouble(), 0, 'f', 0)
                    .arg(kMostColumns);
            document.insert(key, value.toInt());
            continue;
        }
        // The other numbers may be fractional, from 0 to the largest picture side, and are kept as
        // doubles.
        if (!isNumberIn(value, 0, FramePaste::kLargestSide))
            return damaged(text("%1 is not a number from 0 to %2").arg(key).arg(FramePaste::kLargestSide)).error;
        document.insert(key, value.toDouble());
    }
    // A missing or non-boolean switch reads as false and is not refused.
    for (const QString& key : layoutSwitches)
        document.insert(key, layoutObject.value(key).toBool());
    // The sheet padding is an object with "width" and "height". A missing object reads as empty,
    // fails the checks below and makes the project damaged.
    const QJsonObject sheetPadding = layoutObject.value(sheetPaddingKey).toObject();
    const QJsonValue paddingWidth = sheetPadding.value(QStringLiteral("width"));
    const QJsonValue paddingHeight = sheetPadding.value(QStringLiteral("height"));
    if (!isNumberIn(paddingWidth, 0, FramePaste::kLargestSide) ||
        !isNumberIn(paddingHeight, 0, FramePaste::kLargestSide))
        return damaged(text("no valid sheet padding")).error;
    // The frame model takes the sheet padding as a QSizeF, not as the object stored in the file.
    document.insert(sheetPaddingKey, QSizeF(paddingWidth.toDouble(), paddingHeight.toDouble()));
    // No problem: `document` now holds every layout key.
    return std::nullopt;
}

// A picture stored inside the project, and where it is taken out to.
struct StoredPicture
{
    // The name inside the archive, such as "frames/12.png".
    QString entry;
    // The file path it is written to under the frames folder.
    QString target;
    // The size the archive's directory declares, counted before anything is extracted.
    long long size = 0;
    // The first frame that shows it, counted from 1, for messages.
    int frame = 0;
};

// The stored pictures, taken out of the archive within the project's limits,
// each checked against them before anything is written: their sizes as the
// archive's directory gives them, then the bytes as they come, then their
// headers. Whatever was taken out goes again when the whole is refused.
class StoredPictures
{
public:
    StoredPictures(ProjectArchiveReader& reader, const QString& framesFolder)
        : mReader(reader), mFramesFolder(framesFolder)
    {}
    // Unless takeOut finished, every file already written is removed. A refusal between two
    // extractions, or one made in `open`, therefore leaves none of the pictures behind.
    ~StoredPictures()
    {
        if (mKept)
            return;
        for (const QString& written : mWritten)
            QFile::remove(written);
    }

    // Where the picture of `entry` will be taken out to; the refusal when the
    // entry is not in the archive, or is over a limit.
    std::variant<QString, Opened> place(const QString& entry, const QString& givenName, int frame)
    {
        // Only an entry of the form "frames/12.png" (1–9 digits, a dot, 1–8 lowercase letters or
        // digits) is asked of the reader; any other counts as not inside.
        static const QRegularExpression entryName(QStringLiteral("^frames/[0-9]{1,9}\\.[a-z0-9]{1,8}$"));
        // Several frames may show one entry. It is placed and counted toward the total once, and
        // later frames get the first target.
        const auto known = mIndex.constFind(entry);
        if (known != mIndex.constEnd())
            return mPictures[*known].target;
        const std::optional<long long> size =
            entryName.match(entry).hasMatch() ? mReader.declaredSize(entry) : std::nullopt;
        if (!size)
            return damaged(text("the picture of frame %1 is not inside it").arg(frame));
        // Both limits use declared sizes, so a 900 MB entry is refused before any of its bytes are
        // read.
        if (*size > kLargestStoredPicture)
            return refused(
                text("The picture of frame %1 inside it takes %2 MB; a stored picture may take at most %3 MB")
                    .arg(frame)
                    .arg(megabytes(*size))
                    .arg(megabytes(kLargestStoredPicture)));
        // Only new entries add to the total; once all of them together pass 2 GB, the project is
        // refused.
        mTotal += *size;
        if (mTotal > kMostStoredBytes)
            return refused(text("The pictures inside it take more than %1 MB, the most one project's pictures may take")
                               .arg(megabytes(kMostStoredBytes)));
        // The entry's name is ours: checked above to be digits and a plain
        // extension. The picture's own name (what atlas data and messages
        // call it) comes back in a folder of the entry's number, when it is a
        // plain file name not taken yet.
        const QString entryFile = QFileInfo(entry).fileName();
        // By default the target is the entry's own file name, e.g. framesFolder/12.png. With a
        // plain given name "hero.png" it becomes framesFolder/12/hero.png. Entries "frames/12.png"
        // and "frames/12.jpg" share the folder 12. If both carry the name "hero.png", the second
        // finds that target taken and falls back to framesFolder/12.jpg.
        QString target = QDir(mFramesFolder).filePath(entryFile);
        if (isPlainFileName(givenName)) {
            const QString named =
                QDir(mFramesFolder).filePath(QFileInfo(entry).completeBaseName() + QLatin1Char('/') + givenName);
            if (!mTargets.contains(named))
                target = named;
        }
        // Recording the target keeps any later entry from being given the same file.
        mTargets.insert(target);
        mIndex.insert(entry, int(mPictures.size()));
        mPictures.push_back(StoredPicture{entry, target, *size, frame});
        return target;
    }

    // Takes every placed picture out; the refusal when one could not be, or
    // its header gives more pixels than a picture may have.
    std::optional<Opened> takeOut()
    {
        // Checks free space against the declared total, only when the storage reports a valid,
        // non-negative amount.
        const QStorageInfo storage(mFramesFolder);
        if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < mTotal)
            return refused(text("Its pictures need %1 MB in the temporary folder %2, which has %3 MB free")
                               .arg(megabytes(mTotal))
                               .arg(QDir::toNativeSeparators(mFramesFolder))
                               .arg(storage.bytesAvailable() / (1024 * 1024)));
        // Pictures come out in the order they were placed, that is, by the first frame that shows
        // each. mkpath makes a per-number folder such as 12/. The limit passed to extractTo checks
        // the bytes as they come, not only the declared size.
        for (const StoredPicture& picture : mPictures) {
            const QString folder = QFileInfo(picture.target).absolutePath();
            if (!QDir().mkpath(folder) || !mReader.extractTo(picture.entry, picture.target, kLargestStoredPicture)) {
                // When the reader reports no error, the failure is put down to the folder.
                const QString reason =
                    mReader.error().isEmpty() ? text("the folder %1 could not be made").arg(folder) : mReader.error();
                return refused(text("The picture of frame %1 could not be taken out of it: ").arg(picture.frame) +
                               reason);
            }
            // Recorded as soon as it exists, so that a header refusal below still gets the file
            // removed by the destructor.
            mWritten.append(picture.target);
            unsigned width = 0;
            unsigned height = 0;
            // A picture whose size cannot be read from its header is not refused here.
            if (readLibraryPictureSize(picture.target, width, height) && isOversized(width, height))
                return refused(text("The picture of frame %1 inside it is %2 x %3 pixels, more than the 100 "
                                    "megapixels (and 65535 a side) a picture may have")
                                   .arg(picture.frame)
                                   .arg(width)
                                   .arg(height));
        }
        // Only after every picture has passed do the written files stay.
        mKept = true;
        return std::nullopt;
    }

private:
    ProjectArchiveReader& mReader;
    QString mFramesFolder;
    std::vector<StoredPicture> mPictures;
    QHash<QString, int> mIndex;
    QSet<QString> mTargets;
    QStringList mWritten;
    long long mTotal = 0;
    bool mKept = false;
};

// Pictures named by path: where each frame's picture is, looked for first
// where the project says relative to itself, then where it was when saved.
class ReferencedPictures
{
public:
    explicit ReferencedPictures(const QDir& projectFolder) : mProjectFolder(projectFolder) {}

    // Candidates in order: "path" (taken as is when absolute, else resolved against the project
    // folder), then "absolutePath", only when absolute. For a project in /p, "img/x.png" tries
    // /p/img/x.png first. The first candidate that looks like a picture wins, cleaned.
    QString find(const QJsonObject& file)
    {
        const QString given = file.value(path).toString();
        const QString remembered = file.value(absolutePath).toString();
        QStringList candidates;
        if (!given.isEmpty())
            candidates.append(QDir::isAbsolutePath(given) ? given : mProjectFolder.filePath(given));
        if (QDir::isAbsolutePath(remembered))
            candidates.append(remembered);
        for (const QString& candidate : qAsConst(candidates)) {
            if (looksLikePicture(candidate))
                return QDir::cleanPath(candidate);
        }
        // Where the picture is looked for first: beside the project.
        const QString local = candidates.isEmpty() ? mProjectFolder.filePath(QStringLiteral("missing"))
                                                   : QDir::cleanPath(candidates.constFirst());
        const QString shown = QDir::toNativeSeparators(local);
        // Each missing path is listed once, in native separators, in the order the frames first
        // name it.
        if (!mMissingSet.contains(shown)) {
            mMissingSet.insert(shown);
            mMissing.append(shown);
        }
        return local;
    }

    const QStringList& missing() const { return mMissing; }

private:
    // Frames of one sheet name one picture many times: it is looked at once.
    bool looksLikePicture(const QString& candidate)
    {
        // Verdicts are keyed by the uncleaned candidate, so "a/./x.png" and "a/x.png" are checked
        // separately.
        const auto known = mVerdicts.constFind(candidate);
        if (known != mVerdicts.constEnd())
            return *known;
        return *mVerdicts.insert(candidate, PictureCheck::looksLikePicture(candidate));
    }

    QDir mProjectFolder;
    QHash<QString, bool> mVerdicts;
    QStringList mMissing;
    QSet<QString> mMissingSet;
};

// Too many frames is a plain refusal; the other shapes make the project damaged.
std::optional<QString> textProblem(ProjectText::Shape shape)
{
    switch (shape) {
    case ProjectText::Shape::Readable:
        return std::nullopt;
    case ProjectText::Shape::TooManyFrames:
        return text("It holds more than %1 frames, the most a project may hold").arg(kMostFrames);
    case ProjectText::Shape::TooLarge:
        return damaged(text("its document is nested deeper or holds more than %1 frames need").arg(kMostFrames)).error;
    case ProjectText::Shape::OddKeys:
        return damaged(text("its document gives a name twice, or writes one oddly")).error;
    }
    return std::nullopt;
}

} // namespace

Opened open(const QString& projectPath, const QString& framesFolder)
{
    // A non-regular file is refused here, before the archive reader opens it.
    const InputFile projectFile(projectPath);
    if (!projectFile.isOpen())
        return refused(problemOf(projectFile));
    ProjectArchiveReader reader(projectFile);
    if (!reader.isOpen())
        return damaged(reader.error());
    // An archive without project.json is damaged, with no detail given.
    if (!reader.contains(documentEntry))
        return damaged({});
    const std::optional<QByteArray> documentText = reader.readBytes(documentEntry, kLargestDocumentText);
    // overLimit tells a document over 64 MB apart from one that could not be read.
    if (!documentText && reader.overLimit())
        return refused(text("Its document is larger than %1 MB, the most a project may hold")
                           .arg(megabytes(kLargestDocumentText)));
    if (!documentText)
        return damaged(reader.error());
    // The shape is scanned before parsing, so that an over-deep or oversized document is refused
    // before QJsonDocument builds it.
    if (const std::optional<QString> problem = textProblem(ProjectText::shapeOf(*documentText, kMostFrames)))
        return refused(*problem);
    QJsonParseError parsing;
    const QJsonDocument parsed = QJsonDocument::fromJson(*documentText, &parsing);
    const QJsonObject root = parsed.object();
    // The parser's message is given only when parsing failed. Valid JSON that is not an object, or
    // that names another format, is damaged with no detail.
    if (!parsed.isObject() || root.value(formatKey).toString() != formatName)
        return damaged(parsing.error == QJsonParseError::NoError ? QString() : parsing.errorString());
    const QJsonValue versionValue = root.value(versionKey);
    // The version must be a whole number of at least 1; 1.5 or "1" is damaged. The 1e9 bound keeps
    // toInt in range.
    if (!isNumberIn(versionValue, 1, 1e9) || versionValue.toDouble() != std::floor(versionValue.toDouble()))
        return damaged(text("no version"));
    if (versionValue.toInt() > version)
        return refused(text("It was saved by a newer version of Cellwright (project version %1; this version reads "
                            "up to %2)")
                           .arg(versionValue.toInt())
                           .arg(version));

    QVariantMap document;
    if (const std::optional<QString> problem = readLayout(root.value(layout).toObject(), document))
        return refused(*problem);
    const QJsonArray records = root.value(frames).toArray();
    // The frame count is checked again on the parsed array, before any record is handled.
    if (records.size() > kMostFrames)
        return refused(textProblem(ProjectText::Shape::TooManyFrames).value());

    const QDir projectFolder = QFileInfo(projectPath).absoluteDir();
    StoredPictures stored(reader, framesFolder);
    ReferencedPictures referenced(projectFolder);
    QVariantList frameList;
    frameList.reserve(records.size());
    // Frames are numbered from 1 in messages, so that record 0 is "frame 1".
    for (int index = 0; index < records.size(); ++index) {
        QJsonObject record = records.at(index).toObject();
        // The "file" object is taken out of the record; the picture's URL goes back under the
        // frame model's own key.
        const QJsonObject fileObject = record.take(file).toObject();
        QString local;
        // The presence of "embedded" decides, whatever its value. A non-string value reads as
        // empty, fails the entry pattern and makes the project damaged.
        if (fileObject.contains(embedded)) {
            const auto placed =
                stored.place(fileObject.value(embedded).toString(), fileObject.value(name).toString(), index + 1);
            // A refusal here comes before takeOut, so no picture has been written yet.
            if (const Opened* refusal = std::get_if<Opened>(&placed))
                return *refusal;
            local = std::get<QString>(placed);
        } else {
            local = referenced.find(fileObject);
        }
        // Stored or referenced, found or missing, the frame gets a fully encoded local file URL.
        record.insert(FramePaste::imageFrameKey, QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded));
        // One record the frame model rejects makes the whole project damaged.
        std::optional<QVariantMap> frame = FramePaste::frameFromRecord(record);
        if (!frame)
            return damaged(text("frame %1 is not a frame").arg(index + 1));
        frameList.append(std::move(*frame));
    }
    // Pictures are written only once every record has passed, so a bad record costs no disk space.
    if (const std::optional<Opened> refusal = stored.takeOut())
        return *refusal;
    document.insert(frames, frameList);
    Opened opened;
    opened.document = document;
    opened.missing = referenced.missing();
    return opened;
}

} // namespace Cellwright::ProjectFile
