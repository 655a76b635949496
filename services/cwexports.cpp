// What the export dialogs ask before an export starts.
#include "services/cw.h"

#include "export/exportrecord.h"
#include "export/framefiles.h"
#include "export/moviecommand.h"
#include "export/sheetatlas.h"

namespace Cellwright::V1 {

// A record that ExportRecord::from() cannot read leaves a default Taken, so the answer is then a
// count of 0 with empty lists rather than an error.
QVariantMap CW::existingFrameFiles(QVariant record)
{
    FrameFiles::Taken taken;
    if (const std::optional<ExportRecord> values = ExportRecord::from(record))
        taken = FrameFiles(*values, FrameFiles::folderOf(*values)).taken();
    return QVariantMap{{QStringLiteral("count"), taken.names.size()},
                       {QStringLiteral("names"), taken.names},
                       {QStringLiteral("notReplaceable"), taken.notReplaceable}};
}

QString CW::frameFileName(const QString& prefix, int number, int numberWidth, const QString& ext)
{
    return FrameFiles::fileName(prefix, number, numberWidth, ext);
}

bool CW::movieFormatPadsOddSides(QString ext)
{
    // Only the extension is judged, so it is put onto a placeholder name: "mp4" is checked as
    // "movie.mp4".
    return MovieCommand::needsEvenSides(QStringLiteral("movie.") + ext);
}

bool CW::atlasDataTurnsFrames(const QString& format)
{
    // The format is looked up by its name first; only then is its atlas asked whether it may turn
    // frames.
    return SheetAtlas::allowsRotation(SheetAtlas::formatNamed(format));
}

} // namespace Cellwright::V1
