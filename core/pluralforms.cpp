#include "core/pluralforms.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtDebug>

namespace Cellwright {

void installPluralForms()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    static const char* const installedMark = "cellwrightPluralForms";
    if (application->property(installedMark).toBool())
        return;
    // Parented to the application: it lives exactly as long as the texts it serves.
    auto* forms = new QTranslator(application);
    if (!forms->load(QStringLiteral(":/translations/cellwright_en.qm"))) {
        qWarning() << "Cellwright: the plural forms of the texts are missing from the resource bundle.";
        delete forms;
        return;
    }
    QCoreApplication::installTranslator(forms);
    application->setProperty(installedMark, true);
}

} // namespace Cellwright
