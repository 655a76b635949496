// The document's layout rules: columns, rows, the one cell size, the canvas,
// and the switches "Custom Size" and "Keep Power of Two".
#include "document/imagetilemodel.h"

#include "document/framecommands.h"
#include "document/poweroftwo.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Cellwright {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("ImageTileModel", text);
}

// A linear search, enough for the short lists of valid column counts it is given.
bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Rows are the frames divided by columns, rounded up: 12 frames in 5 columns fill ceil(2.4) = 3
// rows; no frames, or zero columns, give 0 rows instead of a division by zero.
int ImageTileModel::rowsFor(int count, int columns)
{
    return count > 0 && columns != 0 ? int(std::ceil(double(count) / columns)) : 0;
}

// Sets columns directly, without an undo step; rowsChanged follows only when the row count moves,
// so 12 frames going from 4 to 5 columns, 3 rows each time, emit columnsChanged alone.
void ImageTileModel::setColumnsValue(int columns)
{
    if (mColumns == columns)
        return;
    const int rowsBefore = rows();
    mColumns = columns;
    emit columnsChanged();
    if (rows() != rowsBefore)
        emit rowsChanged();
    // While deferredInBatch() holds, the recomputation of cell size and canvas is skipped here.
    if (!deferredInBatch())
        updatelargestFrame();
}

void ImageTileModel::setColumnsChosen(bool chosen)
{
    if (mColumnsChosen == chosen)
        return;
    mColumnsChosen = chosen;
    emit columnsChosenChanged();
}

void ImageTileModel::setWidthPadding(int padding)
{
    if (mWidthPadding == padding)
        return;
    mWidthPadding = padding;
    emit widthPaddingChanged();
}

void ImageTileModel::setHeightPadding(int padding)
{
    if (mHeightPadding == padding)
        return;
    mHeightPadding = padding;
    emit heightPaddingChanged();
}

void ImageTileModel::setCellWidth(qreal width)
{
    if (mCellWidth == width)
        return;
    mCellWidth = width;
    emit cellWidthChanged();
}

void ImageTileModel::setCellHeight(qreal height)
{
    if (mCellHeight == height)
        return;
    mCellHeight = height;
    emit cellHeightChanged();
}

void ImageTileModel::setOverideLargestFrameSize(bool custom)
{
    if (mCustomSize == custom)
        return;
    mCustomSize = custom;
    emit overideLargestFrameSizeChanged();
    // Switching Custom Size off measures the cells from the frames again; switching it on keeps
    // the current size as the starting custom size.
    if (!custom)
        updatelargestFrame();
    emit modelChanged();
}

void ImageTileModel::setPowerOftwoValue(bool on)
{
    if (mPowerOfTwo == on)
        return;
    mPowerOfTwo = on;
    emit powerOftwoChanged();
}

void ImageTileModel::setAddColumnToUndo(bool add)
{
    if (mAddColumnToUndo == add)
        return;
    mAddColumnToUndo = add;
    emit privateAddColumnToUndoChanged();
}

void ImageTileModel::setDeltaFromPowerOfTwo(int delta)
{
    if (mDeltaFromPowerOfTwo == delta)
        return;
    mDeltaFromPowerOfTwo = delta;
    // The delta is the columns before power of two set its own minus the columns it set, handed
    // back when the switch goes off.
    emit privateDeltaFromPowerOfTwoChanged();
}

QVariantList ImageTileModel::validColumns() const
{
    return PowerOfTwo::toVariantList(mValidColumns);
}

void ImageTileModel::setValidColumns(std::vector<int> columns)
{
    if (mValidColumns == columns)
        return;
    mValidColumns = std::move(columns);
    emit validColumnsChanged();
    // The maximum is read from the list, so both notifications follow any change of it.
    emit validColumnsMaxChanged();
}

void ImageTileModel::setLargest(const QSizeF& size)
{
    if (mLargest == size)
        return;
    mLargest = size;
    emit largestFrameSizeChanged();
}

void ImageTileModel::setCanvas(const QSizeF& size)
{
    if (mCanvas == size)
        return;
    mCanvas = size;
    emit canvasSizeChanged();
}

