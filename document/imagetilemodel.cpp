// The document's frames: the list the views show and the edits made on it.
// The layout rules are in imagetilemodellayout.cpp.
#include "document/imagetilemodel.h"

#include "core/limits.h"
#include "document/framecommands.h"
#include "document/undohistory.h"
#include "platform/temporaryorigins.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

// Its notes are the interface's debugging lines, as the script model wrote them: shown with CELLWRIGHT_DEBUG.
Q_LOGGING_CATEGORY(lcDocument, "cellwright.document", QtInfoMsg)

namespace Cellwright {

namespace {

// How long the frame whose picture is at `source` showed in the animation it
// was extracted from; 0 (the document's frame rate) for any other picture.
int importedDurationMs(const QString& source)
{
    // Only a "file:" URL can name a picture extracted from an animation; a plain path or any other
    // scheme returns 0 without building a QUrl.
    if (!source.startsWith(QLatin1String("file:")))
        return 0;
    // Local files are looked up by their local path; any other URL, such as a remote one, gets 0.
    const QUrl url(source);
    return url.isLocalFile() ? TemporaryOrigins::frameDurationMs(url.toLocalFile()) : 0;
}

// All the model's texts share the "ImageTileModel" context, the same one framesLeftOutText passes
// directly.
QString translated(const char* text)
{
    return QCoreApplication::translate("ImageTileModel", text);
}

bool isJsInteger(double value)
{
    // Rejects NaN and the infinities first; then 3.0 passes while 3.5 fails, because trunc(3.5) is
    // 3.
    return std::isfinite(value) && std::trunc(value) == value;
}

// An index an edit may place frames at: a whole number from 0 (past the end appends).
std::optional<int> insertionIndex(const QVariant& index)
{
    // Only numeric variants count; a string such as "3" or a bool yields nullopt, which callers
    // treat as "append".
    const int type = index.userType();
    if (type != QMetaType::Int && type != QMetaType::Double && type != QMetaType::LongLong &&
        type != QMetaType::UInt && type != QMetaType::ULongLong)
        return std::nullopt;
    const double value = index.toDouble();
    if (!isJsInteger(value) || value < 0)
        return std::nullopt;
    // Values above the int range are clamped, e.g. 1e12 becomes 2147483647, which placeFrames
    // later clamps to count(), appending.
    return int(std::min(value, double(std::numeric_limits<int>::max())));
}

QRectF requestedRect(const QVariant& rect)
{
    // An absent or null rectangle becomes an empty one at the origin rather than whatever
    // rectFromVariant would make of it.
    if (!rect.isValid() || rect.isNull())
        return QRectF(0, 0, 0, 0);
    return rectFromVariant(rect);
}

// Width and height of a rectangle or size value, as scripts pass either.
QSizeF sidesOf(const QVariant& value)
{
    // Both rectangle types give only their size, dropping the position; every other type goes to
    // sizeFromVariant.
    if (value.userType() == QMetaType::QRectF || value.userType() == QMetaType::QRect)
        return rectFromVariant(value).size();
    return sizeFromVariant(value);
}

} // namespace

// mMostFrames starts at the document limit; setMostFrames can change it later.
ImageTileModel::ImageTileModel(QObject* parent)
    : QAbstractListModel(parent), mMostFrames(Limits::framesPerDocument)
{}

ImageTileModel::~ImageTileModel() = default;

int ImageTileModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows, so no item has children.
    return parent.isValid() ? 0 : count();
}

