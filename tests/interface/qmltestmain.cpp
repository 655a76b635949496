// Runs QML TestCase suites with the same root-context properties and types the
// program publishes, and the program's resource bundle compiled in.
#include "app/cellwrightapplication.h"
#include "app/keys.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(Cellwright::organizationName);
        QCoreApplication::setOrganizationDomain(Cellwright::organizationDomain);
        Cellwright::CellwrightApplication::registerTypes();
        mApplication = std::make_unique<Cellwright::CellwrightApplication>();
    }
    void qmlEngineAvailable(QQmlEngine* engine) { mApplication->setUpEngine(*engine); }
    void cleanupTestCase() {}

private:
    std::unique_ptr<Cellwright::CellwrightApplication> mApplication;
};

QUICK_TEST_MAIN_WITH_SETUP(cellwright, Setup)

#include "qmltestmain.moc"