// Moves a refused count to the next valid one in the direction it moved from the current columns,
// going by the list's ascending order: with valid 1, 2, 4, 8 and 4 columns, 3 snaps to 2 and 5 to
// 8; nothing past either end gives no value.
std::optional<int> ImageTileModel::snappedColumns(int value) const
{
    if (value < mColumns) {
        for (auto it = mValidColumns.rbegin(); it != mValidColumns.rend(); ++it) {
            if (*it < value)
                return *it;
        }
        return std::nullopt;
    }
    for (const int valid : mValidColumns) {
        if (valid > value)
            return valid;
    }
    return std::nullopt;
}

bool ImageTileModel::setColumns(const QVariant& column)
{
    // The value comes from script, so anything that is not a whole number from 1 to the largest
    // int is refused.
    if (!column.isValid() || column.isNull())
        return false;
    const double number = scriptNumber(column);
    // A document with frames needs at least one whole column.
    if (!std::isfinite(number) || std::trunc(number) != number || number < 1 ||
        number > double(std::numeric_limits<int>::max()))
        return false;
    int value = int(number);
    if (mPowerOfTwo && !mValidColumns.empty() && !contains(mValidColumns, value)) {
        const std::optional<int> snapped = snappedColumns(value);
        if (!snapped) {
            reportInvaildColumnError(column);
            return false;
        }
        value = *snapped;
    }
    // A field that puts back the value it shows chooses nothing: an import
    // still laying its frames out near square goes on doing so.
    if (value == mColumns)
        return false;
    // Marks the columns as the user's, which stops layOutFirstImport from changing them during an
    // import.
    setColumnsChosen(true);
    // Changes made by code turn this off so that they are not recorded as steps of their own.
    if (mAddColumnToUndo)
        record(FrameCommands::setColumns(*this, value));
    else
        setColumnsValue(value);
    return true;
}

void ImageTileModel::layOutFirstImport(double wanted)
{
    if (mColumnsChosen || count() == 0 || mPowerOfTwo)
        return;
    // The wanted count is rounded and kept between 1 and the frame count: 3.2 with 5 frames gives
    // 3, and 10 with 4 frames gives 4.
    const int value = int(std::max(1.0, std::min(std::round(wanted), double(count()))));
    setColumnsValue(value);
}

bool ImageTileModel::setPowerOfTwo(bool value)
{
    const bool turningOn = value && !mPowerOfTwo;
    // Column changes made here go in directly; both exits that follow a finished change turn
    // recording back on.
    setAddColumnToUndo(false);
    // State left by an earlier power-of-two layout that ended without
    // setPowerOfTwo(false) (Clear, trimming, an impossible plan) must not leak in.
    if (turningOn) {
        setDeltaFromPowerOfTwo(0);
        setValidColumns({});
    }
    setPowerOftwoValue(value);
    if (!value) {
        if (mDeltaFromPowerOfTwo != 0) {
            const int restored = mColumns + mDeltaFromPowerOfTwo;
            setDeltaFromPowerOfTwo(0);
            // Gives back the columns power of two took away: 6 columns that became 4 left a delta
            // of 2, so switching off restores 6, and never less than 1 while frames exist.
            setColumnsValue(count() > 0 ? std::max(1, restored) : std::max(0, restored));
        }
        setValidColumns({});
    }
    if (mCustomSize && mPowerOfTwo) {
        // With Custom Size on, the plan is made for the custom cells rather than the largest
        // frame.
        const PowerOfTwo::Plan plan = PowerOfTwo::planFor(count(), mCellWidth, mCellHeight);
        if (!plan.canDo) {
            setValidColumns({});
            setAddColumnToUndo(true);
            return false;
        }
        setDeltaFromPowerOfTwo(mColumns - plan.columns);
        setColumnsValue(plan.columns);
        setValidColumns(plan.validColumns);
        // The plan's sizes still pass through updateCellSize, which rounds them so the sheet's
        // width and height stay powers of two.
        updateCellWidth(plan.cellWidth);
        updateCellHeight(plan.cellHeight);
    } else if (mCustomSize) {
        // The same sizes again: they are checked against the largest frame and the canvas is
        // recomputed.
        updateCellWidth(mCellWidth);
        updateCellHeight(mCellHeight);
    } else {
        updatelargestFrame();
    }
    emit modelChanged();
    setAddColumnToUndo(true);
    return true;
}

