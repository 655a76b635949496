/*
 * Describes each file format the converters know as a fixed IFileFormat subclass, generated by one
 * macro from a row of constants, and collects shared instances of them in Supported, an ordered
 * vector whose filtered() yields the entries a save may offer. Each generated class only returns
 * its constants, and none of them reports 16-, 8- or 1-bit support. The macro is undefined at the
 * end, so it is not visible to files that include this header.
 */
#pragma once

#include "formats/ifileformat.h"

#include <QStringLiteral>
#include <memory>
#include <vector>

// One stateless format description. The dialog name is always the friendly
// name followed by the file pattern, so it is derived here and never typed twice.
#define CELLWRIGHT_FILE_FORMAT(Class, ext, friendlyName, mediaFormat, movie, saveable, bits32, bits24)           \
    class Class final : public IFileFormat                                                                        \
    {                                                                                                             \
    public:                                                                                                       \
        int getMediaFormat() const override { return mediaFormat; }                                               \
        QString getFriendlyName() const override { return QStringLiteral(friendlyName); }                         \
        QString getDialogueName() const override                                                                  \
        {                                                                                                         \
            return getFriendlyName() + QStringLiteral(" ( *.") + getExt() + QStringLiteral(" )");                 \
        }                                                                                                         \
        QString getExt() const override { return QStringLiteral(ext); }                                           \
        bool isMovie() const override { return movie; }                                                           \
        bool canSave() const override { return saveable; }                                                        \
        bool supports32bit() const override { return bits32; }                                                    \
        bool supports24bit() const override { return bits24; }                                                    \
        bool supports16bit() const override { return false; }                                                     \
        bool supports8bit() const override { return false; }                                                      \
        bool supports1bit() const override { return false; }                                                      \
    }

namespace Cellwright {

// The ordered list of format descriptions a converter hands out, and the
// descriptions themselves. The still-image identifiers are FreeImage's format
// numbers in a numbering without TIFF; the saveable ones (PNG, JPEG, TARGA, BMP)
// agree with FreeImage's own constants, which is all the saver relies on.
// The movie identifiers 36 and up are the program's own.
class Supported : public std::vector<std::shared_ptr<IFileFormat>>
{
public:
    using std::vector<std::shared_ptr<IFileFormat>>::vector;

    //                     class     ext      friendly name              id  movie  save   32     24
    CELLWRIGHT_FILE_FORMAT(PNG,      "png",   "png",                     13, false, true,  true,  true);
    // JPG shares media format 2 with JPEG but cannot be saved, so filtered(false) keeps only the
    // JPEG entry for that identifier; both report 24-bit support only.
    CELLWRIGHT_FILE_FORMAT(JPG,      "jpg",   "JPG",                     2,  false, false, false, true);
    // JPEG is the saveable entry for identifier 2, and apart from BMP the only saveable still
    // format without 32-bit support.
    CELLWRIGHT_FILE_FORMAT(JPEG,     "jpeg",  "JPEG",                    2,  false, true,  false, true);
    // TARGA's friendly name and extension are the same, so its dialogue name is "tga ( *.tga )".
    CELLWRIGHT_FILE_FORMAT(TARGA,    "tga",   "tga",                     17, false, true,  true,  true);
    // BMP is the one format with identifier 0; its friendly name differs from its extension, so
    // its dialogue name is "Microsoft bitmap format ( *.bmp )".
    CELLWRIGHT_FILE_FORMAT(BMP,      "bmp",   "Microsoft bitmap format", 0,  false, true,  false, true);
    // CUT, DDS, RAS, WBMP, WEBP, XBM and XPM report neither 32- nor 24-bit support, so every
    // supports...() query on them returns false.
    CELLWRIGHT_FILE_FORMAT(CUT,      "cut",   "cut",                     20, false, false, false, false);
    CELLWRIGHT_FILE_FORMAT(DDS,      "dds",   "dds",                     23, false, false, false, false);
    // EXR and SGI report 32-bit support without 24-bit, the reverse of JPEG and BMP.
    CELLWRIGHT_FILE_FORMAT(EXR,      "exr",   "exr",                     28, false, false, true,  false);
    CELLWRIGHT_FILE_FORMAT(ICO,      "ico",   "Microsoft icon format",   1,  false, false, false, true);
    // LBM, MNG and PSD report both depths, although none of these three can be saved.
    CELLWRIGHT_FILE_FORMAT(LBM,      "lbm",   "IFF/LBM",                 5,  false, false, true,  true);
    CELLWRIGHT_FILE_FORMAT(JNG,      "jng",   "JNG",                     3,  false, false, false, true);
    CELLWRIGHT_FILE_FORMAT(KOALA,    "koala", "KOALA",                   4,  false, false, false, true);
    CELLWRIGHT_FILE_FORMAT(MNG,      "mng",   "MNG",                     6,  false, false, true,  true);
    CELLWRIGHT_FILE_FORMAT(PCD,      "pcd",   "PCD",                     9,  false, false, false, true);
    CELLWRIGHT_FILE_FORMAT(PCX,      "pcx",   "PCX",                     10, false, false, false, true);
    CELLWRIGHT_FILE_FORMAT(PFM,      "pfm",   "pfm",                     31, false, false, false, true);
    CELLWRIGHT_FILE_FORMAT(PICT,     "pict",  "pict",                    32, false, false, false, true);
    CELLWRIGHT_FILE_FORMAT(PSD,      "psd",   "psd",                     19, false, false, true,  true);
    CELLWRIGHT_FILE_FORMAT(RAS,      "ras",   "ras",                     16, false, false, false, false);
    CELLWRIGHT_FILE_FORMAT(SGI,      "sgi",   "sgi",                     27, false, false, true,  false);
    CELLWRIGHT_FILE_FORMAT(WBMP,     "wbmp",  "wbmp",                    18, false, false, false, false);
    CELLWRIGHT_FILE_FORMAT(WEBP,     "webp",  "webp",                    34, false, false, false, false);
    CELLWRIGHT_FILE_FORMAT(XBM,      "xbm",   "xbm",                     21, false, false, false, false);
    CELLWRIGHT_FILE_FORMAT(XPM,      "xpm",   "xpm",                     22, false, false, false, false);