QVariant ImageTileModel::data(const QModelIndex& index, int role) const
{
    // Rows outside the list give an empty variant instead of indexing past the vector.
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const FrameRecord& frame = (*mFrames)[size_t(index.row())];
    switch (role) {
    case NameRole:
        return frame.name;
    case ColorCodeRole:
        return frame.colorCode;
    case ImageFrameRole:
        return frame.source;
    case ObjIdRole:
        return frame.id;
    case FrameRectRole:
        return frame.frameRect;
    case ImageSizeRole:
        return frame.imageSize;
    case SheetRectRole:
        return frame.sheetRect;
    case ClipRectRole:
        return frame.clipRect;
    case TrimRectRole:
        return frame.trimRect;
    case AddRectRole:
        // addRect is optional; a frame without one gives an invalid variant, not an empty
        // rectangle.
        return frame.addRect ? QVariant(*frame.addRect) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> ImageTileModel::roleNames() const
{
    // These are the names delegates and scripts use; three clipping roles go out under names that
    // differ from their enum names.
    return {{NameRole, "name"},
            {ColorCodeRole, "colorCode"},
            {ImageFrameRole, "imageFrame"},
            {ObjIdRole, "objID"},
            {FrameRectRole, "frameRect"},
            {ImageSizeRole, "imageSize"},
            {SheetRectRole, "imageSheetClippingRect"},
            {ClipRectRole, "imageClippingRect"},
            {TrimRectRole, "imageTrimRect"},
            {AddRectRole, "addRect"}};
}

// Raw edits ----------------------------------------------------------------------

std::vector<FrameRecord>& ImageTileModel::editableFrames()
{
    // Only this thread makes snapshots, so a count of one cannot grow meanwhile.
    if (mFrames.use_count() > 1)
        mFrames = std::make_shared<std::vector<FrameRecord>>(*mFrames);
    else
        // The count is read relaxed: a reader that let go of its snapshot on
        // another thread has finished reading before the records are written.
        std::atomic_thread_fence(std::memory_order_acquire);
    // After the copy above, mFrames is owned here alone, so writes through this reference never
    // reach a snapshot already handed out.
    return *mFrames;
}

void ImageTileModel::placeFrames(int at, std::vector<FrameRecord> frames)
{
    // An empty insert returns before beginInsertRows, whose last row would otherwise precede its
    // first.
    if (frames.empty())
        return;
    // Out-of-range positions are pulled into the list: with 5 frames, 9 appends at 5 and -1
    // inserts at the front.
    at = std::clamp(at, 0, count());
    // Count and rows are taken before the edit so tellCountChanged can tell which signals are due.
    const int countBefore = count();
    const int rowsBefore = rows();
    // The rows are announced before the vector changes and ended after, so views see them appear
    // between the two calls.
    beginInsertRows(QModelIndex(), at, at + int(frames.size()) - 1);
    std::vector<FrameRecord>& stored = editableFrames();
    stored.insert(stored.begin() + at, std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end()));
    endInsertRows();
    tellCountChanged(countBefore, rowsBefore);
}

void ImageTileModel::takeFrames(int at, int n)
{
    // A removal reaching past the end does nothing at all: with 4 frames, at 3 and n 2 give 5 > 4
    // and no frame goes.
    if (at < 0 || n <= 0 || at + n > count())
        return;
    const int countBefore = count();
    const int rowsBefore = rows();
    beginRemoveRows(QModelIndex(), at, at + n - 1);
    std::vector<FrameRecord>& stored = editableFrames();
    stored.erase(stored.begin() + at, stored.begin() + at + n);
    endRemoveRows();
    tellCountChanged(countBefore, rowsBefore);
}

void ImageTileModel::replaceFrame(int index, const FrameRecord& frame)
{
    if (index < 0 || index >= count())
        return;
    // A replacement keeps the count, so only dataChanged is raised, not the count signals.
    editableFrames()[size_t(index)] = frame;
    framesChanged(index, index);
}

void ImageTileModel::replaceAllFrames(std::vector<FrameRecord> frames)
{
    const int countBefore = count();
    const int rowsBefore = rows();
    beginResetModel();
    // The new vector takes the pointer's place; snapshots keep the old vector, which is never
    // copied here.
    mFrames = std::make_shared<std::vector<FrameRecord>>(std::move(frames));
    endResetModel();
    tellCountChanged(countBefore, rowsBefore);
}

void ImageTileModel::tellCountChanged(int countBefore, int rowsBefore)
{
    // Count, room, validColumnsMax and rows signals go out only when the number of frames actually
    // changed.
    if (count() != countBefore) {
        emit countChanged();
        emit roomChanged();
        // With no valid columns known, validColumnsMax falls back to count(), so it moves with the
        // count.
        if (mValidColumns.empty())
            emit validColumnsMaxChanged();
        if (rows() != rowsBefore)
            emit rowsChanged();
    }
    // The export form and the largest frame are refreshed after every edit, even when the count
    // stayed the same.
    elementsChanged();
}

void ImageTileModel::framesChanged(int first, int last)
{
    // One column only, as the model is a list.
    emit dataChanged(createIndex(first, 0), createIndex(last, 0));
    elementsChanged();
}

void ImageTileModel::elementsChanged()
{
    // Inside an open batch the upkeep is skipped and only noted.
    if (deferredInBatch())
        return;
    emit jsonChanged();
    // The largest frame is recomputed from the edited frames before views hear modelChanged.
    updatelargestFrame();
    emit modelChanged();
}

bool ImageTileModel::deferredInBatch()
{
    if (mBatchDepth == 0)
        return false;
    // Marks the batch stale so endBatch knows an edit happened and relays once.
    mBatchStale = true;
    return true;
}

void ImageTileModel::endBatch()
{
    // Only the outermost end relays: with depth 2, the first endBatch drops it to 1 and returns;
    // the relay also waits for an edit to have been deferred.
    if (--mBatchDepth > 0 || !mBatchStale)
        return;
    mBatchStale = false;
    elementsChanged();
}

void ImageTileModel::ensureColumns()
{
    // Gives one column only when frames exist and no column count is set yet.
    if (mColumns == 0 && count() > 0)
        setColumnsValue(1);
}

void ImageTileModel::record(std::unique_ptr<UndoCommand> command)
{
    // With a history the command is handed over to it; without one it is performed now and freed
    // at the end of this call.
    if (mUndo)
        mUndo->record(std::move(command));
    else
        command->redo();
}

// Frames --------------------------------------------------------------------------

QVariantMap ImageTileModel::get(int index) const
{
    // An index out of range gives an empty map.
    if (index < 0 || index >= count())
        return {};
    return (*mFrames)[size_t(index)].element();
}

int ImageTileModel::durationAt(int index) const
{
    // Out of range reads as 0, the same as a frame using the document's frame rate.
    return index >= 0 && index < count() ? (*mFrames)[size_t(index)].durationMs : 0;
}

int ImageTileModel::getNextID()
{
    // The counter is a 32-bit integer and wraps around.
    mIdNum = static_cast<qint32>(static_cast<quint32>(mIdNum) + 1u);
    // Starting from -2000000000, this note appears after four billion ids have been handed out.
    if (mIdNum == 2000000000)
        qCInfo(lcDocument) << "Reached max add remove operations reusing ids";
    // Every id taken is announced, so anything bound to iDNum keeps the counter it must restore.
    emit iDNumChanged();
    return mIdNum;
}

void ImageTileModel::setIDNum(int value)
{
    // Setting the same value emits nothing.
    if (mIdNum == value)
        return;
    mIdNum = value;
    emit iDNumChanged();
}

QVariantMap ImageTileModel::newModeObject(const QString& path, const QVariant& rect)
{
    // Takes a fresh id even though the element is only returned, not added.
    return FrameRecord::added(path, requestedRect(rect), getNextID()).element();
}

QVariantMap ImageTileModel::copyModelObject(const QVariant& element) const
{
    return FrameRecord::fromElement(element).copyElement();
}

void ImageTileModel::addImages(const QVariantList& urls, const QVariant& dropIndex)
{
    // One rectangle of width and height -1 per URL, the same rectangle addMeasured gives each
    // frame it builds.
    QVariantList rects;
    rects.reserve(urls.size());
    for (int i = 0; i < urls.size(); ++i)
        rects.append(QRectF(0, 0, -1, -1));
    addImagesWithRect(urls, dropIndex, rects);
}

void ImageTileModel::addImagesWithRect(const QVariantList& urls, const QVariant& dropIndex, const QVariantList& rects,
                                       const QVariant& durationMs)
{
    // Lists of different lengths add nothing, since each URL pairs with the rectangle at its
    // position.
    if (urls.size() != rects.size())
        return;
    const bool wasEmpty = count() == 0;
    // An unusable drop index becomes -1 for every frame below.
    const std::optional<int> first = insertionIndex(dropIndex);
    // A null or absent duration means each frame takes its imported duration instead of
    // `duration`.
    const bool durationGiven = durationMs.isValid() && !durationMs.isNull();
    const int duration = FrameRecord::durationFrom(durationMs);
    for (int k = 0; k < urls.size(); ++k) {
        FrameRecord frame = FrameRecord::added(sourceText(urls.at(k)), requestedRect(rects.at(k)), getNextID());
        frame.durationMs = durationGiven ? duration : importedDurationMs(frame.source);
        // One record call per URL; a drop at 2 with three URLs places them at 2, 3 and 4, keeping
        // their order.
        record(FrameCommands::add(*this, std::move(frame), first ? *first + k : -1));
        // wasEmpty is taken once before the loop, so the test is read again for each URL.
        if (wasEmpty) {
            emit noLongerEmpty();
            setColumnsValue(1);
        }
        emit added();
    }
}

void ImageTileModel::insertModelObject(const QVariant& modelToInsert, int index)
{
    insertModelObjects({modelToInsert}, index);
}

void ImageTileModel::insertModelObjects(const QVariantList& modelToInserts, int startIndex)
{
    std::vector<FrameRecord> records;
    records.reserve(size_t(modelToInserts.size()));
    for (const QVariant& element : modelToInserts)
        records.push_back(FrameRecord::fromElement(element));
    insertRecords(std::move(records), startIndex);
}

void ImageTileModel::insertRecords(std::vector<FrameRecord> records, int startIndex)
{
    if (records.empty())
        return;
    const bool wasEmpty = count() == 0;
    // The records are shared so the generator can be copied with the command and still rebuild
    // them on every redo.
    auto kept = std::make_shared<std::vector<FrameRecord>>(std::move(records));
    // The generator may outlive the model; the guard keeps it from asking a destroyed model for
    // ids.
    QPointer<ImageTileModel> self(this);
    record(FrameCommands::insert(
        *this, translated("Insert Model"), true,
        [kept, self] {
            // A fresh copy each call, so every redo starts from the records as given and gets new
            // ids.
            std::vector<FrameRecord> frames = *kept;
            if (self) {
                for (FrameRecord& frame : frames)
                    frame.id = self->getNextID();
            }
            return frames;
        },
        startIndex));
    // Unlike the add paths, inserting into an empty document sets one column but emits no
    // noLongerEmpty.
    if (wasEmpty)
        setColumnsValue(1);
}

void ImageTileModel::addImagesWithSizes(const QVariantList& urls, const QVariantList& sizes,
                                        const QVariant& dropIndex)
{
    // Empty or mismatched lists add nothing.
    if (urls.isEmpty() || urls.size() != sizes.size())
        return;
    QStringList sources;
    std::vector<QSizeF> measured;
    sources.reserve(urls.size());
    measured.reserve(size_t(sizes.size()));
    for (int k = 0; k < urls.size(); ++k) {
        sources.append(sourceText(urls.at(k)));
        // Each size may come as a rectangle or a size; see sidesOf.
        measured.push_back(sidesOf(sizes.at(k)));
    }
    addMeasured(sources, measured, insertionIndex(dropIndex).value_or(-1));
}

void ImageTileModel::addMeasured(const QStringList& sources, const std::vector<QSizeF>& sizes, int dropIndex)
{
    if (sources.isEmpty() || size_t(sources.size()) != sizes.size())
        return;
    const bool wasEmpty = count() == 0;
    auto frames = std::make_shared<std::vector<FrameRecord>>();
    frames->reserve(sizes.size());
    for (int k = 0; k < sources.size(); ++k) {
        // Ids are taken once here, so the generator below returns the same ids on every redo.
        FrameRecord frame = FrameRecord::added(sources.at(k), QRectF(0, 0, -1, -1), getNextID());
        frame.applyImageSize(sizes[size_t(k)]);
        frame.durationMs = importedDurationMs(frame.source);
        frames->push_back(std::move(frame));
    }
    record(FrameCommands::insert(*this, translated("Add"), false, [frames] { return *frames; }, dropIndex));
    if (wasEmpty) {
        emit noLongerEmpty();
        // A column count the user chose is kept, unless it is below 1.
        if (!mColumnsChosen || mColumns < 1)
            setColumnsValue(1);
    }
    // One added signal per source, all after the single command.
    for (int k = 0; k < sources.size(); ++k)
        emit added();
}

void ImageTileModel::deleteImages(const QVariantList& indexes)
{
    if (indexes.isEmpty())
        return;
    std::vector<int> wanted;
    wanted.reserve(size_t(indexes.size()));
    for (const QVariant& index : indexes) {
        // Non-integers, negatives and positions past the end are dropped: with 5 frames, [1, 2.5,
        // 9] keeps only [1].
        const double value = scriptNumber(index);
        if (isJsInteger(value) && value >= 0 && value < count())
            wanted.push_back(int(value));
    }
    // The warning fires when any entry was dropped.
    if (wanted.size() != size_t(indexes.size()))
        qCWarning(lcDocument) << "ImageTileModel: no frame to remove at some of" << indexes;
    removeFrames(std::move(wanted));
}

void ImageTileModel::removeFrames(std::vector<int> indexes)
{
    // Out-of-range positions are removed before sorting so FrameCommands::remove gets only real
    // rows.
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(), [this](int i) { return i < 0 || i >= count(); }),
                  indexes.end());
    if (indexes.empty())
        return;
    std::sort(indexes.begin(), indexes.end());
    // Sorted and deduplicated, so each frame goes once: [4, 1, 4] becomes [1, 4].
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    record(FrameCommands::remove(*this, indexes));
}

