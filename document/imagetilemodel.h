#pragma once

#include "document/framerecord.h"
#include "document/undohistory.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace Cellwright {


// The document: the frames in display order and the layout that turns them
// into one sheet (columns, rows, one cell size shared by all cells, canvas
// size, and the switches "Custom Size" and "Keep Power of Two"). Views read
// the frames through the roles below; scripts call the functions, which are
// spelled as the interface has always called them. Every edit is a native
// command in the undo history set in `undoStack` (performed directly when
// there is none); edits of many frames are one command whose cost grows with
// the frames it touches.
class ImageTileModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList json READ json NOTIFY jsonChanged)
    Q_PROPERTY(int iDNum READ iDNum WRITE setIDNum NOTIFY iDNumChanged)
    Q_PROPERTY(QSizeF largestFrameSize READ largestFrameSize NOTIFY largestFrameSizeChanged)
    Q_PROPERTY(QVariantList validColumns READ validColumns NOTIFY validColumnsChanged)
    Q_PROPERTY(int validColumnsMin READ validColumnsMin NOTIFY validColumnsChanged)
    Q_PROPERTY(int validColumnsMax READ validColumnsMax NOTIFY validColumnsMaxChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumnsValue NOTIFY columnsChanged)
    Q_PROPERTY(bool columnsChosen READ columnsChosen WRITE setColumnsChosen NOTIFY columnsChosenChanged)
    Q_PROPERTY(int rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int widthPadding READ widthPadding WRITE setWidthPadding NOTIFY widthPaddingChanged)
    Q_PROPERTY(int heightPadding READ heightPadding WRITE setHeightPadding NOTIFY heightPaddingChanged)
    Q_PROPERTY(qreal cellWidth READ cellWidth WRITE setCellWidth NOTIFY cellWidthChanged)
    Q_PROPERTY(qreal cellHeight READ cellHeight WRITE setCellHeight NOTIFY cellHeightChanged)
    Q_PROPERTY(QSizeF canvasSize READ canvasSize NOTIFY canvasSizeChanged)
    Q_PROPERTY(Cellwright::UndoHistory* undoStack READ undoStack WRITE setUndoStack NOTIFY undoStackChanged)
    Q_PROPERTY(bool overideLargestFrameSize READ overideLargestFrameSize WRITE setOverideLargestFrameSize NOTIFY
                   overideLargestFrameSizeChanged)
    Q_PROPERTY(bool powerOftwo READ powerOftwo WRITE setPowerOftwoValue NOTIFY powerOftwoChanged)
    Q_PROPERTY(bool privateAddColumnToUndo READ addColumnToUndo WRITE setAddColumnToUndo NOTIFY
                   privateAddColumnToUndoChanged)
    Q_PROPERTY(int mostFrames READ mostFrames WRITE setMostFrames NOTIFY mostFramesChanged)
    Q_PROPERTY(int room READ room NOTIFY roomChanged)
    Q_PROPERTY(int privateDeltaFromPowerOfTwo READ deltaFromPowerOfTwo WRITE setDeltaFromPowerOfTwo NOTIFY
                   privateDeltaFromPowerOfTwoChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        ColorCodeRole,
        ImageFrameRole,
        ObjIdRole,
        FrameRectRole,
        ImageSizeRole,
        SheetRectRole,
        ClipRectRole,
        TrimRectRole,
        AddRectRole,
    };

    explicit ImageTileModel(QObject* parent = nullptr);
    ~ImageTileModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Native callers ----------------------------------------------------------

    const std::vector<FrameRecord>& frames() const { return *mFrames; }
    const FrameRecord& frameAt(int index) const { return (*mFrames)[size_t(index)]; }
    // The frames as they are now, for a reader on another thread: the
    // document's next edit leaves them as they are.
    std::shared_ptr<const std::vector<FrameRecord>> framesSnapshot() const { return mFrames; }
    // Frames whose picture sizes are known, each taking its whole picture: one
    // command "Add" (an import's batch). Extracted frames show for as long as
    // their animations showed them.
    void addMeasured(const QStringList& sources, const std::vector<QSizeF>& sizes, int dropIndex = -1);
    // Records inserted at `startIndex` (appended past the end) as one command
    // "Insert Model"; each takes a fresh id every time it is inserted.
    void insertRecords(std::vector<FrameRecord> records, int startIndex);
    // The rectangle field `field` of the frames at `indexes` set, each to its
    // own rectangle (a -1 part keeps the current one), as one command "FrameSet".
    void setRects(const std::vector<int>& indexes, const std::vector<QRectF>& rects, const QString& field);
    void removeFrames(std::vector<int> indexes);
    QVariantMap documentFormMap() const;
    // The same without its "frames".
    QVariantMap layoutFormMap() const;

    // Scripts -------------------------------------------------------------------

    Q_INVOKABLE QVariantMap get(int index) const;
    // How long the frame at `index` shows, in milliseconds; 0 for the document's frame rate.
    Q_INVOKABLE int durationAt(int index) const;
    Q_INVOKABLE int getNextID();
    Q_INVOKABLE QVariantMap newModeObject(const QString& path, const QVariant& rect);
    Q_INVOKABLE QVariantMap copyModelObject(const QVariant& element) const;
    Q_INVOKABLE void addImages(const QVariantList& urls, const QVariant& dropIndex);
    // Frames taking `rects` of the pictures at `urls`. Each shows for
    // `durationMs` when given (slicing keeps the sliced frame's), else for as
    // long as its animation showed it, when it was extracted from one.
    Q_INVOKABLE void addImagesWithRect(const QVariantList& urls, const QVariant& dropIndex, const QVariantList& rects,
                                       const QVariant& durationMs = QVariant());
    Q_INVOKABLE void insertModelObject(const QVariant& modelToInsert, int index);
    Q_INVOKABLE void insertModelObjects(const QVariantList& modelToInserts, int startIndex);
    Q_INVOKABLE void addImagesWithSizes(const QVariantList& urls, const QVariantList& sizes, const QVariant& dropIndex);
    Q_INVOKABLE void deleteImages(const QVariantList& indexes);
    Q_INVOKABLE void setRect(const QVariantList& indexes, const QVariant& rect, const QString& rectString);
    Q_INVOKABLE void updateRect(int index, const QVariant& frameRectToSet, const QString& name);
    Q_INVOKABLE void updateImageSize(int index, const QVariant& size);
    Q_INVOKABLE bool waitsForImageSize(int index) const;
    Q_INVOKABLE void updateFrameClippingRect(int index);
    // The position of the frame with that id, or -1.
    Q_INVOKABLE int indexOfId(int id) const;
    Q_INVOKABLE int idAt(int index) const;
    // The position of each frame id of `ids` (numbers or their texts), -1 for one not in the document.
    Q_INVOKABLE QVariantList indexesOfIds(const QVariantList& ids) const;

    // Moves `n` frames from `from` to `to` without recording (the grid's
    // drags record their moves themselves); removes `n` frames at `index`
    // without recording.
    Q_INVOKABLE void move(int from, int to, int n = 1);
    Q_INVOKABLE void remove(int index, int n = 1);

    Q_INVOKABLE bool setColumns(const QVariant& column);
    Q_INVOKABLE void layOutFirstImport(double wanted);
    Q_INVOKABLE bool setPowerOfTwo(bool value);
    Q_INVOKABLE bool updateCellWidth(double width);
    Q_INVOKABLE bool updateCellHeight(double height);
    Q_INVOKABLE QVariantMap updateCellSize(double newCellValue, double oldCellValue, double largestFrameSizeValue,
                                           double muitplValue);
    Q_INVOKABLE void updatelargestFrame();
    Q_INVOKABLE void updateCanvasSize();
    // The export form is made when it is read; this only tells its readers.
    Q_INVOKABLE void updateJSON();
    Q_INVOKABLE void resetToDefaults();
    Q_INVOKABLE void loadDocumentForm(const QVariantMap& form);
    // A short text that changes whenever anything a project keeps changes.
    Q_INVOKABLE QString fingerprint() const;
    // Whether any frame shows for a duration of its own.
    Q_INVOKABLE bool hasFrameDurations() const;
    Q_INVOKABLE void reportInvaildColumnError(const QVariant& column);
    Q_INVOKABLE QString framesLeftOutText(int leftOut) const;

    // Properties ----------------------------------------------------------------

    int count() const { return int(mFrames->size()); }
    QVariantList json() const;
    int iDNum() const { return mIdNum; }
    void setIDNum(int value);
    QSizeF largestFrameSize() const { return mLargest; }
    QVariantList validColumns() const;
    int validColumnsMin() const { return mValidColumns.empty() ? 1 : mValidColumns.front(); }
    int validColumnsMax() const { return mValidColumns.empty() ? count() : mValidColumns.back(); }
    int columns() const { return mColumns; }
    void setColumnsValue(int columns);
    bool columnsChosen() const { return mColumnsChosen; }
    void setColumnsChosen(bool chosen);
    int rows() const { return rowsFor(count(), mColumns); }
    int widthPadding() const { return mWidthPadding; }
    void setWidthPadding(int padding);
    int heightPadding() const { return mHeightPadding; }
    void setHeightPadding(int padding);
    qreal cellWidth() const { return mCellWidth; }
    void setCellWidth(qreal width);
    qreal cellHeight() const { return mCellHeight; }
    void setCellHeight(qreal height);
    QSizeF canvasSize() const { return mCanvas; }
    UndoHistory* undoStack() const { return mUndo; }
    void setUndoStack(UndoHistory* undo);
    bool overideLargestFrameSize() const { return mCustomSize; }
    void setOverideLargestFrameSize(bool custom);
    bool powerOftwo() const { return mPowerOfTwo; }
    void setPowerOftwoValue(bool on);
    bool addColumnToUndo() const { return mAddColumnToUndo; }
    void setAddColumnToUndo(bool add);
    int mostFrames() const { return mMostFrames; }
    void setMostFrames(int most);
    int room() const { return qMax(0, mMostFrames - count()); }
    int deltaFromPowerOfTwo() const { return mDeltaFromPowerOfTwo; }
    void setDeltaFromPowerOfTwo(int delta);

