// Uses the installed headers and library the way an application does.

#include <gatehold/Component.h>
#include <gatehold/ComponentStream.h>
#include <gatehold/Gatehold.h>
#include <gatehold/Gateholdres.h>
#include <gatehold/Strings.h>

#include <iostream>
#include <memory>

int main()
{
    using namespace gatehold;

    const std::string stored = EncryptPassword("master");
    if (DecryptPassword(stored) != "master") {
        std::cerr << "cipher round trip failed\n";
        return 1;
    }
    if (LoadStr(SLoginCaption) != "Access to the system") {
        std::cerr << "string table missing\n";
        return 1;
    }
    TDataModule module;
    module.SetName("Module1");
    module.SetTag(3);
    std::unique_ptr<TComponent> copy(ReadComponent(WriteComponent(module), nullptr));
    if (copy->Name() != "Module1" || copy->Tag() != 3) {
        std::cerr << "description round trip failed\n";
        return 1;
    }
    std::cout << "ok\n";
    return 0;
}