void ImageTileModel::setRect(const QVariantList& indexes, const QVariant& rect, const QString& rectString)
{
    std::vector<int> positions;
    positions.reserve(size_t(indexes.size()));
    for (const QVariant& index : indexes) {
        const double value = scriptNumber(index);
        // Non-finite numbers become -1, which setRects skips; fractions are truncated, so 2.7 sets
        // frame 2.
        positions.push_back(std::isfinite(value) ? int(value) : -1);
    }
    // Every listed frame receives the same rectangle.
    setRects(positions, std::vector<QRectF>(positions.size(), requestedRect(rect)), rectString);
}

void ImageTileModel::setRects(const std::vector<int>& indexes, const std::vector<QRectF>& rects, const QString& field)
{
    std::vector<FrameCommands::RectChange> changes;
    // Walks the positions from last to first, so changes are listed in that order.
    for (size_t k = indexes.size(); k-- > 0;) {
        const int index = indexes[k];
        if (index < 0 || index >= count())
            continue;
        // A field name the record does not know gives nullopt and that frame is skipped.
        const std::optional<QRectF> current = (*mFrames)[size_t(index)].rectField(field);
        if (!current)
            continue;
        // A rectangle already equal to the requested one is logged and left out of the command.
        if (*current == rects[k]) {
            qCInfo(lcDocument).noquote() << "Error Could not Set Rect: " + field;
            continue;
        }
        changes.push_back({index, *current, rects[k]});
    }
    // The command is recorded even when every change was skipped and the list is empty.
    record(FrameCommands::setRects(*this, field, std::move(changes)));
}

