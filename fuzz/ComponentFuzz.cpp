// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Component descriptions are files that an application reads at start-up.
// Any bytes must either build a component or be refused with EReadError; what
// is built must write a description that reads back to the same description.

#include "Component.h"
#include "ComponentStream.h"
#include "Exceptions.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A component with a property of each type a description holds, so that
// every way of decoding a value is reached, not only TComponent's Tag.
class TFuzzProbe : public gatehold::TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(std::string Text READ Text WRITE SetText)

public:
    using TComponent::TComponent;

    bool Flag() const { return flag_; }
    void SetFlag(bool v) { flag_ = v; }
    int Number() const { return number_; }
    void SetNumber(int v) { number_ = v; }
    std::string Text() const { return text_; }
    void SetText(const std::string &v) { text_ = v; }

private:
    bool flag_ = false;
    int number_ = 0;
    std::string text_;
};

[[noreturn]] void finding(const char *what, const QByteArray &first, const QByteArray &second)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, first.constData(),
                 second.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool registered = [] {
        gatehold::RegisterComponentClass<TFuzzProbe>();
        return true;
    }();
    (void)registered;

    const QByteArray description(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<gatehold::TComponent> component;
    try {
        component.reset(gatehold::ReadComponent(description, nullptr));
    } catch (const gatehold::EReadError &) {
        return 0; // refused as documented
    }
    const QByteArray written = gatehold::WriteComponent(*component);
    std::unique_ptr<gatehold::TComponent> copy;
    try {
        copy.reset(gatehold::ReadComponent(written, nullptr));
    } catch (const gatehold::EReadError &e) {
        finding(e.what(), description, written);
    }
    const QByteArray rewritten = gatehold::WriteComponent(*copy);
    if (rewritten != written)
        finding("a description read back writes differently", written, rewritten);
    return 0;
}

#include "ComponentFuzz.moc"
