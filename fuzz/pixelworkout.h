#pragma once

#include "formats/freeimageconverter.h"
#include "image/image.h"

#include <QFile>
#include <cstdlib>
#include <QImage>
#include <QRect>
#include <QString>
#include <QUrl>

namespace Cellwright::Fuzz {

// Runs a decoded picture through what the program does with every frame:
// conversion for display, trimming and content checks, a pixel walk, a copy
// of a part, the red-blue swap and saving. Shared by the fuzzer and the test
// that replays the inputs it found.
inline void workOut(const Image& image, const QString& savePath)
{
    const QImage picture = image;
    (void)picture.isNull();
    (void)image.isBlank();
    const int width = image.getWidth();
    const int height = image.getHeight();
    const QRect whole(0, 0, width, height);
    (void)image.trim(whole);
    (void)image.isAlpha(whole);
    (void)image.getChromaKey(whole);
    unsigned int sum = 0;
    image.forEach32([&sum](const Image::Point&, unsigned int value) {
        sum += value;
        return true;
    });
    if (auto part = image.copyRect(QRect(width / 4, height / 4, width / 2 + 1, height / 2 + 1))) {
        part->swapRnB();
        FreeImageConverter().save(QUrl::fromLocalFile(savePath), *part, 32u);
    }
    Image copy(image);
    copy.clear();
}

// Writes the input as a file in `folder`, opens it with a fresh converter as
// the program does, and works out the picture when it is at most `maxPixels`
// (larger ones only repeat what smaller ones show, at great cost).
inline void openAndWorkOut(const QString& folder, const char* data, qint64 size, long long maxPixels)
{
    const QString path = folder + QStringLiteral("/input.bin");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(data, size);
    file.close();

    FreeImageConverter converter;
    converter.open(QUrl::fromLocalFile(path));
    const std::shared_ptr<Image> image = converter.getImage();
    if (image && image->countPixels() <= maxPixels)
        workOut(*image, folder + QStringLiteral("/output.png"));
}

} // namespace Cellwright::Fuzz