void ImageTileModel::updateRect(int index, const QVariant& frameRectToSet, const QString& name)
{
    if (index < 0 || index >= count())
        return;
    // The frame is copied, edited and written back whole through replaceFrame, which records
    // nothing.
    FrameRecord frame = (*mFrames)[size_t(index)];
    const QSizeF sides = sidesOf(frameRectToSet);
    if (name == QLatin1String("imageSize")) {
        // A -1 side keeps the current one: sides (64, -1) on a 32×48 picture give 64×48.
        frame.imageSize = QSizeF(sides.width() != -1 ? sides.width() : frame.imageSize.width(),
                                 sides.height() != -1 ? sides.height() : frame.imageSize.height());
    } else {
        // An unknown field name leaves the frame untouched.
        std::optional<QRectF> rect = frame.rectField(name);
        if (!rect)
            return;
        if (sides.width() != -1)
            rect->setWidth(sides.width());
        if (sides.height() != -1)
            rect->setHeight(sides.height());
        frame.setRectField(name, *rect);
    }
    replaceFrame(index, frame);
}

void ImageTileModel::updateImageSize(int index, const QVariant& size)
{
    if (index < 0 || index >= count())
        return;
    const QSizeF sides = sidesOf(size);
    FrameRecord frame = (*mFrames)[size_t(index)];
    // Measured at import already: the tile's report changes nothing.
    if (frame.imageSize == sides)
        return;
    frame.applyImageSize(sides);
    replaceFrame(index, frame);
    // modelChanged is raised here even inside a batch, where replaceFrame's own upkeep waits.
    emit modelChanged();
}

