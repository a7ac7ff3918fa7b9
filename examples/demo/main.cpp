// Gatehold demo: the security component as an application uses it. On first
// run it makes its built-in users table in demo-data/ beside the program;
// then the stored component logs the person in before the main window opens.
//
// The table password is a setting: GATEHOLD_DEMO_TABLE_PASSWORD, "demo" when
// unset.

#include "DefaultUsers.h"
#include "DemoWindow.h"

#include <Application.h>
#include <ComponentStream.h>
#include <FileNames.h>
#include <Gatehold.h>

#include <QApplication>

#include <iostream>
#include <memory>

using namespace gatehold;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("GATEHOLD_DEMO_TABLE_PASSWORD"))
        qputenv("GATEHOLD_DEMO_TABLE_PASSWORD", "demo");
    const std::string here = ExtractFilePath(Application->ExeName());
    try {
        const std::string table = here + "demo-data/users.db";
        if (EnsureDefaultUsersTable(table, qEnvironmentVariable("GATEHOLD_DEMO_TABLE_PASSWORD").toStdString()))
            std::cout << "Made the demo users table " << table << std::endl;
        std::cout << "Log in as master, amy or zed; each password is the user name." << std::endl;

        // Loading logs in (AutoLogin); a cancelled login ends the program.
        std::unique_ptr<TComponent> security(ReadComponentFile(here + "security.xml", nullptr));
        if (Application->Terminated())
            return 0;
        DemoWindow window(static_cast<TGatehold &>(*security));
        window.show();
        return Application->Run();
    } catch (const std::exception &e) {
        std::cerr << "gatehold-demo: " << e.what() << "\n";
        return 1;
    }
}