Q_SIGNALS:
    void countChanged();
    void jsonChanged();
    void iDNumChanged();
    void largestFrameSizeChanged();
    void validColumnsChanged();
    void validColumnsMaxChanged();
    void columnsChanged();
    void columnsChosenChanged();
    void rowsChanged();
    void widthPaddingChanged();
    void heightPaddingChanged();
    void cellWidthChanged();
    void cellHeightChanged();
    void canvasSizeChanged();
    void undoStackChanged();
    void overideLargestFrameSizeChanged();
    void powerOftwoChanged();
    void privateAddColumnToUndoChanged();
    void mostFramesChanged();
    void roomChanged();
    void privateDeltaFromPowerOfTwoChanged();

    // A frame was added to an empty document.
    void noLongerEmpty();
    // A frame was added.
    void added();
    // Anything a view shows may have changed.
    void modelChanged();
    // An error record for the user: {"title", "description", "suggestion"}.
    void errorReported(const QVariantMap& error);

public:
    // Raw edits, unrecorded: the steps the document's own commands are made
    // of (document/framecommands.cpp). Each keeps the views, the layout and
    // the export form up to date, once per batch while one is open.
    void placeFrames(int at, std::vector<FrameRecord> frames);
    void takeFrames(int at, int n);
    void replaceFrame(int index, const FrameRecord& frame);
    // Every frame at once: the views start afresh, in one step however many
    // places changed.
    void replaceAllFrames(std::vector<FrameRecord> frames);
    // A document that gains frames while it has no columns starts with one.
    void ensureColumns();
    void beginBatch() { ++mBatchDepth; }
    void endBatch();

