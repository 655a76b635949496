/*
 * Hands out one FreeImageConverter, fetched from the registry under "SpriteSheetConverter" on the
 * first call and reused after that.
 */
#include "formats/getfic.h"

#include "formats/converters.h"
#include "formats/freeimageconverter.h"

namespace Cellwright {

std::shared_ptr<FreeImageConverter> getFIC()
{
    static const std::shared_ptr<FreeImageConverter> pConverter =
        Converters::getConverter<FreeImageConverter>("SpriteSheetConverter");
    return pConverter;
}

} // namespace Cellwright
