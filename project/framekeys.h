#pragma once

#include <QString>

// The fields of a frame record, as the frame model's elements, the clipboard
// and project files name them.
namespace Cellwright::FrameKeys {

inline const QString name = QStringLiteral("name");
inline const QString colorCode = QStringLiteral("colorCode");
inline const QString imageFrame = QStringLiteral("imageFrame");
inline const QString objID = QStringLiteral("objID");
inline const QString frameRect = QStringLiteral("frameRect");
inline const QString imageSize = QStringLiteral("imageSize");
inline const QString sheetRect = QStringLiteral("imageSheetClippingRect");
inline const QString clipRect = QStringLiteral("imageClippingRect");
inline const QString trimRect = QStringLiteral("imageTrimRect");
inline const QString addRect = QStringLiteral("addRect");
// How long the frame shows, in milliseconds; left out for the document's frame rate.
inline const QString duration = QStringLiteral("duration");

} // namespace Cellwright::FrameKeys