private:
    static int rowsFor(int count, int columns);
    // Records `command`, or performs it when there is no history.
    void record(std::unique_ptr<UndoCommand> command);
    void framesChanged(int first, int last);
    void elementsChanged();
    // Whether an edit's upkeep waits for the open batch to end.
    bool deferredInBatch();

    void reportError(const QString& title, const QString& description);
    std::optional<int> snappedColumns(int value) const;
    void setValidColumns(std::vector<int> columns);
    void setLargest(const QSizeF& size);
    void setCanvas(const QSizeF& size);
    void tellCountChanged(int countBefore, int rowsBefore);

    // Shared with the snapshots handed out; an edit while one is held copies them first.
    std::shared_ptr<std::vector<FrameRecord>> mFrames = std::make_shared<std::vector<FrameRecord>>();
    std::vector<FrameRecord>& editableFrames();
    qint32 mIdNum = -2000000000;
    QSizeF mLargest{-1, -1};
    std::vector<int> mValidColumns;
    int mColumns = 0;
    bool mColumnsChosen = false;
    int mWidthPadding = 0;
    int mHeightPadding = 0;
    qreal mCellWidth = 0;
    qreal mCellHeight = 0;
    QSizeF mCanvas{0, 0};
    QPointer<UndoHistory> mUndo;
    bool mCustomSize = false;
    bool mPowerOfTwo = false;
    bool mAddColumnToUndo = true;
    int mMostFrames;
    int mDeltaFromPowerOfTwo = 0;
    // While above 0 the layout waits: a batch of raw edits relays once.
    int mBatchDepth = 0;
    bool mBatchStale = false;
};

} // namespace Cellwright
