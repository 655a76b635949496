#include "app/cellwrightapplication.h"

#include "core/keys.h"
#include "services/cw.h"

#include <QQuickStyle>
#include <QSettings>

namespace Cellwright {

// Fixes the controls style before the engine exists (it cannot change once
// documents are loaded). The stored theme is rewritten at every start.
void CellwrightApplication::setupStyle()
{
    const QString style = defaultStyle;
    QQuickStyle::setFallbackStyle(QStringLiteral("Default"));

    QSettings settings;

    V1::CW* cw = V1::CW::getInstance();
    mAvailableStyles = QQuickStyle::availableStyles();
    mAvailableStyles.removeOne(QStringLiteral("Fusion"));
    for (QString& name : mAvailableStyles) {
        if (cw->hasDarkMode(name))
            name += QStringLiteral(" Dark");
    }

    settings.setValue(settingsKey + QStringLiteral("/") + themeKey, style);

    const QString styleName = style.split(QStringLiteral(" Dark")).first();
    QQuickStyle::setStyle(styleName);
    mDarkMode = cw->isDarkMode(styleName);
}

} // namespace Cellwright
