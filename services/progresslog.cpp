/*
 * Keeps the log's lines in a deque and serves them as list rows. `add` splits incoming text at
 * line breaks, lengthens the open last line if there is one, inserts the new rows between the
 * model's insert signals, then trims the oldest rows through `dropOldest`. `text()` joins the
 * lines only when it is read, giving each closed line its break. `setText` resets the model before
 * adding, and both `setText` and `append` emit `textChanged` after the lines are in place.
 */
#include "services/progresslog.h"

#include <algorithm>

namespace Cellwright {

ProgressLog::ProgressLog(QObject* parent) : QAbstractListModel(parent) {}

QString ProgressLog::text() const
{
    // Each line counts one extra character for its break, so the reserve below covers the joined
    // text in one allocation.
    qsizetype length = 0;
    for (const QString& line : mLines)
        length += line.size() + 1;
    QString whole;
    whole.reserve(int(length));
    for (std::size_t i = 0; i < mLines.size(); ++i) {
        whole += mLines[i];
        // Every line gets its break except an open last line, e.g. lines "a" and "b" with the last
        // open give "a\nb".
        if (i + 1 < mLines.size() || !mLastOpen)
            whole += QLatin1Char('\n');
    }
    return whole;
}

void ProgressLog::setText(const QString& text)
{
    // A reset rather than a row removal: views drop every row at once, and `add` then inserts the
    // new rows as usual.
    beginResetModel();
    mLines.clear();
    mLastOpen = false;
    endResetModel();
    add(text);
    emit textChanged();
}

void ProgressLog::setMaximumLines(int lines)
{
    // Clamped to at least one line, e.g. 0 or -5 become 1.
    lines = std::max(1, lines);
    if (lines == mMaximumLines)
        return;
    mMaximumLines = lines;
    dropOldest();
    emit maximumLinesChanged();
}

void ProgressLog::append(const QString& text)
{
    if (text.isEmpty())
        return;
    add(text);
    emit textChanged();
}

void ProgressLog::add(const QString& text)
{
    if (text.isEmpty())
        return;
    // E.g. open line "Load" and text "ing\nDone\n" split into "ing", "Done" and "": "Loading" is
    // changed in place, "Done" becomes a closed row, and the empty last part leaves no open line.
    QStringList parts = text.split(QLatin1Char('\n'));
    if (mLastOpen && !mLines.empty()) {
        // The open line goes on with the text up to the first line break.
        const int last = int(mLines.size()) - 1;
        mLines.back() += parts.takeFirst();
        emit dataChanged(index(last), index(last), {LineRole});
        // Text without a line break only lengthened the open line, which stays open, and no rows
        // were added.
        if (parts.isEmpty())
            return;
        mLastOpen = false;
    }
    // Every part but the last ends with a line break; the last stays open.
    const QString open = parts.takeLast();
    // An empty last part means the text ended with a line break, so it adds no row.
    const int added = int(parts.size()) + (open.isEmpty() ? 0 : 1);
    if (added > 0) {
        beginInsertRows({}, int(mLines.size()), int(mLines.size()) + added - 1);
        for (QString& part : parts)
            mLines.push_back(std::move(part));
        if (!open.isEmpty())
            mLines.push_back(open);
        endInsertRows();
    }
    mLastOpen = !open.isEmpty();
    dropOldest();
}

void ProgressLog::dropOldest()
{
    if (int(mLines.size()) <= mMaximumLines)
        return;
    // The surplus is taken from the front, e.g. 20003 lines with a maximum of 20000 remove rows 0
    // to 2.
    const int dropped = int(mLines.size()) - mMaximumLines;
    beginRemoveRows({}, 0, dropped - 1);
    mLines.erase(mLines.begin(), mLines.begin() + dropped);
    endRemoveRows();
}

int ProgressLog::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mLines.size());
}

QVariant ProgressLog::data(const QModelIndex& index, int role) const
{
    // Any other role, an invalid index or a row past the end gives an invalid QVariant.
    if (role != LineRole || !index.isValid() || index.row() >= int(mLines.size()))
        return {};
    return mLines[std::size_t(index.row())];
}

QHash<int, QByteArray> ProgressLog::roleNames() const
{
    return {{LineRole, "line"}};
}

} // namespace Cellwright
