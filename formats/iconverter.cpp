/*
 * Gives IConverter an empty default work() and an out-of-line virtual destructor.
 */
#include "formats/iconverter.h"

namespace Cellwright {

void IConverter::work() {}

IConverter::~IConverter() = default;

} // namespace Cellwright
