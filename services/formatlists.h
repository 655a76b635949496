#pragma once

#include <QVariantMap>

namespace Cellwright::FormatLists {

// The format lists file dialogs, export dialogs and the command line work
// from, built once from what the two converters report: still-image formats
// first, then movie formats, each in its converter's order. Each map holds
// the dialog names and the extensions under the keys of core/keys.h that its
// function names, the "All Supported Files (...)" filter, and under
// bitDepthKey each extension's bit depths, the dialogs' first choice first.

// What can be imported: importFileDialogFormats, importFileDialogFormatsExt.
QVariantMap importFormats();
// The still formats frames and sheets are saved in: saveFileDialogFormats, saveFileDialogFormatsExt.
QVariantMap stillFormats();
// The movie formats, only those that keep alpha when `bitDepth` is 32:
// saveFileDialogFormats, saveFileDialogFormatsExt.
QVariantMap movieFormats(int bitDepth);

} // namespace Cellwright::FormatLists