bool ImageTileModel::waitsForImageSize(int index) const
{
    return index >= 0 && index < count() && (*mFrames)[size_t(index)].waitsForImageSize();
}

void ImageTileModel::updateFrameClippingRect(int index)
{
    if (index < 0 || index >= count())
        return;
    FrameRecord frame = (*mFrames)[size_t(index)];
    // The frame's rectangle is rebuilt by the record itself, then written back unrecorded.
    frame.recomputeFrameRect();
    replaceFrame(index, frame);
}

int ImageTileModel::indexOfId(int id) const
{
    // A linear search; should ids repeat, the first match wins.
    const auto found = std::find_if(mFrames->begin(), mFrames->end(), [id](const FrameRecord& f) { return f.id == id; });
    return found == mFrames->end() ? -1 : int(found - mFrames->begin());
}

QVariantList ImageTileModel::indexesOfIds(const QVariantList& ids) const
{
    // A table built once makes the lookup one pass over frames and one over ids; for a repeated id
    // the later position overwrites the earlier.
    QHash<qint32, int> positions;
    positions.reserve(count());
    for (int i = 0; i < count(); ++i)
        positions.insert((*mFrames)[size_t(i)].id, i);
    QVariantList indexes;
    indexes.reserve(ids.size());
    for (const QVariant& id : ids) {
        bool ok = false;
        // Texts are parsed as whole numbers, so "12a" fails and gives -1; other types convert
        // directly.
        const qint32 value = id.userType() == QMetaType::QString ? id.toString().toInt(&ok) : id.toInt(&ok);
        indexes.append(ok ? positions.value(value, -1) : -1);
    }
    return indexes;
}

