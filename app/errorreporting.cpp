#include "app/errorreporting.h"

#include "services/cw.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace Cellwright {

void reportError(QString title, QString description)
{
    V1::CW::getInstance()->emitError(QVariantMap{{QStringLiteral("title"), title},
                                                 {QStringLiteral("description"), description}});
}

void freeImageHandeler(FREE_IMAGE_FORMAT, const char* message)
{
    reportError(QCoreApplication::translate("Cellwright", "FreeImage Save Encounted"),
                message ? QString::fromLatin1(message) : QString());
}

} // namespace Cellwright
