// Frame items for scripts, which hand them to the trimming service.
#include "services/cw.h"

namespace Cellwright::V1 {

ImageModelv1::QImageModelItem CW::imageModelItem(QRect frame, QString url)
{
    return ImageModelv1::QImageModelItem::createImageModelItem(frame, std::move(url));
}

} // namespace Cellwright::V1
