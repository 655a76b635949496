#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <deque>

namespace Cellwright {

// The progress dialog's details: a log of lines, one row each (role "line"),
// and its whole text. Adding text costs what the text added costs, however
// long the log already is; the whole text is put together only when it is
// read. The text after the last line break is an open line, which the next
// text added goes on. Past `maximumLines` lines the oldest give way.
class ProgressLog : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int count READ count NOTIFY textChanged)
    Q_PROPERTY(int maximumLines READ maximumLines WRITE setMaximumLines NOTIFY maximumLinesChanged)

public:
    enum Role
    {
        LineRole = Qt::UserRole + 1,
    };

    explicit ProgressLog(QObject* parent = nullptr);

    // The text of every line kept, each closed line with its line break.
    QString text() const;
    // The log holds `text` alone.
    void setText(const QString& text);
    int count() const { return int(mLines.size()); }
    int maximumLines() const { return mMaximumLines; }
    void setMaximumLines(int lines);

    // `text` added at the end of the log.
    Q_INVOKABLE void append(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void textChanged();
    void maximumLinesChanged();

private:
    void add(const QString& text);
    void dropOldest();

    std::deque<QString> mLines;
    // Whether the last line has no line break yet.
    bool mLastOpen = false;
    int mMaximumLines = 20000;
};

} // namespace Cellwright