int ImageTileModel::idAt(int index) const
{
    // Out of range gives 0.
    return index >= 0 && index < count() ? (*mFrames)[size_t(index)].id : 0;
}

void ImageTileModel::move(int from, int to, int n)
{
    // A move of nothing, or onto its own place, does nothing.
    if (n <= 0 || from == to)
        return;
    // Both the source and the destination block must fit: with 5 frames, from 0 to 3 with n 2
    // fits, to 4 does not.
    if (from < 0 || to < 0 || from + n > count() || to + n > count()) {
        qCWarning(lcDocument) << "ImageTileModel: move out of range" << from << to << n;
        return;
    }
    // Qt wants the destination as a row before the move, so moving down passes to + n: from 0 to 2
    // with n 1 passes 3.
    beginMoveRows(QModelIndex(), from, from + n - 1, QModelIndex(), to > from ? to + n : to);
    std::vector<FrameRecord>& stored = editableFrames();
    // Moving down rotates [from, to + n) so the block ends at to + n - 1; moving up rotates [to,
    // from + n) so it starts at to.
    if (to > from)
        std::rotate(stored.begin() + from, stored.begin() + from + n, stored.begin() + to + n);
    else
        std::rotate(stored.begin() + to, stored.begin() + from, stored.begin() + from + n);
    endMoveRows();
    // Only the export form is told; order changes no frame, so the largest frame and modelChanged
    // are not refreshed.
    emit jsonChanged();
}

void ImageTileModel::remove(int index, int n)
{
    // Removes directly through the raw edit, so nothing reaches the undo history.
    takeFrames(index, n);
}

// The export form and projects -------------------------------------------------------

QVariantList ImageTileModel::json() const
{
    QVariantList entries;
    entries.reserve(count());
    for (const FrameRecord& frame : *mFrames)
        entries.append(frame.exportEntry());
    return entries;
}

void ImageTileModel::updateJSON()
{
    emit jsonChanged();
}