bool ImageTileModel::updateCellWidth(double width)
{
    // A largest size of -1 means there are no frames, and counts as 0.
    const double largest = mLargest.width() < 0 ? 0 : mLargest.width();
    const QVariantMap candidate = updateCellSize(width, mCellWidth, largest, mColumns);
    const bool valid = candidate.value(QStringLiteral("valid")).toBool();
    // In the default mode only the answer is returned, since the cells follow the largest frame
    // there.
    if (valid && (mPowerOfTwo || mCustomSize)) {
        setCellWidth(candidate.value(QStringLiteral("value")).toDouble());
        updateCanvasSize();
        emit modelChanged();
    }
    return valid;
}

bool ImageTileModel::updateCellHeight(double height)
{
    const double largest = mLargest.height() < 0 ? 0 : mLargest.height();
    // Height multiplies by rows, where width multiplies by columns, so each side of the whole
    // sheet is what gets rounded.
    const QVariantMap candidate = updateCellSize(height, mCellHeight, largest, rows());
    const bool valid = candidate.value(QStringLiteral("valid")).toBool();
    if (valid && (mPowerOfTwo || mCustomSize)) {
        setCellHeight(candidate.value(QStringLiteral("value")).toDouble());
        updateCanvasSize();
        emit modelChanged();
    }
    return valid;
}

// Returns the cell size to use with whether it may be applied. Under power of two the sheet side
// is rounded up and shared back out: 50 wide in 4 columns makes 200, and if the next power of two
// is 256, the cells become 64.
QVariantMap ImageTileModel::updateCellSize(double newCellValue, double oldCellValue, double largestFrameSizeValue,
                                           double muitplValue)
{
    const auto answer = [](double value, bool valid) {
        return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("valid"), valid}};
    };
    if (mPowerOfTwo) {
        const double value = std::ceil(PowerOfTwo::nextPowerOfTwo(newCellValue * muitplValue) / muitplValue);
        // Without rows or columns there is no sheet to size.
        return answer(value, std::isfinite(value) && value != oldCellValue && value >= largestFrameSizeValue);
    }
    if (mCustomSize)
        return answer(newCellValue, newCellValue > 0 && newCellValue >= largestFrameSizeValue);
    // Without either switch the user cannot set the size: a size that has drifted from the largest
    // frame is measured again and kept valid, otherwise the request is refused.
    if (oldCellValue != largestFrameSizeValue) {
        updatelargestFrame();
        emit modelChanged();
        return answer(oldCellValue, true);
    }
    return answer(oldCellValue, false);
}

// Measures the largest frame, lets power of two replace it with its planned cell size, then sizes
// the cells from it unless Custom Size is on, and finally the canvas.
void ImageTileModel::updatelargestFrame()
{
    double largestWidth = -1;
    double largestHeight = -1;
    for (const FrameRecord& frame : *mFrames) {
        largestWidth = std::max(largestWidth, frame.frameRect.width());
        largestHeight = std::max(largestHeight, frame.frameRect.height());
    }
    setLargest(QSizeF(largestWidth, largestHeight));

    if (mPowerOfTwo) {
        PowerOfTwo::Plan plan = mCustomSize ? PowerOfTwo::planFor(count(), mCellWidth, mCellHeight)
                                            : PowerOfTwo::planFor(count(), largestWidth, largestHeight);
        if (plan.canDo) {
            if (mColumns != plan.columns) {
                setValidColumns(plan.validColumns);
                const int columnsBefore = mColumns;
                // Columns the user picked among the valid ones are kept when a plan with that many
                // columns can be made.
                if (!plan.validColumns.empty() && contains(plan.validColumns, mColumns)) {
                    const PowerOfTwo::Plan kept = PowerOfTwo::withColumns(count(), mCellWidth, mCellHeight, mColumns);
                    if (kept.canDo)
                        plan = kept;
                }
                // Only what power of two itself changed is handed back when it is
                // switched off; columns the user chose among the valid ones stay.
                setDeltaFromPowerOfTwo(columnsBefore - plan.columns);
                setColumnsValue(plan.columns);
            }
            // The planned cell size takes the place of the largest frame, so the cells set below
            // take it up.
            setLargest(QSizeF(plan.cellWidth, plan.cellHeight));
        } else {
            // A plan that cannot be made switches power of two off; an empty document does so
            // without an error.
            setPowerOftwoValue(false);
            if (count() > 0)
                reportError(translated("Power Of Two is Not Achievable"),
                            translated("Could not disribute padding and keep final sheet a power of two. Please see "
                                       "padding options on sheet export"));
        }
    }

    if (!mCustomSize) {
        // Cells are whole pixels: a largest frame 31.5 wide makes cells 32 wide, and -1 for no
        // frames becomes 0.
        setCellWidth(std::max(0.0, std::ceil(mLargest.width())));
        setCellHeight(std::max(0.0, std::ceil(mLargest.height())));
    }
    updateCanvasSize();
}

