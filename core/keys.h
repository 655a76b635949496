#pragma once

#include <QString>

// Key strings shared by every native source and, under the names given in
// CellwrightApplication::setUpEngine, by the interface scripts. Scripts only
// ever use the published names, so the values here must never drift.
namespace Cellwright {

static const QString StartDir = QStringLiteral("/home");
static const QString DirSlash = QStringLiteral("/");
static const QString Dot = QStringLiteral(".");

static const QString startFrameKey = QStringLiteral("startFrame");
static const QString endFrameKey = QStringLiteral("endFrame");
static const QString saveFolderPathKey = QStringLiteral("saveFolderPath");
static const QString frameNameKey = QStringLiteral("frameName");
static const QString frameRectKey = QStringLiteral("frameRect");
static const QString fileExtKey = QStringLiteral("fileExt");
// The fewest digits of a frame file's number, padded with zeros (2 to 6); 0
// or missing for numbers as they are.
static const QString numberWidthKey = QStringLiteral("numberWidth");
static const QString fileExtMovieKey = QStringLiteral("fileExtMovie");
// How long a frame of a movie export shows, in milliseconds, in a frame
// element of "Model"; without it the frame shows for one frame at the
// record's frame rate.
static const QString frameDurationKey = QStringLiteral("duration");
static const QString saveFileDialogFormats = QStringLiteral("saveFileFormtsString");
static const QString saveFileDialogFormatsExt = QStringLiteral("saveFileFormtsStringExt");
static const QString saveFileDialogFormatsAllSupported = QStringLiteral("saveFileDialogFormatsAllSupported");
static const QString importFileDialogFormats = QStringLiteral("importFileFormtsString");
static const QString importFileDialogFormatsExt = QStringLiteral("importFileFormtsStringExt");
static const QString importFileDialogFormatsAllSupported = QStringLiteral("importFileDialogFormatsAllSupported");
static const QString movieFileNameKey = QStringLiteral("movieFileNameKey");
static const QString movieFPSKey = QStringLiteral("movieFPSKey");
static const QString movieSavePathKey = QStringLiteral("movieSavePathKey");
static const QString themeKey = QStringLiteral("theme");
static const QString bitDepthKey = QStringLiteral("bitdepth");
static const QString sheetPaddingKey = QStringLiteral("sheetPadding");
static const QString replaceExistingFilesKey = QStringLiteral("replaceExistingFiles");
// A sheet export's data file for game engines: "hash", "array", "godot" or
// "none" (the default), where it goes (beside the sheet when not given), and
// the frame rate its frame durations come from.
static const QString atlasDataFormatKey = QStringLiteral("atlasDataFormat");
static const QString atlasDataFileNameKey = QStringLiteral("atlasDataFileName");
static const QString framesPerSecondKey = QStringLiteral("framesPerSecond");
// How a sheet export lays its frames out: "grid" (the default, the
// document's cells) or "packed" (each frame trimmed and placed where it
// fits); pixels between frames and round the sheet's edge; how many times
// each frame's edge pixels repeat outward; the largest side of a sheet's
// picture, past which it is spread over several (0 or missing: one); whether
// packed frames may be turned a quarter, identical frames stored once and
// packed pictures' sides kept to powers of two.
static const QString sheetLayoutKey = QStringLiteral("sheetLayout");
static const QString sheetSpacingKey = QStringLiteral("sheetSpacing");
static const QString sheetBorderKey = QStringLiteral("sheetBorder");
static const QString sheetExtrudeKey = QStringLiteral("sheetExtrude");
static const QString sheetMaxSizeKey = QStringLiteral("sheetMaxSize");
static const QString sheetRotateKey = QStringLiteral("sheetRotate");
static const QString sheetDedupeKey = QStringLiteral("sheetDedupe");
static const QString sheetPowerOfTwoKey = QStringLiteral("sheetPowerOfTwo");
// The name a sheet or movie export's save dialog suggests (the project's
// name); "UntitledAnimation" when missing or empty.
static const QString suggestedNameKey = QStringLiteral("suggestedName");
static const QString settingsKey = QStringLiteral("BaseApplication");
static const QString lastFilePathSettingsKey = QStringLiteral("lastFilePath");
static const QString lastImportFilePathSettingsKey = QStringLiteral("lastImportFilePath");
static const QString defaultStyle = QStringLiteral("Material Dark");

static const QString organizationName = QStringLiteral("Quillmere Studios LLC");
static const QString organizationDomain = QStringLiteral("quillmere.studio");
static const QString applicationVersion = QStringLiteral("0.8.12");

} // namespace Cellwright