    // The movie identifiers run consecutively from 36 to 46; GIF is the only movie that is
    // saveable and reports both 32- and 24-bit support.
    CELLWRIGHT_FILE_FORMAT(MF_GIF,   "gif",   "gif",                     36, true,  true,  true,  true);
    CELLWRIGHT_FILE_FORMAT(MF_MP4,   "mp4",   "mp4",                     37, true,  true,  false, true);
    // APNG is the only movie format that reports 32-bit support without 24-bit.
    CELLWRIGHT_FILE_FORMAT(MF_APNG,  "apng",  "apng",                    38, true,  true,  true,  false);
    CELLWRIGHT_FILE_FORMAT(MF_MOV,   "mov",   "mov",                     39, true,  true,  false, true);
    CELLWRIGHT_FILE_FORMAT(MF_M4V,   "m4v",   "m4v",                     40, true,  true,  false, true);
    // M4A, MPG, MPG2, MKV and 3GP are movies that cannot be saved, so filtered(false) drops them.
    CELLWRIGHT_FILE_FORMAT(MF_M4A,   "m4a",   "m4a",                     41, true,  false, false, true);
    CELLWRIGHT_FILE_FORMAT(MF_AVI,   "avi",   "avi",                     42, true,  true,  false, true);
    CELLWRIGHT_FILE_FORMAT(MF_MPG,   "mpg",   "mpg",                     43, true,  false, false, true);
    CELLWRIGHT_FILE_FORMAT(MF_MPG2,  "mpg2",  "mpg2",                    44, true,  false, false, true);
    CELLWRIGHT_FILE_FORMAT(MF_MKV,   "mkv",   "mkv",                     45, true,  false, false, true);
    CELLWRIGHT_FILE_FORMAT(MF_3GP,   "3gp",   "3gp",                     46, true,  false, false, true);

    // Keeps the entries whose canSave() is true, in order, unless `all` is set.
    Supported filtered(bool all) const
    {
        // The result holds the same shared instances, not copies, so the instances outlive the
        // source list if it goes first; an empty list gives an empty result.
        Supported kept;
        for (const auto& format : *this)
            if (all || format->canSave())
                kept.push_back(format);
        return kept;
    }
};

} // namespace Cellwright

#undef CELLWRIGHT_FILE_FORMAT