void ImageTileModel::updateCanvasSize()
{
    // The canvas is the cells plus padding: 4 columns of 64 with a padding of 2 give 258.
    const double width = std::max(0.0, mColumns * mCellWidth + mWidthPadding);
    const double height = std::max(0.0, rows() * mCellHeight + mHeightPadding);
    // An empty sheet has no power of two to keep, so the switch goes off.
    if (width == 0 && height == 0)
        setPowerOftwoValue(false);
    setCanvas(QSizeF(width, height));
}

void ImageTileModel::resetToDefaults()
{
    // The switches go off before the frames are taken, so that the last measurement below finds no
    // frames and leaves cells of 0.
    setColumnsChosen(false);
    setPowerOftwoValue(false);
    setOverideLargestFrameSize(false);
    setDeltaFromPowerOfTwo(0);
    setValidColumns({});
    takeFrames(0, count());
    updatelargestFrame();
    emit modelChanged();
}

void ImageTileModel::loadDocumentForm(const QVariantMap& form)
{
    // Loading starts from an empty document with both switches off.
    resetToDefaults();
    std::vector<FrameRecord> frames;
    const QVariantList elements = form.value(QStringLiteral("frames")).toList();
    frames.reserve(size_t(elements.size()));
    for (const QVariant& element : elements)
        frames.push_back(FrameRecord::fromElement(element));
    insertRecords(std::move(frames), 0);
    const auto wholeOrZero = [](const QVariant& value) {
        const double number = numberOrZero(value);
        // Paddings are rounded and kept within 0 and the largest int: 2.6 gives 3, and -4 gives 0.
        return int(std::max(0.0, std::min(std::round(number), double(std::numeric_limits<int>::max()))));
    };
    setWidthPadding(wholeOrZero(form.value(QStringLiteral("widthPadding"))));
    setHeightPadding(wholeOrZero(form.value(QStringLiteral("heightPadding"))));
    // Only a real true counts, and only when there are frames to lay out.
    const bool custom = form.value(QStringLiteral("customCellSize")).userType() == QMetaType::Bool &&
                        form.value(QStringLiteral("customCellSize")).toBool() && count() > 0;
    const double cellWidth = form.value(QStringLiteral("cellWidth")).toDouble();
    const double cellHeight = form.value(QStringLiteral("cellHeight")).toDouble();
    // The size first: views that show it take it up when the switch turns on
    // (the sidebar's size fields report what they show as they become
    // editable), and must not find the largest frame's size there.
    if (custom) {
        setCellWidth(cellWidth);
        setCellHeight(cellHeight);
    }
    setOverideLargestFrameSize(custom);
    // Turned off before and again after setPowerOfTwo, which turns it back on as it ends.
    setAddColumnToUndo(false);
    const QVariant powerOfTwo = form.value(QStringLiteral("powerOfTwo"));
    if (powerOfTwo.userType() == QMetaType::Bool && powerOfTwo.toBool() && count() > 0)
        setPowerOfTwo(true);
    setAddColumnToUndo(false);
    const double wantedNumber = std::round(numberOrZero(form.value(QStringLiteral("columns"))));
    if (count() > 0 && wantedNumber >= 1 && wantedNumber <= double(std::numeric_limits<int>::max())) {
        const int wanted = int(wantedNumber);
        // Under power of two, stored columns that are not among the valid ones are dropped, and
        // the plan's columns stay.
        if (!mPowerOfTwo || mValidColumns.empty() || contains(mValidColumns, wanted))
            setColumnsValue(wanted);
    }
    // Columns of a loaded document count as chosen, so an import into it keeps them.
    setColumnsChosen(count() > 0);
    // Without power of two the stored size is written once more, now that the columns are final.
    if (custom && !mPowerOfTwo) {
        setCellWidth(cellWidth);
        setCellHeight(cellHeight);
    }
    setAddColumnToUndo(true);
    updateCanvasSize();
    emit modelChanged();
}

} // namespace Cellwright