QVariantMap ImageTileModel::layoutFormMap() const
{
    // The keys under which a project keeps the layout, alongside "frames" in documentFormMap.
    return {{QStringLiteral("columns"), mColumns},
            {QStringLiteral("cellWidth"), mCellWidth},
            {QStringLiteral("cellHeight"), mCellHeight},
            {QStringLiteral("customCellSize"), mCustomSize},
            {QStringLiteral("powerOfTwo"), mPowerOfTwo},
            {QStringLiteral("widthPadding"), mWidthPadding},
            {QStringLiteral("heightPadding"), mHeightPadding}};
}

QVariantMap ImageTileModel::documentFormMap() const
{
    QVariantList frames;
    frames.reserve(count());
    // Frames are kept in their copy form.
    for (const FrameRecord& frame : *mFrames)
        frames.append(frame.copyElement());
    QVariantMap form = layoutFormMap();
    form.insert(QStringLiteral("frames"), frames);
    return form;
}

bool ImageTileModel::hasFrameDurations() const
{
    // A positive duration counts; 0 means the document's frame rate.
    return std::any_of(mFrames->begin(), mFrames->end(), [](const FrameRecord& frame) { return frame.durationMs > 0; });
}

QString ImageTileModel::fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Hashes each double's raw bytes, so the text depends on the machine's byte order and 0.0 and
    // -0.0 hash differently.
    const auto addNumber = [&hash](double value) { hash.addData(reinterpret_cast<const char*>(&value), sizeof value); };
    const auto addRect = [&addNumber](const QRectF& rect) {
        addNumber(rect.x());
        addNumber(rect.y());
        addNumber(rect.width());
        addNumber(rect.height());
    };
    // Layout values go first, converted to double so one encoder serves them all.
    for (const double value : {double(mColumns), mCellWidth, mCellHeight, double(mCustomSize), double(mPowerOfTwo),
                               double(mWidthPadding), double(mHeightPadding)})
        addNumber(value);
    for (const FrameRecord& frame : *mFrames) {
        const QByteArray source = frame.source.toUtf8();
        // The length goes before the bytes so neighbouring sources cannot run together: "ab" then
        // "c" differs from "a" then "bc".
        addNumber(double(source.size()));
        hash.addData(source);
        addRect(frame.frameRect);
        addRect(frame.sheetRect);
        addRect(frame.clipRect);
        addRect(frame.trimRect);
        addNumber(frame.imageSize.width());
        addNumber(frame.imageSize.height());
        // Name, color code, id and addRect are not hashed, so changing only them leaves the text
        // as it was.
        addNumber(frame.durationMs);
    }
    // A SHA-1 result in hex: 40 characters.
    return QString::fromLatin1(hash.result().toHex());
}

QString ImageTileModel::framesLeftOutText(int leftOut) const
{
    // %n picks the plural form from leftOut and %1 gets the limit: leftOut 3 with a limit of 1000
    // names both numbers.
    return QCoreApplication::translate("ImageTileModel",
                                       "The document is full: it holds at most %1 frames, and %n more were left out.",
                                       "", leftOut)
        .arg(mMostFrames);
}

void ImageTileModel::reportError(const QString& title, const QString& description)
{
    // The suggestion is always empty from this path.
    emit errorReported({{QStringLiteral("title"), title},
                        {QStringLiteral("description"), description},
                        {QStringLiteral("suggestion"), QString()}});
}

void ImageTileModel::reportInvaildColumnError(const QVariant& column)
{
    // The message is translated in three pieces with the column's text put between them.
    reportError(translated("Invaild Column From Keep Power"),
                translated("Column ") + column.toString() +
                    translated(" is not valid with Keep Power Of Two enabled. Please disable Keep Power Of Two. "));
}

void ImageTileModel::setUndoStack(UndoHistory* undo)
{
    // The history is held weakly; once it is destroyed record performs commands directly.
    if (mUndo == undo)
        return;
    mUndo = undo;
    emit undoStackChanged();
}

void ImageTileModel::setMostFrames(int most)
{
    if (mMostFrames == most)
        return;
    mMostFrames = most;
    // room is derived from the limit, so it changes with it.
    emit mostFramesChanged();
    emit roomChanged();
}

} // namespace Cellwright
